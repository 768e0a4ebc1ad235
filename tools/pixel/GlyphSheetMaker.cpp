/*
 * Draws the font's characters into three sheets of different cell sizes, and letters the title
 * logo. Make walks the cell numbers once: HalfWidthChar and FullWidthChar turn a cell into a
 * character, FontRaster gives its picture, and the cell is composed from that in palette
 * characters. A cell number stands for the same character in all three sheets. MakeLogo works
 * apart from this, with a larger raster, and returns a sheet of one cell.
 */
#include "pixel/GlyphSheetMaker.h"

#include "common/AssetError.h"
#include "font/FontRaster.h"

namespace qf {

namespace {

// The full-width katakana and signs for U+FF61..U+FF9F, in that order.
constexpr char32_t FULL_KANA[63] = {0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3,
                                    0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC,
                                    0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF,
                                    0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF,
                                    0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD,
                                    0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF,
                                    0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9, 0x30EA,
                                    0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C};

}  // namespace

char32_t GlyphSheetMaker::HalfWidthChar(int cell) {
  if (cell < 0 || cell >= CELL_COUNT) return 0;
  // The jump after cell 95 skips codes 0x80 to 0x9F: cell 33 gives 0x41 'A', cell 97 gives 0xA1
  // and so U+FF61.
  int code = cell < 96 ? cell + 0x20 : cell + 0x40;
  if (code == 0x7F || code == 0xA0) return 0;
  if (code == 0x5C) return U'\\';
  if (code < 0x80) return static_cast<char32_t>(code);
  return static_cast<char32_t>(0xFF61 + (code - 0xA1));
}

char32_t GlyphSheetMaker::FullWidthChar(int cell) {
  char32_t h = HalfWidthChar(cell);
  // The space must skip the offset below: 0x20 + 0xFEE0 would be U+FF00, just under the full-width
  // forms.
  if (h == 0 || h == U' ') return h;
  if (h < 0x80) return h + 0xFEE0;  // FF01..FF5E
  // HalfWidthChar returns nothing but U+FF61..U+FF9F from 0x80 up, so the index stays within 0 to
  // 62. U+FF71 reads entry 16, 0x30A2.
  return FULL_KANA[h - 0xFF61];
}

std::vector<PixelSheet> GlyphSheetMaker::Make(const std::string& fontPath, char ink, char outline) {
  FontRaster font(fontPath, 8);
  PixelSheet s8{"Sprites/Ui/font_8x9", 8, 9, 16, CELL_COUNT};
  PixelSheet s9{"Sprites/Ui/font_9x9", 9, 9, 16, CELL_COUNT};
  PixelSheet s10{"Sprites/Ui/font_10x12", 10, 12, 16, CELL_COUNT};
  for (int cell = 0; cell < CELL_COUNT; ++cell) {
    PixelImage half = font.Text(HalfWidthChar(cell));
    PixelImage full = font.Text(FullWidthChar(cell));

    PixelImage c8(8, 9), c9(9, 9), c10(10, 12);
    for (int y = 0; y < half.Height(); ++y)
      for (int x = 0; x < half.Width(); ++x)
        if (half.At(x, y) != '.') c8.Set(2 + x, 1 + y, ink);

    for (int y = 0; y < full.Height(); ++y)
      for (int x = 0; x < full.Width(); ++x)
        if (full.At(x, y) != '.') c9.Set(1 + x, 1 + y, ink);
    // The glyph starts one pixel in from the left and top because Outline does not enlarge the
    // picture and needs that room.
    c9 = c9.Outline(outline);

    // six rows of the half-width glyph, doubled. A glyph that reaches row 6 and leaves row 0
    // free (g p q y , ;) moves up a row; one that needs both (Q, j) folds its tail into row 5.
    auto rowInk = [&](int y) {
      for (int x = 0; x < half.Width(); ++x)
        if (half.At(x, y) != '.') return true;
      return false;
    };
    // With ink in rows 1 to 6, top is 1 and those six rows are copied. With ink in both row 0 and
    // row 6, top stays 0 and row 6 is merged into row 5.
    int top = rowInk(6) && !rowInk(0) ? 1 : 0;
    bool fold = rowInk(6) && rowInk(0);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 4; ++x) {
        bool on = half.At(x, top + y) != '.' || (fold && y == 5 && half.At(x, 6) != '.');
        // One source pixel becomes a 2x2 block: x = 3, y = 5 fills columns 8 and 9 of rows 10 and
        // 11, the far corner of the cell.
        if (on)
          for (int d = 0; d < 4; ++d) c10.Set(2 + 2 * x + d % 2, 2 * y + d / 2, ink);
      }
    PixelImage shadow = c10;
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 10; ++x)
        if (c10.At(x, y) == '.' && c10.At(x - 1, y) == ink) shadow.Set(x, y, outline);
    c10 = shadow;

    // Blank pictures are not stored. The sheet's count still includes their cells, and
    // PixelSheet::Cell gives a transparent picture for them.
    if (!c8.IsEmpty()) s8.cells[cell] = c8;
    if (!c9.IsEmpty()) s9.cells[cell] = c9;
    if (!c10.IsEmpty()) s10.cells[cell] = c10;
  }
  return {s8, s9, s10};
}

PixelSheet GlyphSheetMaker::MakeLogo(const std::string& fontPath, const std::string& gradient,
                                     char outline, char shadow) {
  FontRaster font(fontPath, 16);
  const char32_t* lines[2] = {U"QUILBY", U"FARDON"};
  const int pitch = 15, lineH = 17, w = 6 * pitch + 5, h = 2 * lineH + 4;
  PixelImage ink(w, h);
  for (int l = 0; l < 2; ++l)
    for (int i = 0; i < 6; ++i) {
      PixelImage g = font.Text(lines[l][i] + 0xFEE0);
      int ox = 2 + i * pitch + (l == 1 ? 0 : 0), oy = 1 + l * lineH;
      for (int y = 0; y < g.Height(); ++y)
        for (int x = 0; x < g.Width(); ++x)
          if (g.At(x, y) != '.') {
            // The gradient is spread over 14 rows: with 7 colours, row 13 gives 13 * 7 / 14 = 6,
            // the last one. Rows from 14 on would run past the end and are held at the last
            // colour.
            int gy = y * static_cast<int>(gradient.size()) / 14;
            if (gy >= static_cast<int>(gradient.size())) gy = static_cast<int>(gradient.size()) - 1;
            ink.Set(ox + x, oy + y, gradient[static_cast<size_t>(gy)]);
          }
    }
  PixelImage out(w, h);
  // drop shadow one pixel down and right, then the outlined letters over it
  PixelImage lettered = ink.Outline(outline);
  // The shadow is cast by the outlined letters, not the bare ink, so it shows beyond the outline.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (lettered.At(x, y) != '.') out.Set(x + 1, y + 1, shadow);
  out.Stamp(lettered, 0, 0);
  PixelSheet s{"Sprites/Ui/title_logo", w, h, 1, 1};
  s.cells[0] = out;
  return s;
}

}  // namespace qf

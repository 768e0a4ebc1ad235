/*
 * Builds a square icon by stacking sheet cells into one picture, cropping it to its visible pixels
 * and centring it, enlarged by a whole factor, on an opaque background. ParseHexColor reads a
 * colour in the form such a background needs. Both report bad input by throwing AssetError.
 */
#include "pixel/AppIcon.h"

#include <algorithm>
#include <cctype>

#include "common/AssetError.h"

namespace qf {

RgbaImage MakeAppIcon(const std::vector<IconCell>& cells, int side, Rgba background) {
  if (cells.empty()) throw AssetError("an icon needs at least one cell");
  const int cw = cells[0].cellW, ch = cells[0].cellH;
  if (cw <= 0 || ch <= 0) throw AssetError("an icon's cell size must be positive");
  RgbaImage art(cw, ch);
  for (const IconCell& c : cells) {
    if (!c.sheet || c.cellW != cw || c.cellH != ch)
      throw AssetError("an icon's cells must all have the same size");
    const int columns = c.sheet->Width() / cw;
    const int rows = c.sheet->Height() / ch;
    if (c.index < 0 || columns <= 0 || c.index >= columns * rows)
      throw AssetError("cell " + std::to_string(c.index) + " is not in a sheet of " +
                       std::to_string(std::max(0, columns * rows)) + " cells");
    // Cells are counted row by row, so index 7 in a sheet of 4 columns is column 3, row 1. Later
    // cells are drawn over earlier ones.
    art.Blit(*c.sheet, (c.index % columns) * cw, (c.index / columns) * ch, cw, ch, 0, 0);
  }
  // what the cells cover
  int x0 = cw, y0 = ch, x1 = -1, y1 = -1;
  for (int y = 0; y < ch; ++y)
    for (int x = 0; x < cw; ++x)
      if (art.At(x, y).a > 0) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  // x1 keeps its start value of -1 when no pixel has any alpha.
  if (x1 < 0) throw AssetError("an icon's cells hold no opaque pixel");
  const int w = x1 - x0 + 1, h = y1 - y0 + 1;
  // The picture aims at three quarters of the side: for side 64 and a 12x16 picture, 48 / 16 gives
  // scale 3 and offsets 14 and 8. The minimum of 1 can exceed the side, hence the next check.
  const int scale = std::max(1, side * 3 / 4 / std::max(w, h));
  if (side < std::max(w, h) * scale)
    throw AssetError("an icon of " + std::to_string(side) + " pixels cannot hold a " +
                     std::to_string(w) + "x" + std::to_string(h) + " picture");
  RgbaImage icon(side, side);
  background.a = 255;
  icon.Fill(0, 0, side, side, background);
  icon.Blit(art, x0, y0, w, h, (side - w * scale) / 2, (side - h * scale) / 2, scale);
  return icon;
}

Rgba ParseHexColor(const std::string& text) {
  auto bad = [&] { return AssetError("not a colour of the form #rrggbb: '" + text + "'"); };
  // The fixed length lets byte() read up to index 6 without further checks.
  if (text.size() != 7 || text[0] != '#') throw bad();
  auto nibble = [&](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    c = char(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    throw bad();
  };
  auto byte = [&](size_t i) { return uint8_t(nibble(text[i]) * 16 + nibble(text[i + 1])); };
  return Rgba{byte(1), byte(3), byte(5), 255};
}

}  // namespace qf

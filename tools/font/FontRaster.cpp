/*
 * Opens a scalable font through FreeType, fixes its pixel size and turns glyphs into
 * one-byte-per-pixel ink masks. The constructor does all the setup, so the later calls can rely on
 * a sized face and on the ascent and line height. Render and RenderMissing both go through
 * RenderIndex, which unpacks FreeType's bitmap into a copy; Text places such a copy in a line-high
 * image.
 */
#include "font/FontRaster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

#include "common/AssetError.h"

namespace qf {

// The face goes before the library that owns it. Either may still be null, because a throw in the
// constructor destroys a half-filled Face.
struct FontRaster::Face {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  ~Face() {
    if (face) FT_Done_Face(face);
    if (lib) FT_Done_FreeType(lib);
  }
};

namespace {

// FreeType's 26.6 fixed point, rounded up to whole pixels.
int Ceil64(FT_Long v) { return static_cast<int>((v + 63) >> 6); }

}  // namespace

FontRaster::FontRaster(const std::string& path, int pixelSize)
    : mFace(std::make_unique<Face>()), mPath(path), mSize(pixelSize) {
  if (FT_Init_FreeType(&mFace->lib) != 0) throw AssetError(path, 0, "cannot start FreeType");
  if (FT_New_Face(mFace->lib, path.c_str(), 0, &mFace->face) != 0)
    throw AssetError(path, 0, "cannot open the font");
  FT_Face f = mFace->face;
  if (!FT_IS_SCALABLE(f)) throw AssetError(path, 0, "not a scalable font");
  // The size is in 1/64 units, and with both resolutions 0 FreeType assumes 72 dpi, where a point
  // equals a pixel.
  if (pixelSize <= 0 || FT_Set_Char_Size(f, 0, pixelSize * 64, 0, 0) != 0)
    throw AssetError(path, 0, "cannot set the size " + std::to_string(pixelSize));
  FT_Fixed scale = f->size->metrics.y_scale;
  // Scaled metrics are 1/64 pixels too: 700 gives (700 + 63) >> 6 = 11.
  mAscent = Ceil64(FT_MulFix(f->ascender, scale));
  mHeight = Ceil64(FT_MulFix(f->ascender - f->descender, scale));
}

// Defined here because the unique_ptr needs the complete Face to delete it.
FontRaster::~FontRaster() = default;

std::vector<char32_t> FontRaster::CodePoints() const {
  std::vector<char32_t> out;
  FT_UInt index = 0;
  FT_ULong c = FT_Get_First_Char(mFace->face, &index);
  // FreeType reports the end of the character map with glyph index 0.
  while (index != 0) {
    out.push_back(static_cast<char32_t>(c));
    c = FT_Get_Next_Char(mFace->face, c, &index);
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool FontRaster::Has(char32_t c) const { return c != 0 && FT_Get_Char_Index(mFace->face, c) != 0; }

FontRaster::Glyph FontRaster::Render(char32_t c) const {
  return RenderIndex(FT_Get_Char_Index(mFace->face, c));
}

FontRaster::Glyph FontRaster::RenderMissing() const { return RenderIndex(0); }

FontRaster::Glyph FontRaster::RenderIndex(unsigned index) const {
  FT_Face f = mFace->face;
  if (FT_Load_Glyph(f, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0 ||
      FT_Render_Glyph(f->glyph, FT_RENDER_MODE_MONO) != 0)
    throw AssetError(mPath, 0, "cannot draw glyph " + std::to_string(index));
  const FT_GlyphSlot s = f->glyph;
  const FT_Bitmap& b = s->bitmap;
  Glyph g;
  g.left = s->bitmap_left;
  g.top = s->bitmap_top;
  g.width = static_cast<int>(b.width);
  g.rows = static_cast<int>(b.rows);
  g.advance64 = static_cast<int>(s->advance.x);
  g.ink.assign(static_cast<size_t>(g.width) * static_cast<size_t>(g.rows), 0);
  for (int y = 0; y < g.rows; ++y) {
    // Rows are pitch bytes apart, which can differ from the width.
    const unsigned char* row = b.buffer + static_cast<ptrdiff_t>(y) * b.pitch;
    for (int x = 0; x < g.width; ++x) {
      // Mono bitmaps pack eight pixels a byte, leftmost in the highest bit: x = 10 is byte 1,
      // shifted by 5.
      bool on =
          b.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x / 8] >> (7 - x % 8)) & 1) != 0 : row[x] != 0;
      g.ink[static_cast<size_t>(y) * static_cast<size_t>(g.width) + static_cast<size_t>(x)] =
          on ? 1 : 0;
    }
  }
  return g;
}

PixelImage FontRaster::Text(char32_t c) const {
  if (c == 0 || c == U' ' || !Has(c)) return {};
  Glyph g = Render(c);
  // A picture reaching outside the pen box enlarges the image instead of being cut: with left =
  // -1, minX is -1 and everything moves one pixel right.
  int minX = std::min(0, g.left);
  int maxX = std::max(g.left + g.width, g.advance64 >> 6);
  int minY = std::min(0, mAscent - g.top);
  int maxY = std::max(mHeight, mAscent - g.top + g.rows);
  PixelImage img(maxX - minX, maxY - minY);
  for (int y = 0; y < g.rows; ++y)
    for (int x = 0; x < g.width; ++x)
      if (g.ink[static_cast<size_t>(y) * static_cast<size_t>(g.width) + static_cast<size_t>(x)] !=
          0)
        img.Set(g.left - minX + x, mAscent - g.top - minY + y, 'X');
  return img;
}

}  // namespace qf

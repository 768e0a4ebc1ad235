#pragma once
// A TrueType font drawn without smoothing at a whole pixel size through FreeType, laid out the way
// the game's text has always been drawn: the pen starts at 0, a glyph's picture sits at
// (pen + left, ascent - top), and a one-character text is as wide as the larger of its advance
// and its picture's right edge, as tall as the line.
#include <memory>
#include <string>
#include <vector>

#include "pixel/PixelImage.h"

namespace qf {

class FontRaster {
 public:
  struct Glyph {
    int left = 0, top = 0, width = 0, rows = 0;
    int advance64 = 0;         // 1/64 pixel
    std::vector<uint8_t> ink;  // width x rows, 1 = ink
  };

  // Throws AssetError when the font cannot be opened at that size.
  FontRaster(const std::string& path, int pixelSize);
  ~FontRaster();
  FontRaster(const FontRaster&) = delete;
  FontRaster& operator=(const FontRaster&) = delete;

  int PixelSize() const { return mSize; }
  int Ascent() const { return mAscent; }
  int LineHeight() const { return mHeight; }
  // Every code point the font maps to a glyph, in increasing order.
  std::vector<char32_t> CodePoints() const;
  bool Has(char32_t c) const;
  // The glyph of a code point (the missing-glyph box when the font has none); throws AssetError
  // when FreeType cannot draw it.
  Glyph Render(char32_t c) const;
  Glyph RenderMissing() const;
  // A one-character text as a mask ('X' = ink), or an empty image for the space, 0 and
  // characters the font lacks.
  PixelImage Text(char32_t c) const;

 private:
  Glyph RenderIndex(unsigned index) const;
  struct Face;
  std::unique_ptr<Face> mFace;
  std::string mPath;
  int mSize = 0, mAscent = 0, mHeight = 0;
};

}  // namespace qf

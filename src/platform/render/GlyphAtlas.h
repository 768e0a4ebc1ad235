#pragma once
// The pixel font as a glyph atlas: every glyph of the Misaki font at its native 8 pixels, one bit a
// pixel, made at build time (tools/font) and read by the text drawing. Standard C++ only, so the
// same file serves every backend.
//
// File format (all numbers little-endian):
//   header, 16 bytes:
//     char[4] magic "QFGA"
//     u16     version (1)
//     u16     pixel size of the font (8)
//     i16     ascent in pixels: the baseline's distance below the top of a line
//     i16     line height in pixels
//     u32     glyph count N (at least 1)
//   N glyph records, 9 bytes each, in strictly increasing code point order; record 0 is the
//   font's missing-glyph box and has code point 0:
//     u24     code point
//     i8      left: the picture's offset right of the pen
//     i8      top: the picture's top row above the baseline
//     u8      width, u8 rows of the picture (at most 64 each)
//     u16     advance of the pen in 1/64 pixel
//   the pictures, one per record in the same order: rows × ceil(width / 8) bytes each, rows top
//   to bottom, the leftmost pixel in the highest bit of a byte. They end the file exactly.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qf {

class GlyphAtlas {
 public:
  static constexpr char kMagic[4] = {'Q', 'F', 'G', 'A'};
  static constexpr uint16_t kVersion = 1;
  static constexpr int kHeaderBytes = 16;
  static constexpr int kRecordBytes = 9;
  static constexpr int kMaxGlyphSide = 64;

  struct Glyph {
    char32_t codePoint = 0;
    int left = 0, top = 0;
    int width = 0, rows = 0;
    int advance64 = 0;         // 1/64 pixel
    std::vector<uint8_t> ink;  // width × rows, 1 = ink, rows top to bottom
    bool Ink(int x, int y) const { return ink[size_t(y) * size_t(width) + size_t(x)] != 0; }
  };

  int pixelSize = 8;
  int ascent = 0;
  int lineHeight = 0;
  std::vector<Glyph> glyphs;  // glyphs[0] is the missing glyph

  // The glyph of a code point, or nullptr when the font has none (code point 0 included).
  const Glyph* Lookup(char32_t codePoint) const;
  const Glyph& Missing() const { return glyphs[0]; }

  // Reads an atlas file's bytes. A malformed or truncated file gives false and a reason in
  // `why`; nothing it holds is trusted before it has been checked.
  static bool Decode(std::span<const uint8_t> bytes, GlyphAtlas& out, std::string& why);
  // The file's bytes. The glyphs must be valid (sorted, record 0 the missing glyph, sizes in
  // range).
  std::vector<uint8_t> Encode() const;
};

}  // namespace qf

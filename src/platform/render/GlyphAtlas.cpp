/*
 * Reads and writes the glyph atlas format and finds glyphs in it. Decode goes through the header,
 * then the fixed-size records, then the pictures, and checks the sizes of each part before reading
 * it. Encode writes the same three parts in the same order. Lookup depends on the code point order
 * that Decode enforces.
 */
#include "platform/render/GlyphAtlas.h"

#include <algorithm>
#include <cstring>

namespace qf {

namespace {

// A cursor over the file's bytes. It does no bounds checks, so the caller must compare Left() with
// what it is about to read.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  size_t Left() const { return bytes_.size() - pos_; }
  uint32_t U(int n) {
    uint32_t v = 0;
    // Lowest byte first: the bytes 0x34 0x12 give 0x1234.
    for (int i = 0; i < n; ++i) v |= uint32_t(bytes_[pos_ + size_t(i)]) << (8 * i);
    pos_ += size_t(n);
    return v;
  }
  // The narrowing casts restore the sign: the byte 0xfe is 254 as unsigned and -2 here.
  int I8() { return int(int8_t(uint8_t(U(1)))); }
  int I16() { return int(int16_t(uint16_t(U(2)))); }
  const uint8_t* Here() const { return bytes_.data() + pos_; }
  void Skip(size_t n) { pos_ += n; }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

void Put(std::vector<uint8_t>& out, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Rows are padded to whole bytes: a picture 9 wide and 3 high takes 2 bytes a row, 6 in all.
size_t PictureBytes(int width, int rows) { return size_t(rows) * size_t((width + 7) / 8); }

}  // namespace

const GlyphAtlas::Glyph* GlyphAtlas::Lookup(char32_t codePoint) const {
  if (codePoint == 0 || glyphs.size() < 2) return nullptr;
  // The binary search needs strictly increasing code points. It starts after record 0, which is
  // the missing-glyph box and no answer to a lookup.
  auto it = std::lower_bound(glyphs.begin() + 1, glyphs.end(), codePoint,
                             [](const Glyph& g, char32_t c) { return g.codePoint < c; });
  return it != glyphs.end() && it->codePoint == codePoint ? &*it : nullptr;
}

bool GlyphAtlas::Decode(std::span<const uint8_t> bytes, GlyphAtlas& out, std::string& why) {
  Reader r(bytes);
  if (r.Left() < size_t(kHeaderBytes)) {
    why = "truncated: " + std::to_string(bytes.size()) + " bytes, shorter than the header";
    return false;
  }
  if (std::memcmp(r.Here(), kMagic, 4) != 0) {
    why = "not a glyph atlas (no QFGA mark)";
    return false;
  }
  r.Skip(4);
  uint32_t version = r.U(2);
  if (version != kVersion) {
    why = "version " + std::to_string(version) + " is not " + std::to_string(kVersion);
    return false;
  }
  // Filled apart from `out` and moved there at the very end, so a failed decode leaves the
  // caller's atlas as it was.
  GlyphAtlas a;
  a.pixelSize = int(r.U(2));
  a.ascent = r.I16();
  a.lineHeight = r.I16();
  uint32_t count = r.U(4);
  if (a.pixelSize <= 0 || a.lineHeight <= 0 || a.lineHeight > 4 * kMaxGlyphSide) {
    why = "bad font size " + std::to_string(a.pixelSize) + " or line height " +
          std::to_string(a.lineHeight);
    return false;
  }
  // 0x110000 is the number of Unicode code points, and strictly increasing records cannot
  // outnumber them.
  if (count == 0 || count > 0x110000u) {
    why = "bad glyph count " + std::to_string(count);
    return false;
  }
  // Checked before the resize, so that a count the file cannot hold allocates nothing.
  if (r.Left() < size_t(count) * kRecordBytes) {
    why = "truncated: " + std::to_string(count) + " glyph records need " +
          std::to_string(size_t(count) * kRecordBytes) + " bytes, " + std::to_string(r.Left()) +
          " left";
    return false;
  }
  a.glyphs.resize(count);
  size_t pictures = 0;
  for (uint32_t i = 0; i < count; ++i) {
    Glyph& g = a.glyphs[i];
    g.codePoint = char32_t(r.U(3));
    g.left = r.I8();
    g.top = r.I8();
    g.width = int(r.U(1));
    g.rows = int(r.U(1));
    g.advance64 = int(r.U(2));
    // Record 0 must have code point 0 and later ones must be greater than their predecessor, which
    // also rules out duplicates.
    bool ordered = i == 0 ? g.codePoint == 0 : g.codePoint > a.glyphs[i - 1].codePoint;
    if (!ordered) {
      why = "glyph " + std::to_string(i) + " (code point " + std::to_string(uint32_t(g.codePoint)) +
            ") is out of order";
      return false;
    }
    if (g.width > kMaxGlyphSide || g.rows > kMaxGlyphSide) {
      why = "glyph " + std::to_string(i) + " is " + std::to_string(g.width) + "x" +
            std::to_string(g.rows) + ", larger than " + std::to_string(kMaxGlyphSide);
      return false;
    }
    pictures += PictureBytes(g.width, g.rows);
  }
  // The exact match covers the picture loop below, which reads without further checks.
  if (r.Left() != pictures) {
    why = std::string(r.Left() < pictures ? "truncated" : "trailing bytes") +
          ": the pictures need " + std::to_string(pictures) + " bytes, " +
          std::to_string(r.Left()) + " left";
    return false;
  }
  for (Glyph& g : a.glyphs) {
    size_t stride = size_t((g.width + 7) / 8);
    const uint8_t* p = r.Here();
    // Unpacks one bit a pixel into one byte a pixel. For x = 10 the bit is in byte 1 of the row,
    // shifted down by 7 - 2 = 5.
    g.ink.assign(size_t(g.width) * size_t(g.rows), 0);
    for (int y = 0; y < g.rows; ++y)
      for (int x = 0; x < g.width; ++x)
        g.ink[size_t(y) * size_t(g.width) + size_t(x)] =
            (p[size_t(y) * stride + size_t(x / 8)] >> (7 - x % 8)) & 1;
    r.Skip(PictureBytes(g.width, g.rows));
  }
  out = std::move(a);
  return true;
}

std::vector<uint8_t> GlyphAtlas::Encode() const {
  // The fields up to the glyph count must add up to kHeaderBytes: 4 + 2 + 2 + 2 + 2 + 4 = 16.
  std::vector<uint8_t> out(kMagic, kMagic + 4);
  Put(out, kVersion, 2);
  Put(out, uint32_t(pixelSize), 2);
  // Going through int16_t keeps the two's complement form, so -2 is stored as 0xfffe and I16 reads
  // it back as -2.
  Put(out, uint32_t(uint16_t(int16_t(ascent))), 2);
  Put(out, uint32_t(uint16_t(int16_t(lineHeight))), 2);
  Put(out, uint32_t(glyphs.size()), 4);
  for (const Glyph& g : glyphs) {
    Put(out, uint32_t(g.codePoint), 3);
    Put(out, uint8_t(int8_t(g.left)), 1);
    Put(out, uint8_t(int8_t(g.top)), 1);
    Put(out, uint32_t(g.width), 1);
    Put(out, uint32_t(g.rows), 1);
    Put(out, uint32_t(g.advance64), 2);
  }
  for (const Glyph& g : glyphs) {
    size_t stride = size_t((g.width + 7) / 8);
    size_t at = out.size();
    // The new bytes start at zero, so only ink pixels have to set their bit and the padding at a
    // row's end stays 0.
    out.resize(at + PictureBytes(g.width, g.rows), 0);
    for (int y = 0; y < g.rows; ++y)
      for (int x = 0; x < g.width; ++x)
        if (g.Ink(x, y)) out[at + size_t(y) * stride + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
  }
  return out;
}

}  // namespace qf

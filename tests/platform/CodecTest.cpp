// The glyph atlas and the PNG codec read what they wrote, and refuse broken files with a reason,
// never a crash.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/render/GlyphAtlas.h"
#include "platform/render/PngCodec.h"
#include "platform/render/TextShaper.h"
#include "platform/services/Files.h"

namespace qf {
namespace {

// Ink is one byte a pixel, 0 or 1. Every third pixel is set and the code point shifts the start,
// pixel 0 for code 0 and pixel 1 for 'A', so mixed-up pictures can show. advance64 counts 64ths of
// a pixel: 256 is 4 pixels.
GlyphAtlas::Glyph MakeGlyph(char32_t c, int left, int top, int w, int h, int advance64) {
  GlyphAtlas::Glyph g;
  g.codePoint = c;
  g.left = left;
  g.top = top;
  g.width = w;
  g.rows = h;
  g.advance64 = advance64;
  for (int i = 0; i < w * h; ++i) g.ink.push_back(uint8_t((i * 7 + int(c)) % 3 == 0));
  return g;
}

// A box for the missing glyph, a space, 'A' and a wide '字' with a picture of 9 pixels per row.
GlyphAtlas SmallAtlas() {
  // The glyphs must stand in rising order of code point with 0 first, because Decode refuses any
  // other order.
  GlyphAtlas a;
  a.pixelSize = 8;
  a.ascent = 6;
  a.lineHeight = 8;
  a.glyphs = {MakeGlyph(0, 0, 5, 4, 5, 256), MakeGlyph(U' ', 0, 6, 3, 7, 256),
              MakeGlyph(U'A', 0, 6, 3, 7, 256), MakeGlyph(U'字', -1, 7, 9, 8, 512)};
  return a;
}

TEST(GlyphAtlasFile, ReadsWhatItWrites) {
  GlyphAtlas a = SmallAtlas();
  std::vector<uint8_t> bytes = a.Encode();
  // A header of 16 bytes, four records of 9, then the pictures at one bit a pixel with rows filled
  // up to whole bytes. The last glyph is 9 pixels wide, so its 8 rows take 2 bytes each. The total
  // is 87.
  EXPECT_EQ(bytes.size(), size_t(16 + 4 * 9 + 5 + 7 + 7 + 16));
  GlyphAtlas b;
  std::string why;
  ASSERT_TRUE(GlyphAtlas::Decode(bytes, b, why)) << why;
  EXPECT_EQ(b.ascent, 6);
  EXPECT_EQ(b.lineHeight, 8);
  ASSERT_EQ(b.glyphs.size(), a.glyphs.size());
  for (size_t i = 0; i < a.glyphs.size(); ++i) {
    EXPECT_EQ(b.glyphs[i].codePoint, a.glyphs[i].codePoint);
    EXPECT_EQ(b.glyphs[i].left, a.glyphs[i].left);
    EXPECT_EQ(b.glyphs[i].top, a.glyphs[i].top);
    EXPECT_EQ(b.glyphs[i].advance64, a.glyphs[i].advance64);
    EXPECT_EQ(b.glyphs[i].ink, a.glyphs[i].ink) << i;
  }
  EXPECT_EQ(b.Lookup(U'字')->width, 9);
  EXPECT_EQ(b.Lookup(U'B'), nullptr);
  // Code 0 is in the file as the box for missing glyphs, but Lookup does not offer it as a
  // character.
  EXPECT_EQ(b.Lookup(0), nullptr);
}

TEST(GlyphAtlasFile, BrokenFilesAreRefusedWithAReason) {
  const std::vector<uint8_t> good = SmallAtlas().Encode();
  // Overwrites bytes in a copy of the good file, so the length stays the same and each case
  // differs only at the patched place.
  auto with = [&](size_t at, std::vector<uint8_t> patch) {
    std::vector<uint8_t> b = good;
    std::copy(patch.begin(), patch.end(), b.begin() + long(at));
    return b;
  };
  // The records start at byte 16 and take 9 bytes each, so this is 25. Writing 'B' there puts it
  // before 'A', which breaks the order; the width is 5 bytes into the record.
  const size_t rec1 = 16 + 9;  // the space's record
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  std::vector<Case> cases = {
      {"empty", {}, "truncated"},
      {"half a header", std::vector<uint8_t>(good.begin(), good.begin() + 10), "truncated"},
      {"another file", with(0, {'P', 'N', 'G', ' '}), "not a glyph atlas"},
      {"a later version", with(4, {2, 0}), "version 2"},
      {"no line height", with(10, {0, 0}), "line height"},
      {"no glyphs", with(12, {0, 0, 0, 0}), "glyph count"},
      {"more glyphs than the file holds", with(12, {200, 0, 0, 0}), "truncated"},
      {"a count past Unicode", with(12, {0xFF, 0xFF, 0xFF, 0x7F}), "glyph count"},
      {"glyphs out of order", with(rec1, {'B', 0, 0}), "out of order"},
      {"no missing glyph first", with(16, {'!', 0, 0}), "out of order"},
      {"a glyph larger than the limit", with(rec1 + 5, {200}), "larger than"},
      {"pictures cut short", std::vector<uint8_t>(good.begin(), good.end() - 1), "truncated"},
      {"bytes after the pictures",
       [&] {
         auto b = good;
         b.push_back(0);
         return b;
       }(),
       "trailing bytes"},
  };
  for (const Case& c : cases) {
    GlyphAtlas out;
    // A value that no case would decode, so a partly filled result shows up.
    out.ascent = 99;
    std::string why;
    EXPECT_FALSE(GlyphAtlas::Decode(c.bytes, out, why)) << c.what;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    EXPECT_EQ(out.ascent, 99) << c.what << ": a refused file leaves the atlas as it was";
  }
  // every shorter file is refused too
  for (size_t n = 0; n < good.size(); ++n) {
    GlyphAtlas out;
    std::string why;
    EXPECT_FALSE(GlyphAtlas::Decode(std::span(good.data(), n), out, why)) << n;
    EXPECT_FALSE(why.empty()) << n;
  }
}

TEST(GlyphAtlasFile, TheBuiltAtlasReads) {
  // Without the variable the path is relative, so the test then has to run from the folder that
  // holds assets.
  const char* dir = std::getenv("QF_ASSET_DIR");
  std::string path = std::string(dir ? dir : "assets") + "/Fonts/misaki_gothic.atlas";
  auto bytes = Files::ReadAll(path);
  ASSERT_TRUE(bytes) << path;
  GlyphAtlas a;
  std::string why;
  ASSERT_TRUE(GlyphAtlas::Decode(*bytes, a, why)) << why;
  EXPECT_GT(a.glyphs.size(), 7000u);
  // With 9 bytes of record and 8 rows of one byte, 7000 glyphs take about 119000 bytes. One byte a
  // pixel would go far past the limit.
  EXPECT_LT(bytes->size(), 130000u) << "one bit a pixel";
  ASSERT_NE(a.Lookup(U'あ'), nullptr);
  EXPECT_EQ(a.Lookup(U'あ')->advance64, 8 * 64);
  EXPECT_EQ(a.Lookup(U'A')->advance64, 4 * 64);
}

TEST(TextShaper, PenAndPictures) {
  GlyphAtlas a = SmallAtlas();
  // 'A' moves the pen 4 pixels and '字' 8, which gives the width of 12. The highest top is 7, so
  // 'A' with a top of 6 starts one row lower.
  ShapedLine l = ShapeLine(a, "A字");
  ASSERT_EQ(l.glyphs.size(), 2u);
  EXPECT_EQ(l.glyphs[0].x, 0);
  EXPECT_EQ(l.glyphs[1].x, 3) << "the pen at 4, one pixel to the left";
  EXPECT_EQ(l.glyphs[1].y, 0) << "a top of 7 above an ascent of 6 moves the line down one";
  EXPECT_EQ(l.glyphs[0].y, 1);
  EXPECT_EQ(l.width, 12);
  EXPECT_EQ(l.height, 9);
  // unknown characters draw the box; a malformed byte is one unknown character
  EXPECT_EQ(ShapeLine(a, "\xE3\x81").glyphs.size(), 2u);
  // SmallAtlas has no 'B', so the line must point to the atlas's own missing glyph.
  EXPECT_EQ(ShapeLine(a, "B").glyphs[0].glyph, &a.Missing());
  // a NUL ends the text, an invisible character takes no room
  EXPECT_EQ(ShapeLine(a, std::string_view("A\0A", 3)).width, 4);
  // The two bytes are U+00AD, the soft hyphen, so the width is that of two 'A's. The literal is
  // split because 'A' would otherwise be read as part of the hex escape.
  EXPECT_EQ(ShapeLine(a,
                      "A\xC2\xAD"
                      "A")
                .width,
            8);
  EXPECT_EQ(ShapeLine(a, "").width, 0);
}

TEST(PngCodec, ReadsWhatItWritesAndRefusesBrokenFiles) {
  const int w = 5, h = 3;
  // Alpha runs from 15 to 239, so no pixel is opaque or fully clear. Color scaled by alpha along
  // the way would not come back exact.
  std::vector<uint8_t> rgba;
  for (int i = 0; i < w * h; ++i)
    rgba.insert(rgba.end(),
                {uint8_t(i * 17), uint8_t(255 - i), uint8_t(i * 3), uint8_t(i * 16 + 15)});
  std::vector<uint8_t> png = EncodePng(w, h, rgba.data());
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::memcmp(png.data(), "\x89PNG", 4), 0);
  RgbaPixels back;
  std::string why;
  ASSERT_TRUE(DecodePng(png, back, why)) << why;
  EXPECT_EQ(back.width, w);
  EXPECT_EQ(back.height, h);
  EXPECT_EQ(back.rgba, rgba) << "semi-transparent pixels come back unchanged";

  EXPECT_TRUE(EncodePng(0, 3, rgba.data()).empty());
  // The cuts leave nothing, one byte less than the 8-byte signature, part of the first chunk, and
  // half of the file.
  for (size_t n : {size_t(0), size_t(7), size_t(20), png.size() / 2}) {
    RgbaPixels out;
    // Cleared so that the text checked below belongs to this length and not to the one before.
    why.clear();
    EXPECT_FALSE(DecodePng(std::span(png.data(), n), out, why)) << n;
    EXPECT_NE(why.find("PNG"), std::string::npos) << n << ": " << why;
  }
  std::string garbage = "GIF89a not a png at all";
  EXPECT_FALSE(
      DecodePng(std::span(reinterpret_cast<const uint8_t*>(garbage.data()), garbage.size()), back,
                why));
}

}  // namespace
}  // namespace qf

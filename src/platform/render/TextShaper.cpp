#include "platform/render/TextShaper.h"

#include <algorithm>
#include <iterator>

namespace qf {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Reads one code point at `p` and moves past it. Only well-formed sequences are accepted; a
// byte that does not start one reads as U+FFFD and moves on by that byte alone.
char32_t NextCodePoint(const unsigned char*& p, const unsigned char* end) {
  char32_t c = *p++;
  if (c < 0x80) return c;
  auto tail = [&](int i) {
    return p + i < end && (p[i] & 0xC0) == 0x80 ? char32_t(p[i] & 0x3F) : char32_t(0xFFFFFFFF);
  };
  if (c >= 0xC2 && c <= 0xDF) {
    char32_t t1 = tail(0);
    if (t1 > 0x3F) return kReplacement;
    p += 1;
    return ((c & 0x1F) << 6) | t1;
  }
  if (c >= 0xE0 && c <= 0xEF) {
    char32_t t1 = tail(0), t2 = tail(1);
    if (t1 > 0x3F || t2 > 0x3F) return kReplacement;
    char32_t v = ((c & 0x0F) << 12) | (t1 << 6) | t2;
    if (v < 0x800 || (v >= 0xD800 && v <= 0xDFFF)) return kReplacement;
    p += 2;
    return v;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    char32_t t1 = tail(0), t2 = tail(1), t3 = tail(2);
    if (t1 > 0x3F || t2 > 0x3F || t3 > 0x3F) return kReplacement;
    char32_t v = ((c & 0x07) << 18) | (t1 << 12) | (t2 << 6) | t3;
    if (v < 0x10000 || v > 0x10FFFF) return kReplacement;
    p += 3;
    return v;
  }
  return kReplacement;
}

// Characters that are never drawn and take no room (Unicode's default-ignorable code points).
bool IsInvisible(char32_t c) {
  static constexpr char32_t kRanges[][2] = {
      {0x00AD, 0x00AD},   {0x034F, 0x034F}, {0x061C, 0x061C},   {0x115F, 0x1160},
      {0x17B4, 0x17B5},   {0x180B, 0x180F}, {0x200B, 0x200F},   {0x202A, 0x202E},
      {0x2060, 0x206F},   {0x3164, 0x3164}, {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},
      {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
      {0xE0000, 0xE0FFF},
  };
  for (const auto& r : kRanges)
    if (c >= r[0] && c <= r[1]) return true;
  return false;
}

// The room of a space character the font has no glyph for, in 1/64 pixel, or -1 when c is not
// a space. `em` is the font's size, `space`, `figure` and `dot` the advances of ' ', '0' and '.'.
int SpaceAdvance(char32_t c, int em, int space, int figure, int dot) {
  auto part = [em](int n) { return (em + n / 2) / n; };  // 1/n of the em, rounded
  switch (c) {
    case 0x00A0: return space;
    case 0x2000:
    case 0x2002: return part(2);
    case 0x2001:
    case 0x2003:
    case 0x3000: return em;
    case 0x2004: return part(3);
    case 0x2005: return part(4);
    case 0x2006: return part(6);
    case 0x2007: return figure;
    case 0x2008: return dot;
    case 0x2009: return part(5);
    case 0x200A: return part(16);
    case 0x202F: return space / 2;
    case 0x205F: return (em * 4 + 9) / 18;
    default: return -1;
  }
}

// A kana followed by the combining voiced (U+3099) or semi-voiced (U+309A) sound mark, as the one
// character they make together; 0 when they make none.
char32_t ComposeKana(char32_t base, char32_t mark) {
  static constexpr char32_t kVoicedPlusOne[] = {0x304B, 0x304D, 0x304F, 0x3051, 0x3053, 0x3055,
                                                0x3057, 0x3059, 0x305B, 0x305D, 0x305F, 0x3061,
                                                0x3064, 0x3066, 0x3068, 0x306F, 0x3072, 0x3075,
                                                0x3078, 0x307B, 0x309D, 0x30AB, 0x30AD, 0x30AF,
                                                0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB,
                                                0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8,
                                                0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30FD};
  static constexpr char32_t kSemiVoiced[] = {0x306F, 0x3072, 0x3075, 0x3078, 0x307B,
                                             0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB};
  auto in = [](const auto& list, char32_t c) {
    return std::find(std::begin(list), std::end(list), c) != std::end(list);
  };
  if (mark == 0x3099) {
    if (in(kVoicedPlusOne, base)) return base + 1;
    switch (base) {
      case 0x3046: return 0x3094;  // u
      case 0x30A6: return 0x30F4;  // U
      case 0x30EF:
      case 0x30F0:
      case 0x30F1:
      case 0x30F2: return base + 8;  // WA WI WE WO
      default: return 0;
    }
  }
  if (mark == 0x309A && in(kSemiVoiced, base)) return base + 2;
  return 0;
}

}  // namespace

std::vector<uint8_t> ShapedLine::Ink() const {
  std::vector<uint8_t> ink(size_t(std::max(0, width)) * size_t(std::max(0, height)), 0);
  for (const Placed& p : glyphs) {
    const GlyphAtlas::Glyph& g = *p.glyph;
    for (int gy = 0; gy < g.rows; ++gy) {
      int y = p.y + gy;
      if (y < 0 || y >= height) continue;
      for (int gx = 0; gx < g.width; ++gx) {
        int x = p.x + gx;
        if (x >= 0 && x < width && g.Ink(gx, gy)) ink[size_t(y) * size_t(width) + size_t(x)] = 1;
      }
    }
  }
  return ink;
}

ShapedLine ShapeLine(const GlyphAtlas& atlas, std::string_view utf8) {
  ShapedLine line;
  if (atlas.glyphs.empty()) return line;
  const GlyphAtlas::Glyph* space = atlas.Lookup(U' ');
  auto advanceOf = [&](char32_t c, int fallback) {
    const GlyphAtlas::Glyph* g = atlas.Lookup(c);
    return g ? g->advance64 : fallback;
  };
  const int em = atlas.pixelSize * 64;
  const int spaceAdvance = space ? space->advance64 : em / 4;

  // pen positions in 1/64 pixel; picture corners in whole pixels, relative to the pen's start
  struct Pen {
    const GlyphAtlas::Glyph* glyph;
    int x, y;
  };
  std::vector<Pen> pens;
  long pen = 0;
  int minX = 0, maxX = 0, minY = 0, maxY = atlas.lineHeight;
  auto place = [&](const GlyphAtlas::Glyph* g, int advance64) {
    int x = int(pen >> 6) + g->left, y = atlas.ascent - g->top;
    pens.push_back({g, x, y});
    minX = std::min(minX, x);
    maxX = std::max(maxX, x + g->width);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y + g->rows);
    pen += advance64;
  };

  auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  auto* end = p + utf8.size();
  while (p < end && *p != 0) {
    char32_t c = NextCodePoint(p, end);
    if (c >= 0x3046 && c <= 0x30FD && p < end) {  // a kana and a sound mark make one character
      const unsigned char* after = p;
      char32_t mark = NextCodePoint(after, end);
      char32_t composed = ComposeKana(c, mark);
      if (composed && atlas.Lookup(composed)) {
        c = composed;
        p = after;
      }
    }
    if (IsInvisible(c)) {
      if (space) place(space, 0);
      continue;
    }
    if (const GlyphAtlas::Glyph* g = atlas.Lookup(c)) {
      place(g, g->advance64);
      continue;
    }
    if (c == 0x2011) {  // the non-breaking hyphen looks like the hyphen
      if (const GlyphAtlas::Glyph* g = atlas.Lookup(0x2010)) {
        place(g, g->advance64);
        continue;
      }
    }
    int spaceRoom = space ? SpaceAdvance(c, em, spaceAdvance, advanceOf(U'0', spaceAdvance),
                                         advanceOf(U'.', spaceAdvance))
                          : -1;
    if (spaceRoom >= 0) {
      place(space, spaceRoom);
      continue;
    }
    place(&atlas.Missing(), atlas.Missing().advance64);
  }
  if (pens.empty()) return line;
  maxX = std::max(maxX, int(pen >> 6));
  line.width = maxX - minX;
  line.height = maxY - minY;
  for (const Pen& q : pens) line.glyphs.push_back({q.glyph, q.x - minX, q.y - minY});
  return line;
}

}  // namespace qf

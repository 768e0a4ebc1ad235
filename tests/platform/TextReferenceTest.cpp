// The game's text drawn from the glyph atlas, pixel for pixel against SDL_ttf's solid rendering of
// the Misaki font (the way the game drew its text before the atlas). SDL_ttf is linked here as the
// reference only: the game itself never uses it.
//
// The strings: every string literal in src/ (the catalogues, the boards' and screens' texts, the
// glyph sets of the bitmap font), split into the lines the game draws, with every prefix of each
// line (what wrapping makes of it); the texts the game builds at run time (result messages, play
// times, full-width numbers); every glyph of the font alone; and the odd inputs a typed name can
// carry (malformed UTF-8, characters the font lacks, invisible format characters, rare spaces).
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>

#include "platform/core/App.h"
#include "platform/core/Node.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/render/GlyphAtlas.h"
#include "platform/render/TextLayout.h"
#include "platform/render/TextShaper.h"
#include "platform/services/Files.h"
#include "platform/ui/UiText.h"
#include "services/MyStringUtil.h"
#include "tower/MonsterId.h"
#include "ui/StringConverter.h"

namespace qf {
namespace {

std::string Env(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}

std::string Utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += char(c);
  } else if (c < 0x800) {
    s += char(0xC0 | (c >> 6));
    s += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += char(0xE0 | (c >> 12));
    s += char(0x80 | ((c >> 6) & 0x3F));
    s += char(0x80 | (c & 0x3F));
  } else {
    s += char(0xF0 | (c >> 18));
    s += char(0x80 | ((c >> 12) & 0x3F));
    s += char(0x80 | ((c >> 6) & 0x3F));
    s += char(0x80 | (c & 0x3F));
  }
  return s;
}

// The contents of every string literal of a C++ source, escapes resolved; comments, character
// literals and raw strings are understood, so an apostrophe in a comment changes nothing.
void Literals(const std::string& src, std::vector<std::string>& out) {
  size_t i = 0, n = src.size();
  auto hex = [&](size_t& j, int maxDigits) {
    uint32_t v = 0;
    for (int d = 0; d < maxDigits && j < n && std::isxdigit(static_cast<unsigned char>(src[j]));
         ++d, ++j)
      v = v * 16 + uint32_t(std::isdigit(static_cast<unsigned char>(src[j]))
                                ? src[j] - '0'
                                : (src[j] | 0x20) - 'a' + 10);
    return v;
  };
  while (i < n) {
    char c = src[i];
    if (c == '/' && i + 1 < n && src[i + 1] == '/') {
      i = src.find('\n', i);
      if (i == std::string::npos) return;
    } else if (c == '/' && i + 1 < n && src[i + 1] == '*') {
      i = src.find("*/", i + 2);
      if (i == std::string::npos) return;
      i += 2;
    } else if (c == 'R' && i + 1 < n && src[i + 1] == '"' &&
               (i == 0 || !std::isalnum(static_cast<unsigned char>(src[i - 1])) ||
                src[i - 1] == '8')) {
      size_t open = src.find('(', i + 2);
      if (open == std::string::npos) return;
      std::string close = ")" + src.substr(i + 2, open - i - 2) + "\"";
      size_t end = src.find(close, open);
      if (end == std::string::npos) return;
      out.push_back(src.substr(open + 1, end - open - 1));
      i = end + close.size();
    } else if (c == '"' || c == '\'') {
      std::string lit;
      size_t j = i + 1;
      while (j < n && src[j] != c && src[j] != '\n') {
        if (src[j] != '\\' || j + 1 >= n) {
          lit += src[j++];
          continue;
        }
        char e = src[j + 1];
        j += 2;
        switch (e) {
          case 'n': lit += '\n'; break;
          case 'r': lit += '\r'; break;
          case 't': lit += '\t'; break;
          case 'x': lit += char(hex(j, 2)); break;
          case 'u': lit += Utf8(hex(j, 4)); break;
          case 'U': lit += Utf8(hex(j, 8)); break;
          case '0': lit += '\0'; break;
          default: lit += e; break;
        }
      }
      if (c == '"') out.push_back(lit);
      i = j + 1;
    } else {
      ++i;
    }
  }
}

// The lines the game draws of a text: split at CR LF, CR or LF, as the text layout splits them.
std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' || s[i] == '\n') {
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += s[i];
    }
  }
  return lines;
}

class TextReference : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    font = TTF_OpenFont(QF_MISAKI_FONT, 8);
    ASSERT_NE(font, nullptr) << TTF_GetError();
    std::string path = Env("QF_ASSET_DIR", "assets") + "/Fonts/misaki_gothic.atlas";
    auto bytes = Files::ReadAll(path);
    ASSERT_TRUE(bytes) << path << ": " << Files::LastError();
    std::string why;
    ASSERT_TRUE(GlyphAtlas::Decode(*bytes, atlas, why)) << path << ": " << why;
  }
  static void TearDownTestSuite() {
    if (font) TTF_CloseFont(font);
    font = nullptr;
    TTF_Quit();
  }

  // The line as SDL_ttf draws it: width, height and ink; an empty picture when it draws nothing.
  static ShapedLine Reference(const std::string& line, std::vector<uint8_t>& ink) {
    ShapedLine ref;
    ink.clear();
    int w = 0, h = 0;
    if (line.empty() || line[0] == '\0' || TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0)
      return ref;
    SDL_Surface* s = TTF_RenderUTF8_Solid(font, line.c_str(), SDL_Color{255, 255, 255, 255});
    ref.width = w;
    if (!s) return ref;
    ref.width = s->w;
    ref.height = s->h;
    ink.assign(size_t(s->w) * size_t(s->h), 0);
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x)
        ink[size_t(y) * size_t(s->w) + size_t(x)] =
            static_cast<const uint8_t*>(s->pixels)[y * s->pitch + x] != 0;
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    EXPECT_EQ(w, ref.width) << "SDL_ttf measures \"" << line << "\" as wide as it draws it";
    return ref;
  }

  // Compares one line; true when it draws the same. Reports the first few that differ.
  bool Same(const std::string& line) {
    std::vector<uint8_t> want;
    ShapedLine ref = Reference(line, want);
    ShapedLine got = ShapeLine(atlas, line);
    bool same =
        got.width == ref.width && (want.empty() || (got.height == ref.height && got.Ink() == want));
    if (!same && ++failures <= 20)
      ADD_FAILURE() << "\"" << line << "\": SDL_ttf " << ref.width << "x" << ref.height
                    << ", atlas " << got.width << "x" << got.height
                    << (got.width == ref.width && got.height == ref.height ? " (pixels differ)"
                                                                           : "");
    return same;
  }

  // Every line of the text and every prefix of each (at character boundaries).
  void SameWithPrefixes(const std::string& text) {
    for (const std::string& line : Lines(text)) {
      if (line.empty()) continue;
      for (size_t end = 1; end <= line.size(); ++end)
        if (end == line.size() || (static_cast<unsigned char>(line[end]) & 0xC0) != 0x80)
          Same(line.substr(0, end));
    }
  }

  static TTF_Font* font;
  static GlyphAtlas atlas;
  int failures = 0;
};

TTF_Font* TextReference::font = nullptr;
GlyphAtlas TextReference::atlas;

TEST_F(TextReference, AtlasHoldsEveryGlyphOfTheFont) {
  std::set<char32_t> inAtlas;
  for (size_t i = 1; i < atlas.glyphs.size(); ++i) inAtlas.insert(atlas.glyphs[i].codePoint);
  EXPECT_GT(inAtlas.size(), 7000u);
  EXPECT_EQ(atlas.lineHeight, TTF_FontHeight(font));
  EXPECT_EQ(atlas.ascent, TTF_FontAscent(font));
  int missing = 0;
  for (char32_t c = 1; c < 0x10000; ++c) {
    bool provided = TTF_GlyphIsProvided32(font, Uint32(c)) != 0;
    if (provided != (inAtlas.count(c) == 1) && ++missing <= 10)
      ADD_FAILURE() << "U+" << std::hex << uint32_t(c);
  }
}

TEST_F(TextReference, EveryGlyphAloneAndBetweenOthers) {
  for (size_t i = 1; i < atlas.glyphs.size(); ++i) {
    std::string c = Utf8(atlas.glyphs[i].codePoint);
    Same(c);
    Same("a" + c + "g");
  }
  EXPECT_EQ(failures, 0);
}

TEST_F(TextReference, EveryStringLiteralOfTheGame) {
  std::filesystem::path src = std::filesystem::path(Env("QF_SOURCE_DIR", ".")) / "src";
  ASSERT_TRUE(std::filesystem::is_directory(src)) << src;
  std::set<std::string> texts;
  size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    std::ifstream f(entry.path(), std::ios::binary);
    std::string code((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<std::string> lits;
    Literals(code, lits);
    texts.insert(lits.begin(), lits.end());
    ++files;
  }
  EXPECT_GT(files, 50u);
  EXPECT_GT(texts.size(), 500u);
  // the Japanese texts are among them
  EXPECT_TRUE(texts.count("ショップ") ||
              std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
                return t.find("\xE3\x82") != std::string::npos;
              }));
  for (const std::string& t : texts) SameWithPrefixes(t);
  EXPECT_EQ(failures, 0);
}

TEST_F(TextReference, TextsTheGameBuilds) {
  std::vector<std::string> texts;
  for (bool eng : {true, false}) {
    for (int m = 0; m < MonsterId::NUM; ++m) {
      auto id = MonsterId::ID(m);
      texts.push_back(MonsterId::GetDeathStr(id, eng));
      for (int dir : {1, -1})
        for (bool tweet : {false, true})
          texts.push_back(
              MyStringUtil::CreateResultMessage(eng, 3725, 1234, 999999999, id, dir, tweet));
    }
    for (int sec : {0, 59, 3725, 360061}) texts.push_back(MyStringUtil::CreateTimeStr(sec, eng));
  }
  texts.push_back(StringConverter::Num2FullwidthStr(1234567, false, 9, "\xE3\x80\x80"));
  texts.push_back(StringConverter::Num2FullwidthStr(42, true, 5, " "));
  texts.push_back("0123456789G 999999999G 1,234G");
  for (const std::string& t : texts) SameWithPrefixes(t);
  EXPECT_EQ(failures, 0);
}

// What a typed or downloaded player name may hold.
TEST_F(TextReference, OddInputs) {
  std::vector<std::string> lines = {
      "\xFF",
      "a\x80"
      "b",
      "\xC3",
      "a\xC3"
      "b",
      "\xE3\x81",
      "\xE3\x81"
      "a",
      "\xED\xA0\x80",
      "\xF0\x9F\x98",
      "\xF4\x90\x80\x80",
      "\xC0\xAF",
      "\xE0\x80\xAF",
      "\xF8\x88\x80\x80\x80",
      Utf8(0x1F600) + "x",
      "é",
      "Ω",
      "\t",
      "a\x01"
      "b",
      Utf8(0xFFFD),
      "a" + Utf8(0x00AD) + "b",
      Utf8(0x200B),
      "a" + Utf8(0x200D),
      Utf8(0xFEFF) + "x",
      "x" + Utf8(0xFE0F),
      "a" + Utf8(0x00A0) + "b",
      "a" + Utf8(0x2002) + Utf8(0x2003) + "b",
      "a" + Utf8(0x2009) + Utf8(0x200A) + "b",
      "a" + Utf8(0x2004) + Utf8(0x2005) + Utf8(0x2006) + "b",
      "a" + Utf8(0x2007) + Utf8(0x2008) + "b",
      "a" + Utf8(0x202F) + Utf8(0x205F) + "b",
      "a" + Utf8(0x2011) + "b",
      "か" + Utf8(0x3099) + "ハ" + Utf8(0x309A) + "ウ" + Utf8(0x3099) + "ゝ" + Utf8(0x3099),
      "   ",
      " a ",
  };
  for (const auto& l : lines) Same(l);
  // and malformed bytes at random among good ones
  std::mt19937 rng(7);
  const std::string pieces[] = {"a",        "\xE3\x81\x82", "\x80", "\xE3",
                                "\xF0\x9F", "\xC3",         " ",    "\xEF\xBF"};
  for (int i = 0; i < 500; ++i) {
    std::string s;
    for (int k = int(rng() % 6) + 1; k > 0; --k) s += pieces[rng() % std::size(pieces)];
    Same(s);
  }
  EXPECT_EQ(failures, 0);
}

// The whole text picture of a widget (lines, wrapping, alignment, enlargement) as before.
TEST_F(TextReference, LaidOutTextAsBefore) {
  HeadlessApp app;
  Node* n = Node::Create("text");
  auto* t = n->AddComponent<UiText>();
  struct Case {
    const char* text;
    TextAlign align;
    int k, wrapPx;
  };
  const Case cases[] = {
      {"Watch the ads\r\nCoin +30G", TextAlign::MiddleCenter, 2, 0},
      {"ランキング\nTOP 10", TextAlign::UpperRight, 3, 0},
      {"The magma rises faster the longer you play.", TextAlign::UpperLeft, 1, 60},
      {"ショップでスキンをかおう！", TextAlign::MiddleLeft, 2, 40},
  };
  for (const Case& c : cases) {
    t->SetText(c.text);
    t->SetAlign(c.align);
    t->SetWrap(c.wrapPx > 0);
    const TextCache& got = TextLayout(*t, c.k, c.wrapPx);
    // the same picture made from SDL_ttf's lines: every line's width decides the wrapping, so
    // equal lines make equal wrapping; here the lines are laid out and enlarged as the game does
    ASSERT_GT(got.fontPxW, 0) << c.text;
    int lh = std::max(8, TTF_FontHeight(font));
    int pitch = std::max(1, int(std::lround(float(lh) * t->LineSpacing())));
    int lines = (got.fontPxH - lh) / pitch + 1;
    EXPECT_EQ(got.fontPxH, pitch * (lines - 1) + lh) << c.text;
    Image want;
    want.width = got.fontPxW * c.k;
    want.height = got.fontPxH * c.k;
    want.pixels.assign(size_t(want.width) * size_t(want.height), 0u);
    std::vector<std::string> split = Lines(c.text);
    if (c.wrapPx > 0) {
      // greedy wrapping at spaces, on SDL_ttf's widths
      std::vector<std::string> wrapped;
      for (const std::string& l : split) {
        std::string cur;
        size_t i = 0;
        while (i < l.size()) {
          size_t len = 1;
          auto b = static_cast<unsigned char>(l[i]);
          if (b >= 0xF0) len = 4;
          else if (b >= 0xE0) len = 3;
          else if (b >= 0xC0) len = 2;
          std::string next = cur + l.substr(i, len);
          int w = 0, h = 0;
          TTF_SizeUTF8(font, next.c_str(), &w, &h);
          if (!cur.empty() && w > c.wrapPx) {
            size_t sp = cur.rfind(' ');
            if (l[i] != ' ' && sp != std::string::npos && sp > 0) {
              wrapped.push_back(cur.substr(0, sp));
              cur = cur.substr(sp + 1);
              continue;
            }
            wrapped.push_back(cur);
            cur.clear();
            if (l[i] == ' ') ++i;
            continue;
          }
          cur = std::move(next);
          i += len;
        }
        wrapped.push_back(cur);
      }
      split = wrapped;
    }
    ASSERT_EQ(int(split.size()), lines) << c.text;
    int col = int(c.align) % 3;
    for (size_t li = 0; li < split.size(); ++li) {
      std::vector<uint8_t> ink;
      ShapedLine ref = Reference(split[li], ink);
      if (ink.empty()) continue;
      int x0 = col == 0 ? 0 : col == 1 ? (got.fontPxW - ref.width) / 2 : got.fontPxW - ref.width;
      int y0 = int(li) * pitch;
      for (int y = 0; y < ref.height && y0 + y < got.fontPxH; ++y)
        for (int x = 0; x < ref.width && x0 + x < got.fontPxW; ++x)
          if (ink[size_t(y) * size_t(ref.width) + size_t(x)])
            for (int dy = 0; dy < c.k; ++dy)
              for (int dx = 0; dx < c.k; ++dx)
                want.pixels[size_t((y0 + y) * c.k + dy) * size_t(want.width) +
                            size_t((x0 + x) * c.k + dx)] = 0xffffffffu;
    }
    EXPECT_EQ(got.mask.width, want.width) << c.text;
    EXPECT_EQ(got.mask.height, want.height) << c.text;
    EXPECT_TRUE(got.mask.pixels == want.pixels) << c.text;
  }
}

}  // namespace
}  // namespace qf

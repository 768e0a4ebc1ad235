// Text in the Misaki pixel font, drawn without smoothing at its native 8 pixels from the glyph
// atlas made at build time (GlyphAtlas.h), and enlarged by whole multiples, so every glyph stays
// crisp. A line is laid out as the font's shaper lays out this font: the pen starts at 0, a glyph
// sits at (pen + left, ascent - top), and the line is as wide as the furthest of its pen and its
// pictures' right edges.
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/core/Log.h"
#include "platform/core/Sprite.h"
#include "platform/render/GlyphAtlas.h"
#include "platform/render/Resources.h"
#include "platform/render/TextLayout.h"
#include "platform/render/TextShaper.h"
#include "platform/services/Files.h"
#include "platform/ui/UiText.h"

namespace qf {

namespace {

constexpr int kNativePx = 8;
constexpr const char* kAtlasPath = "Fonts/misaki_gothic.atlas";

// Loaded on first use. A failed load is tried again once the resource folder changes.
const GlyphAtlas* Atlas() {
  static std::optional<GlyphAtlas> atlas;
  static std::optional<std::string> triedRoot;
  if (atlas) return &*atlas;
  if (triedRoot == Resources::Root()) return nullptr;
  triedRoot = Resources::Root();
  std::vector<std::string> paths{Resources::PathOf(kAtlasPath)};
#ifdef QF_GLYPH_ATLAS
  paths.emplace_back(QF_GLYPH_ATLAS);
#endif
  for (const auto& path : paths) {
    auto bytes = Files::ReadAll(path);
    if (!bytes) {
      Log::Debug("text: no glyph atlas at ", path, " (", Files::LastError(), ")");
      continue;
    }
    GlyphAtlas a;
    std::string why;
    if (!GlyphAtlas::Decode(*bytes, a, why)) {
      Log::Debug("text: glyph atlas ", path, ": ", why);
      continue;
    }
    atlas = std::move(a);
    return &*atlas;
  }
  return nullptr;
}

std::vector<std::string> SplitLines(const std::string& s) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else if (s[i] == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += s[i];
    }
  }
  return lines;
}

int WidthPx(const std::string& line) {
  const GlyphAtlas* a = Atlas();
  if (!a || line.empty()) return 0;
  return ShapeLine(*a, line).width;
}

int LineHeightPx() {
  const GlyphAtlas* a = Atlas();
  return a ? std::max(kNativePx, a->lineHeight) : kNativePx;
}

// Greedy breaking: at the last space or after the last slash that fits (so a link breaks
// between its parts, never inside a word), else before any character that does not fit (Japanese
// text, which has no spaces, and a word longer than the whole line).
std::vector<std::string> Wrap(const std::vector<std::string>& lines, int widthPx) {
  if (widthPx <= 0) return lines;
  std::vector<std::string> out;
  for (const auto& line : lines) {
    std::string cur;
    size_t i = 0;
    while (i < line.size()) {
      size_t len = 1;
      unsigned char c = static_cast<unsigned char>(line[i]);
      if (c >= 0xF0) len = 4;
      else if (c >= 0xE0) len = 3;
      else if (c >= 0xC0) len = 2;
      std::string next = cur + line.substr(i, len);
      if (!cur.empty() && WidthPx(next) > widthPx) {
        size_t sp = cur.rfind(' ');
        const size_t sl = cur.rfind('/');
        if (line[i] != ' ' && line[i] != '/' && sl != std::string::npos &&
            (sp == std::string::npos || sl > sp)) {
          out.push_back(cur.substr(0, sl + 1));
          cur = cur.substr(sl + 1);
          continue;  // retry this character on the new line
        }
        if (line[i] != ' ' && sp != std::string::npos && sp > 0) {
          out.push_back(cur.substr(0, sp));
          cur = cur.substr(sp + 1);
          continue;  // retry this character on the new line
        }
        out.push_back(cur);
        cur.clear();
        if (line[i] == ' ') {
          i += 1;
          continue;
        }
        continue;
      }
      cur = std::move(next);
      i += len;
    }
    out.push_back(cur);
  }
  return out;
}

void Layout(const UiText& t, int k, int wrapPx, TextCache& c) {
  auto lines = SplitLines(t.Text());
  if (t.Wrap()) lines = Wrap(lines, wrapPx);
  int lh = LineHeightPx();
  int pitch = std::max(1, int(std::lround(lh * t.LineSpacing())));
  int maxW = 0;
  std::vector<int> widths;
  for (auto& l : lines) {
    widths.push_back(WidthPx(l));
    maxW = std::max(maxW, widths.back());
  }
  c.fontPxW = maxW;
  c.fontPxH = lines.empty() ? 0 : pitch * int(lines.size() - 1) + lh;
  c.cells.clear();
  c.mask.width = std::max(1, maxW * k);
  c.mask.height = std::max(1, c.fontPxH * k);
  c.mask.pixels.assign(size_t(c.mask.width) * size_t(c.mask.height), 0u);
  const GlyphAtlas* a = Atlas();
  if (!a) return;
  int col = int(t.Align()) % 3;  // 0 left, 1 centre, 2 right
  for (size_t li = 0; li < lines.size(); ++li) {
    if (lines[li].empty()) continue;
    ShapedLine shaped = ShapeLine(*a, lines[li]);
    if (shaped.width <= 0) continue;
    std::vector<uint8_t> ink = shaped.Ink();
    int x0 = col == 0 ? 0 : col == 1 ? (maxW - widths[li]) / 2 : maxW - widths[li];
    int y0 = int(li) * pitch;
    // the last glyph's cell ends with its own line: leaning text lifts a glyph by the lean at
    // its cell's middle, so a cell as wide as a longer line would lift it out of its line
    const int lineEnd = std::min(maxW, x0 + widths[li]);
    for (size_t g = 0; g < shaped.glyphs.size(); ++g) {
      const int gx = std::clamp(x0 + shaped.glyphs[g].x, 0, maxW);
      const int next = g + 1 < shaped.glyphs.size() ? x0 + shaped.glyphs[g + 1].x : lineEnd;
      const int gx1 = std::clamp(next, gx, maxW);
      if (gx1 > gx) c.cells.push_back({gx, gx1, y0, std::min(c.fontPxH, y0 + lh)});
    }
    for (int y = 0; y < shaped.height && y0 + y < c.fontPxH; ++y) {
      for (int x = 0; x < shaped.width && x0 + x < maxW; ++x) {
        if (!ink[size_t(y) * size_t(shaped.width) + size_t(x)]) continue;
        for (int dy = 0; dy < k; ++dy)
          for (int dx = 0; dx < k; ++dx)
            c.mask.pixels[size_t((y0 + y) * k + dy) * size_t(c.mask.width) +
                          size_t((x0 + x) * k + dx)] = 0xffffffffu;
      }
    }
  }
}

}  // namespace

// Whole multiple of the native size for a font size seen at a scale.
int TextPixelMultiple(int fontSize, float scale) {
  // at most 16 times the native size (128 pixels a line): a runaway scale must not make a
  // picture of the text larger than the screen many times over
  float k = float(fontSize) * scale / float(kNativePx);
  if (!std::isfinite(k)) return 1;
  return int(std::lround(std::clamp(k, 1.0f, 16.0f)));
}

const TextCache& TextLayout(const UiText& t, int k, int wrapPx) {
  auto& c = t.cache_;
  if (!c || c->text != t.Text() || c->k != k || c->wrapPx != wrapPx || c->align != t.Align() ||
      c->lineSpacing != t.LineSpacing()) {
    auto fresh = std::make_shared<TextCache>();
    fresh->text = t.Text();
    fresh->k = k;
    fresh->wrapPx = wrapPx;
    fresh->align = t.Align();
    fresh->lineSpacing = t.LineSpacing();
    Layout(t, k, wrapPx, *fresh);
    fresh->runs.Build(fresh->mask);
    c = std::move(fresh);
  }
  return *c;
}

Vec2 MeasureText(const UiText& t, float scale) {
  (void)scale;
  TextCache c;
  Layout(t, 1, 0, c);
  float unit = float(t.FontSize()) / float(kNativePx);
  return {float(c.fontPxW) * unit, float(c.fontPxH) * unit};
}

}  // namespace qf

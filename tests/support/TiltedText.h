#pragma once
// Reading text back from the screen, for rows and headings that lean: the pixels of one text
// colour inside a node's rectangle (as the node's turn places it on the surface), cut into
// glyphs (runs of inked columns), each cropped to its ink. A leaning label drawn legibly gives
// the same glyphs as the same label drawn upright.
#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

#include "platform/core/Node.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/ui/UiRect.h"

namespace qf::test {

struct Glyph {
  int w = 0, h = 0;
  std::vector<bool> ink;  // w x h, rows top down
  bool operator==(const Glyph&) const = default;
};

// Failures draw the glyph: '#' for ink.
inline void PrintTo(const Glyph& g, std::ostream* os) {
  for (int y = 0; y < g.h; ++y) {
    *os << "\n  ";
    for (int x = 0; x < g.w; ++x) *os << (g.ink[size_t(y * g.w + x)] ? '#' : '.');
  }
}

// The raw surface value of a white glyph pixel tinted by `c` (opaque).
inline uint32_t InkOf(Color c) {
  auto ch = [](float v) { return uint32_t(255 * int(std::clamp(v, 0.f, 1.f) * 256) >> 8); };
  return 0xff000000u | ch(c.b) << 16 | ch(c.g) << 8 | ch(c.r);
}

// Glyphs of colour `ink` inside node n's rectangle grown by `margin` canvas units. With
// topLineOnly, each glyph keeps only its ink above its first blank row (the first text line).
inline std::vector<Glyph> GlyphsOn(const HeadlessApp& app, const Node& n, uint32_t ink,
                                   float margin = 2, bool topLineOnly = false) {
  const UiRect* r = n.GetComponent<UiRect>();
  const int W = app.SurfaceWidth(), H = app.SurfaceHeight();
  const Affine2 inv = n.WorldMatrix().Inverse();
  const Vec2 mn = r->LocalMin(), sz = r->Size();
  std::vector<char> on(size_t(W * H), 0);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // surface pixel centre -> canvas (y up) -> the node's own units
      const Vec2 l = inv.Apply({float(x) + 0.5f, float(H - y) - 0.5f});
      if (l.x < mn.x - margin || l.x > mn.x + sz.x + margin || l.y < mn.y - margin ||
          l.y > mn.y + sz.y + margin)
        continue;
      on[size_t(y * W + x)] = app.RawPixelAt(x, y) == ink;
    }
  std::vector<Glyph> glyphs;
  auto colInk = [&](int x) {
    for (int y = 0; y < H; ++y)
      if (on[size_t(y * W + x)]) return true;
    return false;
  };
  for (int x = 0; x < W;) {
    if (!colInk(x)) {
      ++x;
      continue;
    }
    int x1 = x;
    while (x1 < W && colInk(x1)) ++x1;
    int y0 = H, y1 = 0;
    for (int y = 0; y < H; ++y)
      for (int c = x; c < x1; ++c)
        if (on[size_t(y * W + c)]) {
          y0 = std::min(y0, y);
          y1 = std::max(y1, y + 1);
        }
    if (topLineOnly)
      for (int y = y0; y < y1; ++y) {
        bool any = false;
        for (int c = x; c < x1; ++c) any = any || on[size_t(y * W + c)];
        if (!any) {
          y1 = y;
          break;
        }
      }
    Glyph g{x1 - x, y1 - y0, {}};
    for (int y = y0; y < y1; ++y)
      for (int c = x; c < x1; ++c) g.ink.push_back(on[size_t(y * W + c)] != 0);
    glyphs.push_back(std::move(g));
    x = x1;
  }
  return glyphs;
}

}  // namespace qf::test

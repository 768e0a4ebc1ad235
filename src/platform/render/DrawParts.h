#pragma once
// What both renderers (the fast one and the reference it must match) mean by a clip, a fill, a
// tilted row and the drawing order of a node's children: one definition, so the two can differ
// only in how fast they shade pixels, never in what they draw (internal to platform/render).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Node.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/UiImage.h"

namespace qf::draw {

struct Clip {
  int x0, y0, x1, y1;  // surface pixels, [x0, x1) x [y0, y1)
};

struct Fill {
  FillMethod method = FillMethod::None;
  FillOrigin origin = FillOrigin::Left;
  bool clockwise = true;
  float amount = 1;
};

inline uint32_t Pack(int r, int g, int b) {
  return 0xff000000u | uint32_t(b) << 16 | uint32_t(g) << 8 | uint32_t(r);
}

inline bool KeepFill(const Fill& f, float u, float v) {
  switch (f.method) {
    case FillMethod::None: return true;
    case FillMethod::Horizontal:
      return f.origin == FillOrigin::Right ? u >= 1 - f.amount : u < f.amount;
    case FillMethod::Vertical:
      return f.origin == FillOrigin::Top ? v >= 1 - f.amount : v < f.amount;
    case FillMethod::Radial360: {
      if (f.amount >= 1) return true;
      if (f.amount <= 0) return false;
      float dx = u - 0.5f, dy = v - 0.5f;
      // angle of the point, clockwise from the start direction
      float start = f.origin == FillOrigin::Bottom  ? -kPi / 2
                    : f.origin == FillOrigin::Right ? 0
                    : f.origin == FillOrigin::Top   ? kPi / 2
                                                    : kPi;
      float a = std::atan2(dy, dx);
      float rel = f.clockwise ? start - a : a - start;
      rel = std::fmod(rel, 2 * kPi);
      if (rel < 0) rel += 2 * kPi;
      return rel < f.amount * 2 * kPi;
    }
  }
  return true;
}

// A tilted pixel-art row (UiRect::SetPixelTilt): pictures are drawn upright and then moved by
// whole pixels to where the tilt puts them, so their pixels stay whole.
struct Tilt {
  bool on = false;
  Affine2 upright;   // canvas: the tilted frame to the same frame without the tilt
  Affine2 toTilted;  // surface pixels: upright drawing to tilted drawing
  // Where the tilt moves an upright surface point, in whole pixels.
  int ShiftX(Vec2 p) const { return int(std::lround(toTilted.Apply(p).x - p.x)); }
  int ShiftY(Vec2 p) const { return int(std::lround(toTilted.Apply(p).y - p.y)); }
};

inline Affine2 Shifted(Affine2 m, int dx, int dy) {
  m.tx += float(dx);
  m.ty += float(dy);
  return m;
}

struct WorldItem {
  const SpriteRenderer* sr;
  Affine2 m;
  int order;
};

inline void SortedChildren(const Node& n, std::vector<Node*>& out) {
  out.clear();
  bool sorted = true;
  int last = std::numeric_limits<int>::min();
  for (auto& c : n.Children()) {
    out.push_back(c.get());
    if (c->SortOrder() < last) sorted = false;
    last = c->SortOrder();
  }
  if (!sorted)
    std::stable_sort(out.begin(), out.end(),
                     [](Node* a, Node* b) { return a->SortOrder() < b->SortOrder(); });
}

}  // namespace qf::draw

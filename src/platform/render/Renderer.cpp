// The software renderer. Everything is drawn into the window's picture (one canvas or stage unit
// = one pixel) by inverse mapping: each covered pixel centre is taken back into the picture and
// sampled by nearest neighbour, so rotation, scale and mirroring stay pixel-exact.
//
// The plain renderer (ReferenceRenderer.cpp) shades every covered pixel on its own. This one
// gives the very same bytes with less work:
// - A picture whose box misses the clip is dropped before anything else is worked out.
// - A picture that is not turned takes every covered column of the surface to the same column
//   of the picture on every row, and every row to the same picture row: both are worked out once
//   per picture, with the plain renderer's own arithmetic, and the rows then only look pixels up.
// - When those columns step one by one (unscaled, mirrored or not), a row goes by the sheet's
//   pixel runs: clear runs are skipped, solid ones copied whole when untinted, and only the
//   blended ones are mixed pixel by pixel. A one-colour picture (a plain panel) fills its rows.
// - Turned pictures and leaning rows are shaded pixel by pixel, as the plain renderer does.
// - What a picture's drawing works out (its plan) is kept from frame to frame while the picture
//   stays the same, and only the tiles of the window whose pictures put other pixels there than
//   last frame are drawn again (Retained, below).
// - The walk through the tree asks a node only for the kinds of component it has (known once
//   per component class), walks children already in order as they are, with no list, and finds
//   the world's sprites and the canvases in one walk.
#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawParts.h"
#include "platform/render/PixelBlend.h"
#include "platform/render/PixelRuns.h"
#include "platform/render/ReferenceRenderer.h"
#include "platform/render/Resources.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiText.h"

namespace qf {

namespace {

using namespace draw;  // the parts both renderers share (DrawParts.h)

// The picture a quad samples: a cell of a sheet (with the sheet's pixel runs when it has them),
// or nothing for plain white.
struct Texture {
  const Image* img = nullptr;
  const PixelRuns* runs = nullptr;
  int sx = 0, sy = 0, sw = 0, sh = 0;
  uint64_t content = 0;  // a text's words and layout, hashed (a sheet is known by its address)
};

Texture CellOf(const Sprite& s) {
  return {s.Sheet(), s.Runs(), s.X(), s.Y(), s.Width(), s.Height()};
}

// The tint as whole factors of 256, as every pixel uses it.
struct Tint {
  int r, g, b, a;
  bool White() const { return r == 256 && g == 256 && b == 256 && a == 256; }
};

// Puts picture pixel s, tinted, over surface pixel d.
inline void Put(uint32_t& d, uint32_t s, const Tint& t) {
  int a = int(s >> 24) * t.a >> 8;
  if (a <= 0) return;
  int r = int(s & 0xff) * t.r >> 8, g = int((s >> 8) & 0xff) * t.g >> 8,
      b = int((s >> 16) & 0xff) * t.b >> 8;
  if (a >= 255) {
    d = Pack(r, g, b);
  } else {
    const uint32_t ia = uint32_t(255 - a), o = d;
    d = 0xff000000u | Div255(uint32_t(b * a) + ((o >> 16) & 0xff) * ia) << 16 |
        Div255(uint32_t(g * a) + ((o >> 8) & 0xff) * ia) << 8 |
        Div255(uint32_t(r * a) + (o & 0xff) * ia);
  }
}

// Puts one tinted colour over n surface pixels.
void PutSpan(uint32_t* d, int n, uint32_t s, const Tint& t) {
  int a = int(s >> 24) * t.a >> 8;
  if (a <= 0) return;
  int r = int(s & 0xff) * t.r >> 8, g = int((s >> 8) & 0xff) * t.g >> 8,
      b = int((s >> 16) & 0xff) * t.b >> 8;
  if (a >= 255) {
    std::fill(d, d + n, Pack(r, g, b));
    return;
  }
  BlendSpan(d, n, uint32_t(r * a), uint32_t(g * a), uint32_t(b * a), uint32_t(255 - a));
}

// Copies n picture pixels: most solid runs are a few pixels long, too short for a call.
inline void CopyPixels(uint32_t* d, const uint32_t* s, int n) {
  if (n > 16) {
    std::memcpy(d, s, size_t(n) * sizeof(uint32_t));
    return;
  }
  for (int i = 0; i < n; ++i) d[i] = s[i];
}

// Surface row pixels [d, d + n) from the picture row's pixels [p, p + n) in step (step 1), or
// from p backwards (step -1: a mirrored picture), by the row's runs. Untinted solid runs are
// copied, anything else is put by PutPixels; a tinted row is put in one stretch from its first
// pixel that is not clear to its last (PutPixels leaves the surface under clear pixels alone).
void PutRunsOfRow(uint32_t* d, const uint32_t* sheetRow, const PixelRuns& runs, int sheetY, int p,
                  int n, int step, const Tint& t) {
  const int lo = step > 0 ? p : p - n + 1, hi = lo + n;  // sheet columns [lo, hi)
  const PixelTint pt{uint32_t(t.r), uint32_t(t.g), uint32_t(t.b), uint32_t(t.a)};
  // Sheet columns [a, b) put over the surface, wherever the step takes them.
  auto put = [&](int a, int b) {
    if (step > 0) {
      PutPixels(d + (a - lo), sheetRow + a, b - a, 1, pt);
    } else {  // sheet column q lands at d[hi - 1 - q]
      PutPixels(d + (hi - b), sheetRow + (b - 1), b - a, -1, pt);
    }
  };
  const PixelRuns::Run* r = runs.From(sheetY, lo);
  const PixelRuns::Run* const end = runs.RowEnd(sheetY);
  if (!t.White()) {
    int a = -1, b = -1;
    for (; r != end && r->x0 < hi; ++r) {
      if (r->kind == PixelRuns::Kind::Clear) continue;
      if (a < 0) a = std::max(r->x0, lo);
      b = std::min(r->x1, hi);
    }
    if (a >= 0) put(a, b);
    return;
  }
  for (; r != end && r->x0 < hi; ++r) {
    if (r->kind == PixelRuns::Kind::Clear) continue;
    const int a = std::max(r->x0, lo), b = std::min(r->x1, hi);
    if (r->kind == PixelRuns::Kind::Blend) {
      put(a, b);
    } else if (step > 0) {
      CopyPixels(d + (a - lo), sheetRow + a, b - a);
    } else {
      uint32_t* out = d + (hi - 1 - a);
      for (int q = a; q < b; ++q) *out-- = sheetRow[q];
    }
  }
}

// One picture of the frame, as listed from the tree. The frame is first listed, then drawn: only
// the tiles of the surface whose pictures differ from the last frame's are drawn again.
struct Quad {
  Texture tex;
  Affine2 m;
  Vec2 mn, size;
  Color tint;
  Clip clip;
  Fill fill;
  bool stair = false;
  Tilt tilt;  // the leaning row's, for a stair
};

// The surface in tiles of 8 x 8 pixels: a tile is drawn again whole or kept whole.
constexpr int kTile = 8;

// Hashes a picture's words in order: a multiply and a shift a word. For a given hash so far,
// different words give different hashes.
inline uint64_t Mix(uint64_t h, uint64_t v) {
  h = (h ^ v) * 0x9e3779b97f4a7c15u;
  return h ^ (h >> 29);
}

inline uint64_t Bits(float a, float b) {
  uint32_t u, v;
  std::memcpy(&u, &a, sizeof u);
  std::memcpy(&v, &b, sizeof v);
  return uint64_t(u) << 32 | v;
}

inline uint64_t Ints(int a, int b) { return uint64_t(uint32_t(a)) << 32 | uint32_t(b); }

uint64_t Bits(const Affine2& m, uint64_t h) {
  return Mix(Mix(Mix(h, Bits(m.a, m.b)), Bits(m.c, m.d)), Bits(m.tx, m.ty));
}

uint64_t KeyOf(const Quad& q) {
  // Each word mixed in on its own, so a change of any one word always changes the hash; in two
  // chains side by side, so that the multiplies of one wait less for each other.
  uint64_t h = Mix(Mix(0x243f6a8885a308d3u, reinterpret_cast<uintptr_t>(q.tex.img)),
                   reinterpret_cast<uintptr_t>(q.tex.runs));
  uint64_t g = Mix(Mix(0x452821e638d01377u, Bits(q.mn.x, q.mn.y)), Bits(q.size.x, q.size.y));
  h = Mix(Mix(Mix(h, Ints(q.tex.sx, q.tex.sy)), Ints(q.tex.sw, q.tex.sh)), q.tex.content);
  g = Mix(Mix(g, Bits(q.tint.r, q.tint.g)), Bits(q.tint.b, q.tint.a));
  h = Bits(q.m, h);
  g = Mix(Mix(g, Ints(q.clip.x0, q.clip.y0)), Ints(q.clip.x1, q.clip.y1));
  g = Mix(g, Ints(int(q.fill.method) << 16 | int(q.fill.origin) << 1 | int(q.fill.clockwise), 0) |
                 Bits(0, q.fill.amount));
  if (q.stair) g = Bits(q.tilt.toTilted, Bits(q.tilt.upright, Mix(g, 1)));
  h = Mix(h, g);
  // finished with splitmix64's last steps, so that equal pictures in other places differ
  h ^= h >> 30;
  h *= 0xbf58476d1ce4e5b9u;
  h ^= h >> 27;
  h *= 0x94d049bb133111ebu;
  return h ^ (h >> 31);
}

struct QuadList {
  std::vector<Quad> quads;

  void Add(const Texture& tex, const Affine2& m, Vec2 mn, Vec2 size, Color tint, const Clip& clip,
           const Fill& fill, const Tilt* stair = nullptr) {
    Quad& q = quads.emplace_back();
    q.tex = tex;
    q.m = m;
    q.mn = mn;
    q.size = size;
    q.tint = tint;
    q.clip = clip;
    q.fill = fill;
    q.stair = stair != nullptr;
    if (stair) q.tilt = *stair;
  }
};

// The surface pixels a quad may touch: the box of its corners in the clip, two pixels more each
// way for the snap to whole pixels; a stair, or a box that is not finite, may touch any pixel of
// its clip.
Clip BoxOf(const Quad& q) {
  const Clip& clip = q.clip;
  Clip box = clip;
  if (q.stair) return box;
  const Affine2& m = q.m;
  const Vec2 mn = q.mn, size = q.size;
  const Vec2 a = m.Apply(mn), b = m.Apply({mn.x + size.x, mn.y}),
             c = m.Apply({mn.x, mn.y + size.y}), d = m.Apply(mn + size);
  const float x0 = std::min(std::min(a.x, b.x), std::min(c.x, d.x)),
              x1 = std::max(std::max(a.x, b.x), std::max(c.x, d.x)),
              y0 = std::min(std::min(a.y, b.y), std::min(c.y, d.y)),
              y1 = std::max(std::max(a.y, b.y), std::max(c.y, d.y));
  if (std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1)) {
    auto in = [](float v, int lo, int hi) { return std::clamp(v, float(lo), float(hi)); };
    box.x0 = std::max(clip.x0, int(std::floor(in(x0, clip.x0, clip.x1))) - 2);
    box.x1 = std::min(clip.x1, int(std::ceil(in(x1, clip.x0, clip.x1))) + 2);
    box.y0 = std::max(clip.y0, int(std::floor(in(y0, clip.y0, clip.y1))) - 2);
    box.y1 = std::min(clip.y1, int(std::ceil(in(y1, clip.y0, clip.y1))) + 2);
  }
  return box;
}

// What every way of drawing a quad works out first: its matrix (snapped to whole pixels when it
// is not turned) and the inverse, the box of its corners on the surface and its tint in whole
// factors. False when it draws nothing at all.
struct SetUp {
  Affine2 m, inv;
  float iw = 0, ih = 0;                      // one over the local size
  float fx0 = 0, fx1 = 0, fy0 = 0, fy1 = 0;  // the box of its corners, surface pixels
  Tint t{};
};

bool SetUpQuad(const Quad& q, SetUp& s) {
  const Vec2 mn = q.mn, size = q.size;
  if (q.tint.a <= 0.002f || size.x == 0 || size.y == 0 || q.tex.sw <= 0 || q.tex.sh <= 0)
    return false;
  if (q.fill.method != FillMethod::None && q.fill.amount <= 0) return false;
  Affine2 m = q.m;
  // Pixel-exact placement: with no rotation, snap the picture's corner to a whole pixel.
  Vec2 corner = m.Apply(mn);
  if (m.b == 0 && m.c == 0) {
    Vec2 far = m.Apply(mn + size);
    float x0 = std::min(corner.x, far.x), y0 = std::min(corner.y, far.y);
    m.tx += std::round(x0) - x0;
    m.ty += std::round(y0) - y0;
  }
  Vec2 c[4] = {m.Apply(mn), m.Apply({mn.x + size.x, mn.y}), m.Apply({mn.x, mn.y + size.y}),
               m.Apply(mn + size)};
  float fx0 = c[0].x, fx1 = c[0].x, fy0 = c[0].y, fy1 = c[0].y;
  for (auto& p : c) {
    fx0 = std::min(fx0, p.x);
    fx1 = std::max(fx1, p.x);
    fy0 = std::min(fy0, p.y);
    fy1 = std::max(fy1, p.y);
  }
  if (!std::isfinite(fx0) || !std::isfinite(fx1) || !std::isfinite(fy0) || !std::isfinite(fy1))
    return false;
  // Nothing of it on the surface: nothing more to work out.
  const Clip& clip = q.clip;
  if (!q.stair && (fx1 <= float(clip.x0) || fx0 >= float(clip.x1) || fy1 <= float(clip.y0) ||
                   fy0 >= float(clip.y1)))
    return false;
  Affine2 inv = m.Inverse();
  if (inv.a == 0 && inv.b == 0 && inv.c == 0 && inv.d == 0) return false;
  const Color tint = q.tint;
  s.m = m;
  s.inv = inv;
  s.iw = 1.0f / size.x;
  s.ih = 1.0f / size.y;
  s.fx0 = fx0;
  s.fx1 = fx1;
  s.fy0 = fy0;
  s.fy1 = fy1;
  s.t = {int(std::clamp(tint.r, 0.f, 1.f) * 256), int(std::clamp(tint.g, 0.f, 1.f) * 256),
         int(std::clamp(tint.b, 0.f, 1.f) * 256), int(std::clamp(tint.a, 0.f, 1.f) * 256)};
  return true;
}

// Clamped to the surface as floats, so huge pictures convert to int safely.
inline float ClampTo(float v, int lo, int hi) { return std::clamp(v, float(lo), float(hi)); }

// The pixels of a row inside [0, 1) of one coordinate that moves by d per pixel from a.
void SpanInside(float a, float d, int n, int& lo, int& hi) {
  if (std::fabs(d) < 1e-9f) {
    if (a < 0 || a >= 1) hi = lo - 1;
    return;
  }
  float i0 = (0 - a) / d, i1 = (1 - a) / d;
  if (i0 > i1) std::swap(i0, i1);
  // clamped as floats first: a nearly flat picture gives huge values
  i0 = std::clamp(i0, -2.0f, float(n) + 2);
  i1 = std::clamp(i1, -2.0f, float(n) + 2);
  lo = std::max(lo, int(std::floor(i0)) - 1);
  hi = std::min(hi, std::min(n - 1, int(std::ceil(i1)) + 1));
}

// A turned picture, or a leaning row's own picture, shaded pixel by pixel as the plain renderer
// shades it. With a tilt, s.m draws the picture upright and each pixel column is lifted by the
// tilt at that column, as a stair of whole columns: strokes stay whole and no pixel is lost or
// doubled. Only the pixels inside the parts to paint (rectangles within the clip, apart from
// each other) are written; every sum is still worked out from the clip, as the plain renderer
// works it out, so each pixel gets the same bytes whatever parts of the picture are drawn.
void ShadePixels(Image& dst, const Quad& q, const SetUp& s, const Clip* paints, int nPaints) {
  const Texture& tex = q.tex;
  const Image* img = tex.img;
  const Vec2 mn = q.mn, size = q.size;
  const Clip& clip = q.clip;
  const Fill& fill = q.fill;
  const Affine2& inv = s.inv;
  const float iw = s.iw, ih = s.ih;
  // Shades surface pixel (x, y) from the picture's point l (local units).
  auto shade = [&](uint32_t* row, int x, Vec2 l) {
    float u = (l.x - mn.x) * iw, v = (l.y - mn.y) * ih;  // 0..1, v up
    if (u < 0 || v < 0 || u >= 1 || v >= 1) return;
    if (fill.method != FillMethod::None && !KeepFill(fill, u, v)) return;
    uint32_t p = 0xffffffffu;
    if (img) {
      int tx = std::min(tex.sw - 1, int(u * float(tex.sw)));
      int ty = std::min(tex.sh - 1, int((1 - v) * float(tex.sh)));
      p = img->pixels[size_t(tex.sy + ty) * size_t(img->width) + size_t(tex.sx + tx)];
    }
    Put(row[x], p, s.t);
  };
  if (q.stair) {
    const Tilt* stair = &q.tilt;
    const Vec2 mid = s.m.Apply(mn + size * 0.5f);
    const int xs = stair->ShiftX(mid);
    const int ux0 = int(std::floor(ClampTo(s.fx0, clip.x0 - xs, clip.x1 - xs)));
    const int ux1 = int(std::ceil(ClampTo(s.fx1, clip.x0 - xs, clip.x1 - xs)));
    const float lo = float(clip.y0) - 4096, hi = float(clip.y1) + 4096;
    const int uy0 = int(std::floor(ClampTo(s.fy0, int(lo), int(hi))));
    const int uy1 = int(std::ceil(ClampTo(s.fy1, int(lo), int(hi))));
    for (const Clip* paint = paints; paint != paints + nPaints; ++paint)
      for (int ux = ux0; ux < ux1; ++ux) {
        const int x = ux + xs;
        if (x < clip.x0 || x >= clip.x1 || x < paint->x0 || x >= paint->x1) continue;
        const int ys = stair->ShiftY({float(ux) + 0.5f, mid.y});
        const int ya = std::max(std::max(clip.y0, paint->y0), uy0 + ys),
                  yb = std::min(std::min(clip.y1, paint->y1), uy1 + ys);
        for (int y = ya; y < yb; ++y)
          shade(&dst.pixels[size_t(y) * size_t(dst.width)], x,
                inv.Apply({float(ux) + 0.5f, float(y - ys) + 0.5f}));
      }
    return;
  }
  int x0 = int(std::floor(ClampTo(s.fx0, clip.x0, clip.x1))),
      x1 = int(std::ceil(ClampTo(s.fx1, clip.x0, clip.x1)));
  int y0 = int(std::floor(ClampTo(s.fy0, clip.y0, clip.y1))),
      y1 = int(std::ceil(ClampTo(s.fy1, clip.y0, clip.y1)));
  if (x0 >= x1 || y0 >= y1) return;
  const float du = inv.a * iw, dv = inv.b * ih;
  for (const Clip* paint = paints; paint != paints + nPaints; ++paint)
    for (int y = std::max(y0, paint->y0), ye = std::min(y1, paint->y1); y < ye; ++y) {
      Vec2 l0 = inv.Apply({float(x0) + 0.5f, float(y) + 0.5f});
      int lo = 0, hi = x1 - x0 - 1;
      SpanInside((l0.x - mn.x) * iw, du, x1 - x0, lo, hi);
      SpanInside((l0.y - mn.y) * ih, dv, x1 - x0, lo, hi);
      if (lo > hi) continue;
      Vec2 l = inv.Apply({float(x0 + lo) + 0.5f, float(y) + 0.5f});
      uint32_t* row = &dst.pixels[size_t(y) * size_t(dst.width)];
      // every step taken from the row's start, as the plain renderer takes it
      for (int x = x0 + lo; x <= x0 + hi; ++x, l.x += inv.a, l.y += inv.b)
        if (x >= paint->x0 && x < paint->x1) shade(row, x, l);
    }
}

// How a quad's pixels come out. A picture that is not turned takes every covered column of the
// surface to the same column of the picture on every row, and every row to the same picture
// row: both are worked out once, with the plain renderer's own arithmetic, and painting then
// only looks pixels up. A plan depends on nothing but its quad, so it is kept from frame to frame
// while its quad stays the same.
struct Plan {
  enum class Way : uint8_t {
    Nothing,  // it draws no pixel
    Upright,  // by its columns and rows
    Pixels,   // turned, or a leaning row's own picture: ShadePixels
  };
  Way way = Way::Nothing;
  SetUp setUp;  // Pixels: what the shading starts from
  Tint t{};
  int x0 = 0, y0 = 0, y1 = 0;  // Upright: columns from x0, rows [y0, y1)
  int first = 0, last = -1;    // the columns it may draw: x0 + [first, last]
  // How the drawn columns step through the picture: +1 or -1 each (unscaled), 0 throughout (one
  // picture column, or one colour), or otherwise (2).
  int step = 2;
  bool radial = false;
  std::vector<int> texel;  // the picture column of column x0 + i; -1: not drawn
  std::vector<float> u;    // radial: where column x0 + i falls across the picture, 0..1
  std::vector<int> row;    // the picture row of row y0 + j; -1: not drawn
  std::vector<float> v;    // radial: where row y0 + j falls up the picture, 0..1
  // A picture scaled up repeats each of its columns: such a row is drawn as stretches of one
  // colour each, when they are long enough to be worth it.
  struct Stretch {
    int i, n, texel;
  };
  std::vector<Stretch> stretches;
  bool stretched = false;
  // For the tiles: the surface pixels it may touch, and what decides them there (KeyInTile).
  Clip box{};
  // Upright and not radial: what it puts over a tile is known from the picture columns and rows
  // it draws there, with the picture and the tint, so that a picture that moves or grows by less
  // than a pixel leaves alone the tiles whose pixels it did not change. Otherwise any change of
  // the quad (its key) changes every tile it may touch.
  bool exact = false;
  uint64_t key = 0;  // not exact: everything that decides its pixels, hashed (KeyOf)
  int tileX0 = 0, tileY0 = 0;
  // Per tile column of the box, its picture columns hashed with the picture and the tint; per
  // tile row, its picture rows hashed. 0: it draws nothing there.
  std::vector<uint64_t> columnKeys, rowKeys;
};

// The picture columns (or rows) of a tile's kTile columns (rows) from `from`, as at(i) gives
// them (-1: not drawn), hashed after h, two a word; 0 when none of them is drawn.
template <class At>
uint64_t KeyOfTileSpan(uint64_t h, int from, At at) {
  bool any = false;
  for (int i = from; i < from + kTile; i += 2) {
    const int k0 = at(i), k1 = at(i + 1);
    any |= (k0 & k1) != -1;  // both -1 only when neither is drawn
    h = Mix(h, Ints(k0, k1));
  }
  return any ? h | 1 : 0;
}

void PlanQuad(const Quad& q, Plan& p) {
  p.way = Plan::Way::Nothing;
  p.exact = false;
  SetUp s;
  if (!SetUpQuad(q, s)) return;
  const Affine2& m = s.m;
  const Affine2& inv = s.inv;
  if (q.stair || m.b != 0 || m.c != 0 || inv.b != 0 || inv.c != 0) {
    p.way = Plan::Way::Pixels;
    p.setUp = s;
    p.box = BoxOf(q);
    p.key = KeyOf(q);
    return;
  }
  const Clip& clip = q.clip;
  const Fill& fill = q.fill;
  const Vec2 mn = q.mn;
  const float iw = s.iw, ih = s.ih;
  const int sw = q.tex.sw, sh = q.tex.sh;
  const int x0 = int(std::floor(ClampTo(s.fx0, clip.x0, clip.x1))),
            x1 = int(std::ceil(ClampTo(s.fx1, clip.x0, clip.x1)));
  const int y0 = int(std::floor(ClampTo(s.fy0, clip.y0, clip.y1))),
            y1 = int(std::ceil(ClampTo(s.fy1, clip.y0, clip.y1)));
  if (x0 >= x1 || y0 >= y1) return;
  // With inv.b and inv.c zero, a column's place across the picture does not depend on the row,
  // nor a row's on the column. The columns are worked out once, as each row would work them out:
  // from the same starting point, stepping by the same amount.
  const float du = inv.a * iw;
  const int n = x1 - x0;
  int lo = 0, hi = n - 1;
  SpanInside((inv.Apply({float(x0) + 0.5f, float(y0) + 0.5f}).x - mn.x) * iw, du, n, lo, hi);
  if (lo > hi) return;
  p.radial = fill.method == FillMethod::Radial360;
  p.texel.assign(size_t(n), -1);
  if (p.radial) p.u.assign(size_t(n), 0);
  int first = -1, last = -1;
  {
    float lx = inv.Apply({float(x0 + lo) + 0.5f, float(y0) + 0.5f}).x;
    for (int i = lo; i <= hi; ++i, lx += inv.a) {
      const float u = (lx - mn.x) * iw;
      if (p.radial) p.u[size_t(i)] = u;
      if (!(u < 0 || u >= 1) &&
          (fill.method != FillMethod::Horizontal || KeepFill(fill, u, 0.5f))) {
        p.texel[size_t(i)] = std::min(sw - 1, int(u * float(sw)));
        if (first < 0) first = i;
        last = i;
      }
    }
  }
  if (first < 0) return;
  // the row check of each row, then its place up the picture
  p.row.assign(size_t(y1 - y0), -1);
  if (p.radial) p.v.assign(size_t(y1 - y0), 0);
  int rowFirst = -1, rowLast = -1;
  for (int y = y0; y < y1; ++y) {
    // with inv.b zero, a row's place up the picture is the same from any column
    const float v = (inv.Apply({float(x0 + lo) + 0.5f, float(y) + 0.5f}).y - mn.y) * ih;
    if (v < 0 || v >= 1) continue;
    if (fill.method == FillMethod::Vertical && !KeepFill(fill, 0.5f, v)) continue;
    p.row[size_t(y - y0)] = std::min(sh - 1, int((1 - v) * float(sh)));
    if (p.radial) p.v[size_t(y - y0)] = v;
    if (rowFirst < 0) rowFirst = y;
    rowLast = y;
  }
  if (rowFirst < 0) return;
  const int* texel = p.texel.data();
  p.step = 2;
  {
    const int d = last > first ? texel[first + 1] - texel[first] : 1;
    if (d >= -1 && d <= 1) {
      p.step = d;
      for (int i = first; i <= last; ++i)
        if (texel[i] != texel[first] + (i - first) * d) {
          p.step = 2;
          break;
        }
    }
  }
  p.stretches.clear();
  p.stretched = false;
  if (p.step == 2) {
    for (int i = first; i <= last;) {
      int j = i + 1;
      while (j <= last && texel[j] == texel[i]) ++j;
      if (texel[i] >= 0) p.stretches.push_back({i, j - i, texel[i]});
      i = j;
    }
    p.stretched = p.stretches.size() * 2 <= size_t(last - first + 1);
  }
  p.way = Plan::Way::Upright;
  p.t = s.t;
  p.x0 = x0;
  p.y0 = y0;
  p.y1 = y1;
  p.first = first;
  p.last = last;
  p.box = {x0 + first, rowFirst, x0 + last + 1, rowLast + 1};
  p.exact = !p.radial;
  if (!p.exact) {
    p.key = KeyOf(q);
    return;
  }
  // what decides a pixel's bytes besides its picture column and row
  const Texture& tex = q.tex;
  const uint64_t base = Mix(Mix(Mix(Mix(0x13198a2e03707344u, reinterpret_cast<uintptr_t>(tex.img)),
                                    Ints(tex.sx, tex.sy)),
                                tex.content),
                            Mix(Ints(s.t.r, s.t.g), Ints(s.t.b, s.t.a)));
  p.tileX0 = p.box.x0 / kTile;
  p.tileY0 = p.box.y0 / kTile;
  const int tileX1 = (p.box.x1 - 1) / kTile, tileY1 = (p.box.y1 - 1) / kTile;
  p.columnKeys.resize(size_t(tileX1 - p.tileX0 + 1));
  for (int c = p.tileX0; c <= tileX1; ++c)
    p.columnKeys[size_t(c - p.tileX0)] = KeyOfTileSpan(base, c * kTile, [&](int x) {
      return x >= x0 + first && x <= x0 + last ? texel[x - x0] : -1;
    });
  p.rowKeys.resize(size_t(tileY1 - p.tileY0 + 1));
  for (int r = p.tileY0; r <= tileY1; ++r)
    p.rowKeys[size_t(r - p.tileY0)] = KeyOfTileSpan(0x6a09e667f3bcc909u, r * kTile, [&](int y) {
      return y >= y0 && y < y1 ? p.row[size_t(y - y0)] : -1;
    });
}

// Paints the quad's pixels inside the parts to paint (rectangles apart from each other) by its
// plan.
void PaintQuad(Image& dst, const Quad& q, const Plan& p, const Clip* paints, int nPaints) {
  if (p.way == Plan::Way::Nothing) return;
  if (p.way == Plan::Way::Pixels) {
    ShadePixels(dst, q, p.setUp, paints, nPaints);
    return;
  }
  const Texture& tex = q.tex;
  const Image* img = tex.img;
  const int sx = tex.sx, sy = tex.sy;
  const Tint& t = p.t;
  const int* texel = p.texel.data();
  const int step = p.step, x0 = p.x0;
  // alpha and solid runs give the bytes pixel by pixel mixing gives, only faster
  const bool runsFit = tex.runs && img && tex.runs->Covers(sx, sy, tex.sw, tex.sh);
  for (const Clip* paint = paints; paint != paints + nPaints; ++paint) {
    // Only the columns and rows inside the part to paint (the sums are the whole clip's).
    const int first = std::max(p.first, paint->x0 - x0);
    const int last = std::min(p.last, paint->x1 - 1 - x0);
    if (first > last) continue;
    for (int y = std::max(p.y0, paint->y0), ye = std::min(p.y1, paint->y1); y < ye; ++y) {
      const int ty = p.row[size_t(y - p.y0)];
      if (ty < 0) continue;
      uint32_t* row = &dst.pixels[size_t(y) * size_t(dst.width)] + x0;
      const uint32_t* src =
          img ? &img->pixels[size_t(sy + ty) * size_t(img->width) + size_t(sx)] : nullptr;
      if (p.radial) {
        const float v = p.v[size_t(y - p.y0)];
        for (int i = first; i <= last; ++i)
          if (texel[i] >= 0 && KeepFill(q.fill, p.u[size_t(i)], v))
            Put(row[i], src ? src[texel[i]] : 0xffffffffu, t);
        continue;
      }
      if (step != 2 && (step == 0 || !src)) {
        PutSpan(row + first, last - first + 1, src ? src[texel[first]] : 0xffffffffu, t);
      } else if (step != 2 && runsFit) {
        PutRunsOfRow(row + first, &img->pixels[size_t(sy + ty) * size_t(img->width)], *tex.runs,
                     sy + ty, sx + texel[first], last - first + 1, step, t);
      } else if (p.stretched) {
        for (const Plan::Stretch& st : p.stretches) {
          const int a = std::max(st.i, first), b = std::min(st.i + st.n, last + 1);
          if (a < b) PutSpan(row + a, b - a, src[st.texel], t);
        }
      } else {
        for (int i = first; i <= last; ++i)
          if (texel[i] >= 0) Put(row[i], src ? src[texel[i]] : 0xffffffffu, t);
      }
    }
  }
}

// Whether two quads are the same in every word (floats by their bits); the parts compared whole
// have no padding between their words.
static_assert(sizeof(Texture) == 2 * sizeof(void*) + 4 * sizeof(int) + sizeof(uint64_t));
static_assert(sizeof(Affine2) == 6 * sizeof(float) && sizeof(Vec2) == 2 * sizeof(float));
static_assert(sizeof(Color) == 4 * sizeof(float) && sizeof(Clip) == 4 * sizeof(int));
bool SameQuad(const Quad& a, const Quad& b) {
  auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  // the matrix first: what moves or is animated differs there most often
  return same(a.m, b.m) && same(a.tex, b.tex) && same(a.mn, b.mn) && same(a.size, b.size) &&
         same(a.tint, b.tint) && same(a.clip, b.clip) && a.fill.method == b.fill.method &&
         a.fill.origin == b.fill.origin && a.fill.clockwise == b.fill.clockwise &&
         same(a.fill.amount, b.fill.amount) && a.stair == b.stair &&
         (!a.stair ||
          (same(a.tilt.upright, b.tilt.upright) && same(a.tilt.toTilted, b.tilt.toTilted)));
}

// What is known of the frame last drawn, so that a frame draws again only the tiles that changed.
// The frame's quads are paired in order with the last frame's: the same quad, or the picture
// that took its place. A tile is drawn again where a pair puts other pixels (by their plans'
// keys there), or a quad without a pair puts any. Elsewhere the quads over the tile, in order,
// put what they put last frame, so it has the last frame's pixels: a quad gives a pixel the same
// bytes whatever part of it is asked to paint. The frame is drawn straight into the window's
// picture, which holds the last frame until the next: whoever else writes into it makes the
// renderer forget its last frame (the plain renderer does).
struct Retained {
  const uint32_t* window = nullptr;  // the window's pixels the last frame went into
  int tilesW = 0, tilesH = 0;
  std::vector<uint8_t> changed;   // the tiles drawn again this frame
  std::vector<Clip> rects, mine;  // the parts drawn again, and those under one picture
  Clip drawn{};                   // the box of this frame's parts drawn again
  uint64_t scene = 0;             // the size, the strip, the sky and sheets it was drawn with
  bool valid = false;
  // The last frame's quads and their plans, by their drawing order.
  std::vector<Quad> lastQuads;
  std::vector<Plan> plans, lastPlans;
};

// What a quad's plan puts over tile (c, r), hashed; 0: nothing.
uint64_t KeyInTile(const Plan& p, int c, int r) {
  if (p.way == Plan::Way::Nothing || p.box.x0 >= p.box.x1 || p.box.y0 >= p.box.y1) return 0;
  if (p.exact) {
    const int i = c - p.tileX0, j = r - p.tileY0;
    if (i < 0 || j < 0 || size_t(i) >= p.columnKeys.size() || size_t(j) >= p.rowKeys.size())
      return 0;
    const uint64_t ck = p.columnKeys[size_t(i)], rk = p.rowKeys[size_t(j)];
    return ck && rk ? Mix(ck, rk) | 1 : 0;
  }
  const bool in = c >= p.box.x0 / kTile && c <= (p.box.x1 - 1) / kTile && r >= p.box.y0 / kTile &&
                  r <= (p.box.y1 - 1) / kTile;
  return in ? p.key | 1 : 0;
}

// The tiles a quad's plan may touch: [c0, c1] x [r0, r1]; false when none.
bool TilesOf(const Plan& p, int& c0, int& r0, int& c1, int& r1) {
  if (p.way == Plan::Way::Nothing || p.box.x0 >= p.box.x1 || p.box.y0 >= p.box.y1) return false;
  c0 = p.box.x0 / kTile;
  r0 = p.box.y0 / kTile;
  c1 = (p.box.x1 - 1) / kTile;
  r1 = (p.box.y1 - 1) / kTile;
  return true;
}

// Marks the tiles where plans a and b (either may be missing) put different pixels.
void MarkDifferences(Retained& kept, const Plan* a, const Plan* b) {
  int ac0 = 0, ar0 = 0, ac1 = -1, ar1 = -1, bc0 = 0, br0 = 0, bc1 = -1, br1 = -1;
  const bool hasA = a && TilesOf(*a, ac0, ar0, ac1, ar1);
  const bool hasB = b && TilesOf(*b, bc0, br0, bc1, br1);
  if (!hasA && !hasB) return;
  const int c0 = std::max(0, std::min(hasA ? ac0 : bc0, hasB ? bc0 : ac0));
  const int r0 = std::max(0, std::min(hasA ? ar0 : br0, hasB ? br0 : ar0));
  const int c1 = std::min(kept.tilesW - 1, std::max(hasA ? ac1 : bc1, hasB ? bc1 : ac1));
  const int r1 = std::min(kept.tilesH - 1, std::max(hasA ? ar1 : br1, hasB ? br1 : ar1));
  for (int r = r0; r <= r1; ++r) {
    uint8_t* row = &kept.changed[size_t(r) * size_t(kept.tilesW)];
    for (int c = c0; c <= c1; ++c)
      if (!row[c] && (hasA ? KeyInTile(*a, c, r) : 0) != (hasB ? KeyInTile(*b, c, r) : 0))
        row[c] = 1;
  }
}

// Each quad's plan: the last frame's when the same quad was drawn then, else worked out; and
// the tiles to draw again. The quads mostly come in the last frame's order, so the last frame's
// are followed along, a few ahead where some are gone; a quad found nowhere near is planned anew
// and paired with the last frame's quad in its place.
void PlanFrame(Retained& kept, const std::vector<Quad>& quads) {
  const std::vector<Quad>& last = kept.lastQuads;
  kept.lastPlans.resize(std::max(kept.lastPlans.size(), last.size()));
  kept.plans.resize(std::max(kept.plans.size(), quads.size()));
  constexpr size_t kAhead = 4;
  size_t next = 0;  // the last frame's quad after the one paired last
  for (size_t i = 0; i < quads.size(); ++i) {
    const Quad& q = quads[i];
    size_t j = next;
    const size_t end = std::min(last.size(), next + kAhead);
    while (j < end && !SameQuad(last[j], q)) ++j;
    if (j < end) {
      for (size_t k = next; k < j; ++k) MarkDifferences(kept, &kept.lastPlans[k], nullptr);
      std::swap(kept.plans[i], kept.lastPlans[j]);
      next = j + 1;
      continue;
    }
    PlanQuad(q, kept.plans[i]);
    // A quad new to the list, when the last frame's quad in its place comes a little later: then
    // that one is left for its own.
    bool added = next >= last.size();
    for (size_t k = i + 1; !added && k < std::min(quads.size(), i + 1 + kAhead); ++k)
      added = SameQuad(quads[k], last[next]);
    if (added) {
      MarkDifferences(kept, nullptr, &kept.plans[i]);
    } else {
      MarkDifferences(kept, &kept.lastPlans[next], &kept.plans[i]);
      ++next;
    }
  }
  for (size_t k = next; k < last.size(); ++k) MarkDifferences(kept, &kept.lastPlans[k], nullptr);
}

void DrawFrame(Retained& kept, Image& window, int gameH, uint32_t sky, QuadList& list) {
  const int w = window.width, h = window.height;
  const int tw = (w + kTile - 1) / kTile, th = (h + kTile - 1) / kTile;
  const uint64_t scene =
      Mix(Mix(Mix(Ints(w, h), uint32_t(gameH)), sky), Resources::SheetGeneration());
  kept.tilesW = tw;
  kept.tilesH = th;
  std::vector<uint8_t>& changed = kept.changed;
  if (!kept.valid || kept.scene != scene || kept.window != window.pixels.data() ||
      changed.size() != size_t(tw) * size_t(th)) {
    kept.lastQuads.clear();  // a new sheet may sit where an old one was
    changed.assign(size_t(tw) * size_t(th), 1);
  } else {
    changed.assign(size_t(tw) * size_t(th), 0);
  }
  const std::vector<Quad>& quads = list.quads;
  PlanFrame(kept, quads);
  // The runs of changed tiles, row of tiles by row, each run grown downwards while the next
  // row of tiles has the same run; their background first, then every picture over them.
  std::vector<Clip>& rects = kept.rects;
  rects.clear();
  for (int ty = 0; ty < th; ++ty) {
    const int y0 = ty * kTile, y1 = std::min(h, y0 + kTile);
    const size_t rowStart = rects.size();
    const uint8_t* row = &changed[size_t(ty) * size_t(tw)];
    for (int tx = 0; tx < tw;) {
      if (!row[tx]) {
        ++tx;
        continue;
      }
      int te = tx + 1;
      while (te < tw && row[te]) ++te;
      const int x0 = tx * kTile, x1 = std::min(w, te * kTile);
      bool grown = false;
      for (size_t k = 0; k < rowStart; ++k)
        if (rects[k].x0 == x0 && rects[k].x1 == x1 && rects[k].y1 == y0) {
          rects[k].y1 = y1;
          grown = true;
          break;
        }
      if (!grown) rects.push_back({x0, y0, x1, y1});
      tx = te;
    }
  }
  for (const Clip& r : rects)
    for (int y = r.y0; y < r.y1; ++y)  // an empty strip is black
      std::fill_n(window.pixels.begin() + ptrdiff_t(size_t(y) * size_t(w) + size_t(r.x0)),
                  r.x1 - r.x0, y < gameH ? sky : 0xff000000u);
  // A quad over no changed tile has nothing to paint.
  auto overChanged = [&](const Clip& b) {
    const int cx0 = b.x0 / kTile, cx1 = (b.x1 - 1) / kTile;
    for (int ty = b.y0 / kTile, te = (b.y1 - 1) / kTile; ty <= te; ++ty) {
      const uint8_t* row = &changed[size_t(ty) * size_t(tw)];
      for (int tx = cx0; tx <= cx1; ++tx)
        if (row[tx]) return true;
    }
    return false;
  };
  std::vector<Clip>& mine = kept.mine;
  for (size_t i = 0; i < quads.size(); ++i) {
    const Plan& p = kept.plans[i];
    const Clip& b = p.box;
    if (p.way == Plan::Way::Nothing || b.x0 >= b.x1 || b.y0 >= b.y1 || !overChanged(b)) continue;
    mine.clear();
    for (const Clip& r : rects) {
      if (r.y0 >= b.y1) break;  // the parts come by their first row
      if (b.x1 > r.x0 && b.x0 < r.x1 && b.y0 < r.y1) mine.push_back(r);
    }
    if (!mine.empty()) PaintQuad(window, quads[i], p, mine.data(), int(mine.size()));
  }
  kept.drawn = {w, h, 0, 0};
  for (const Clip& r : rects)
    kept.drawn = {std::min(kept.drawn.x0, r.x0), std::min(kept.drawn.y0, r.y0),
                  std::max(kept.drawn.x1, r.x1), std::max(kept.drawn.y1, r.y1)};
  kept.scene = scene;
  kept.window = window.pixels.data();
  kept.valid = true;
  // this frame's quads and plans are the next frame's last ones
  kept.lastQuads.swap(list.quads);
  kept.plans.swap(kept.lastPlans);
}

// What the renderer looks for among a node's components, known once per component class: a
// node is asked only for the kinds it has, since a lookup that finds nothing compares class
// names all the way down.
enum Kind : unsigned {
  kSpriteRenderer = 1,
  kCanvas = 2,
  kRect = 4,
  kImage = 8,
  kText = 16,
  kScroll = 32,
  kButton = 64,
};

unsigned KindsOf(const Component& c) {
  struct Slot {
    const std::type_info* type = nullptr;
    unsigned kinds = 0;
  };
  static Slot slots[128];  // drawing runs on the main thread only
  const std::type_info* type = &typeid(c);
  Slot& s = slots[(reinterpret_cast<uintptr_t>(type) >> 4) & 127];
  if (s.type != type) {
    unsigned k = 0;
    if (dynamic_cast<const SpriteRenderer*>(&c)) k |= kSpriteRenderer;
    if (dynamic_cast<const Canvas*>(&c)) k |= kCanvas;
    if (dynamic_cast<const UiRect*>(&c)) k |= kRect;
    if (dynamic_cast<const UiImage*>(&c)) k |= kImage;
    if (dynamic_cast<const UiText*>(&c)) k |= kText;
    if (dynamic_cast<const UiScrollView*>(&c)) k |= kScroll;
    if (dynamic_cast<const UiButton*>(&c)) k |= kButton;
    s = {type, k};
  }
  return s.kinds;
}

unsigned KindsOn(const Node& n) {
  unsigned k = 0;
  for (auto& c : n.Components()) k |= KindsOf(*c);
  return k;
}

// Calls f on each child in drawing order: the children as they are when they already are in
// order (most are), else a sorted copy of the list.
bool ChildrenInOrder(const Node& n) {
  int last = std::numeric_limits<int>::min();
  for (auto& c : n.Children()) {
    if (c->SortOrder() < last) return false;
    last = c->SortOrder();
  }
  return true;
}

template <class F>
void ForEachChildInOrder(const Node& n, F&& f) {
  if (ChildrenInOrder(n)) {
    for (auto& c : n.Children()) f(*c);
    return;
  }
  std::vector<Node*> kids;
  SortedChildren(n, kids);
  for (Node* k : kids) f(*k);
}

// The canvases to draw, in their drawing order: by sort order, then as found in the tree.
void CollectCanvases(const Node& n, std::vector<Canvas*>& out) {
  if (!n.ActiveSelf() || n.IsDestroyed()) return;
  if (KindsOn(n) & kCanvas) {
    if (Canvas* c = n.GetComponent<Canvas>(); c && c->Enabled()) {
      out.push_back(c);
      return;
    }
  }
  for (auto& ch : n.Children()) CollectCanvases(*ch, out);
}

// The world's sprites (outside every canvas) with their matrices, in the order found, children
// by their sort order; with `canvases`, the canvases too, found in the tree's own order, in the
// same walk wherever the two orders are one.
void CollectWorldAndCanvases(const Node& n, const Affine2& parent, std::vector<WorldItem>& items,
                             std::vector<Canvas*>* canvases) {
  if (!n.ActiveSelf() || n.IsDestroyed()) return;
  const unsigned kinds = KindsOn(n);
  if (kinds & kCanvas) {
    if (Canvas* c = n.GetComponent<Canvas>()) {  // drawn in the canvas pass
      if (canvases) {
        if (c->Enabled()) {
          canvases->push_back(c);
        } else {  // a canvas switched off may still hold canvases that draw
          for (auto& ch : n.Children()) CollectCanvases(*ch, *canvases);
        }
      }
      return;
    }
  }
  Affine2 m = parent * n.LocalMatrix();
  if (kinds & kSpriteRenderer) {
    for (auto& c : n.Components()) {
      if (!(KindsOf(*c) & kSpriteRenderer)) continue;
      auto* sr = static_cast<const SpriteRenderer*>(c.get());
      if (sr->Enabled() && sr->GetSprite()) items.push_back({sr, m, sr->SortOrder()});
    }
  }
  if (ChildrenInOrder(n)) {
    for (auto& c : n.Children()) CollectWorldAndCanvases(*c, m, items, canvases);
    return;
  }
  // The world's children go by their sort order, but the canvases they hold by the tree's: each
  // child's canvases are put back in its place in the list.
  std::vector<std::pair<Node*, size_t>> kids;  // a child and its place in the list
  kids.reserve(n.Children().size());
  for (auto& c : n.Children()) kids.emplace_back(c.get(), kids.size());
  std::stable_sort(kids.begin(), kids.end(), [](const auto& a, const auto& b) {
    return a.first->SortOrder() < b.first->SortOrder();
  });
  std::vector<std::pair<size_t, Canvas*>> found;
  std::vector<Canvas*> held;
  for (const auto& [k, place] : kids) {
    held.clear();
    CollectWorldAndCanvases(*k, m, items, canvases ? &held : nullptr);
    for (Canvas* c : held) found.emplace_back(place, c);
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& f : found) canvases->push_back(f.second);
}

struct CanvasPass {
  QuadList& dst;
  Affine2 toSurface;  // canvas units (y up) -> surface pixels (y down)
  int sprites = 0, texts = 0;

  void DrawNode(const Node& n, const Affine2& parent, Clip clip, Tilt tilt = {}) {
    if (!n.ActiveSelf() || n.IsDestroyed()) return;
    Affine2 m = parent * n.LocalMatrix();
    const unsigned kinds = KindsOn(n);
    const UiRect* rect = kinds & kRect ? n.GetComponent<UiRect>() : nullptr;
    bool ownTilt = false;
    if (rect && rect->PixelTilt() && !tilt.on && n.LocalEuler().z != 0) {
      // The same node without its turn: rotation is about the node's own origin.
      Affine2 local = n.LocalMatrix();
      const float deg = kPi / 180.0f, z = n.LocalEuler().z * deg;
      const float cz = std::cos(z), sz = std::sin(z);
      Affine2 still = local;
      still.a = local.a * cz + local.b * sz;
      still.b = 0;
      still.c = 0;
      still.d = local.d * cz - local.c * sz;
      const Affine2 upright = parent * still;
      if (std::fabs(still.a * still.d) > 1e-12f) {
        tilt.on = ownTilt = true;
        tilt.upright = upright * m.Inverse();
        tilt.toTilted = (toSurface * m) * (toSurface * upright).Inverse();
      }
    }
    if (rect) {
      if (kinds & kImage)
        if (const UiImage* img = n.GetComponent<UiImage>(); img && img->Enabled())
          DrawImage(n, *img, *rect, m, clip, tilt, ownTilt);
      if (kinds & kText)
        if (const UiText* t = n.GetComponent<UiText>(); t && t->Enabled() && !t->Text().empty())
          DrawText(*t, *rect, m, clip, tilt);
      if ((kinds & kScroll) && n.GetComponent<UiScrollView>())
        clip = Intersect(clip, BoundsOf(*rect, m));
    }
    ForEachChildInOrder(n, [&](const Node& k) { DrawNode(k, m, clip, tilt); });
  }

  Clip BoundsOf(const UiRect& r, const Affine2& m) const {
    // The surface's y runs down, so the local minimum has the larger y there; the minimum and
    // maximum below put the edges in order.
    Affine2 s = toSurface * m;
    Vec2 mn = r.LocalMin();
    Vec2 a = s.Apply(mn), b = s.Apply(mn + r.Size());
    auto px = [](float v) {
      // The limit of a million keeps the rounded value within int.
      return std::isfinite(v) ? int(std::lround(std::clamp(v, -1e6f, 1e6f))) : 0;
    };
    return {px(std::min(a.x, b.x)), px(std::min(a.y, b.y)), px(std::max(a.x, b.x)),
            px(std::max(a.y, b.y))};
  }

  static Clip Intersect(Clip a, Clip b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
  }

  void DrawImage(const Node& n, const UiImage& img, const UiRect& r, const Affine2& m,
                 const Clip& clip, const Tilt& tilt = {}, bool ownTilt = false) {
    Color tint = img.GetColor();
    if (KindsOn(n) & kButton)
      if (const UiButton* b = n.GetComponent<UiButton>(); b && b->TargetImage() == &img)
        tint = tint * b->CurrentTint();
    for (const Node* p = n.Parent(); p; p = p->Parent())
      if (KindsOn(*p) & kButton)
        if (const UiButton* b = p->GetComponent<UiButton>(); b && b->TargetImage() == &img)
          tint = tint * b->CurrentTint();
    Fill f{img.GetFillMethod(), img.GetFillOrigin(), img.FillClockwise(), img.FillAmount()};
    const Sprite* s = img.GetSprite();
    if (!s) s = Resources::WhitePixel();
    Affine2 ms = toSurface * m;
    const Tilt* stair = nullptr;
    if (tilt.on) {
      // The tilted row's own picture leans as a stair of columns; a picture on it stands
      // upright where the tilt carries its middle.
      ms = toSurface * tilt.upright * m;
      if (ownTilt) {
        stair = &tilt;
      } else {
        const Vec2 mid = ms.Apply(r.LocalMin() + r.Size() * 0.5f);
        ms = Shifted(ms, tilt.ShiftX(mid), tilt.ShiftY(mid));
      }
    }
    dst.Add(CellOf(*s), ms, r.LocalMin(), r.Size(), tint, clip, f, stair);
    ++sprites;
  }

  void DrawText(const UiText& t, const UiRect& r, const Affine2& tilted, const Clip& clip,
                const Tilt& tilt = {}) {
    // Under a tilt the line is laid out upright, then each glyph goes where the tilt puts it.
    const Affine2 m = tilt.on ? tilt.upright * tilted : tilted;
    float sx = std::sqrt(m.a * m.a + m.b * m.b), sy = std::sqrt(m.c * m.c + m.d * m.d);
    if (sx <= 0 || sy <= 0) return;
    float scale = std::max(sx, sy);
    int k = TextPixelMultiple(t.FontSize(), scale);
    int wrapPx = t.Wrap() ? int(std::clamp(r.Size().x * sx / float(k), 0.0f, 4096.0f)) : 0;
    const TextCache& c = TextLayout(t, k, wrapPx);
    if (c.fontPxW == 0) return;
    // Local size of one font pixel: at rest (no rotation, scale close to the snapped size)
    // one font pixel is exactly k surface pixels.
    bool rest = m.b == 0 && m.c == 0 && std::fabs(sx - sy) < 1e-3f &&
                std::fabs(float(k) * 8 / (t.FontSize() * sx) - 1) < 0.5f;
    float ux = rest ? float(k) / sx : float(t.FontSize()) / 8.0f;
    float uy = rest ? float(k) / sy : float(t.FontSize()) / 8.0f;
    Vec2 size{float(c.fontPxW) * ux, float(c.fontPxH) * uy};
    Vec2 rmn = r.LocalMin(), rsz = r.Size();
    int col = int(t.Align()) % 3, row = int(t.Align()) / 3;
    float x = col == 0 ? rmn.x : col == 1 ? rmn.x + (rsz.x - size.x) / 2 : rmn.x + rsz.x - size.x;
    float y = row == 0 ? rmn.y + rsz.y - size.y : row == 1 ? rmn.y + (rsz.y - size.y) / 2 : rmn.y;
    Affine2 ms = toSurface * m;
    ++texts;
    // what the mask shows, so that a text laid out where another one was is told apart
    uint64_t content = Mix(Mix(Mix(0x3c6ef372fe94f82bu, Ints(c.k, c.wrapPx)), uint64_t(c.align)),
                           Bits(c.lineSpacing, 0));
    for (size_t i = 0; i < c.text.size(); i += 8) {
      uint64_t word = 0;
      std::memcpy(&word, c.text.data() + i, std::min<size_t>(8, c.text.size() - i));
      content = Mix(content, word);
    }
    content = Mix(content, c.text.size());
    if (!tilt.on) {
      dst.Add({&c.mask, &c.runs, 0, 0, c.mask.width, c.mask.height, content}, ms, {x, y}, size,
              t.GetColor(), clip, Fill{});
      return;
    }
    if (ms.b == 0 && ms.c == 0) {  // snapped once for the whole line, so glyphs keep their pitch
      Vec2 a = ms.Apply({x, y}), b = ms.Apply(Vec2{x, y} + size);
      float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
      ms.tx += std::round(x0) - x0;
      ms.ty += std::round(y0) - y0;
    }
    const int xs = tilt.ShiftX(ms.Apply(Vec2{x, y} + size * 0.5f));
    const float pw = size.x / float(c.fontPxW), ph = size.y / float(c.fontPxH);
    for (const TextCache::Cell& g : c.cells) {
      // cells count rows down from the top of the line's box
      const Vec2 gmn{x + float(g.x0) * pw, y + size.y - float(g.y1) * ph};
      const Vec2 gsz{float(g.x1 - g.x0) * pw, float(g.y1 - g.y0) * ph};
      const int ys = tilt.ShiftY(ms.Apply(gmn + gsz * 0.5f));
      dst.Add({&c.mask, &c.runs, g.x0 * k, g.y0 * k, (g.x1 - g.x0) * k, (g.y1 - g.y0) * k, content},
              Shifted(ms, xs, ys), gmn, gsz, t.GetColor(), clip, Fill{});
    }
  }
};

}  // namespace

struct Renderer::Impl {
  std::vector<WorldItem> items;
  std::vector<Canvas*> canvases;
  QuadList frame;
  Retained kept;
};

void Renderer::ForgetLastFrame() { impl_->kept.valid = false; }

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
// Defined here because the unique_ptr needs the complete Impl to destroy it.
Renderer::~Renderer() = default;

void Renderer::Draw(Engine& e) {
  if (mode_ == RendererMode::Reference) {
    DrawReference(e, sprites_, texts_);
    impl_->kept.valid = false;  // the window no longer holds this renderer's last frame
    e.NoteWindowDrawn(0, 0, e.window.width, e.window.height);
    return;
  }
  e.ResizeLogical();
  // Everything goes into the window's picture: the game's on top, the banner's strip below it.
  Image& s = e.window;
  const int gameH = e.logicalH;
  Camera* cam = Camera::Main();
  Color bg = cam ? cam->BackgroundColor() : Color::Black();
  const uint32_t sky = Pack(int(Clamp01(bg.r) * 255 + 0.5f), int(Clamp01(bg.g) * 255 + 0.5f),
                            int(Clamp01(bg.b) * 255 + 0.5f));
  QuadList& frame = impl_->frame;
  frame.quads.clear();
  sprites_ = texts_ = 0;
  // Canvas y = 0 is the bottom of the game's picture; the strip lies below it.
  const Affine2 flip{1, 0, 0, -1, 0, float(gameH)};
  const Clip game{0, 0, s.width, gameH};
  const Clip full{0, 0, s.width, s.height};
  std::vector<Canvas*>& canvases = impl_->canvases;
  canvases.clear();
  const bool walked = cam && cam->OrthographicHalfHeight() > 0;  // the world and the canvases
  if (walked) {
    auto& items = impl_->items;
    items.clear();
    CollectWorldAndCanvases(e.PersistentRoot(), {}, items, &canvases);
    CollectWorldAndCanvases(e.SceneRoot(), {}, items, &canvases);
    // mostly in order already (most sprites share one sort order): then nothing moves
    auto byOrder = [](const WorldItem& a, const WorldItem& b) { return a.order < b.order; };
    if (!std::is_sorted(items.begin(), items.end(), byOrder))
      std::stable_sort(items.begin(), items.end(), byOrder);
    Vec3 cp = cam->GetNode()->WorldPosition();
    float ppu = float(gameH) / (2 * cam->OrthographicHalfHeight());
    Affine2 view{
        ppu, 0, 0, ppu, -cp.x * ppu + float(s.width) * 0.5f, -cp.y * ppu + float(gameH) * 0.5f};
    Affine2 toSurface = flip * view;
    for (auto& it : items) {
      const Sprite* sp = it.sr->GetSprite();
      Vec2 size = sp->Size();
      Vec2 mn{-sp->Pivot().x * size.x, -sp->Pivot().y * size.y};
      Affine2 m = toSurface * it.m;
      if (it.sr->FlipX()) m = m * Affine2{-1, 0, 0, 1, 0, 0};
      frame.Add(CellOf(*sp), m, mn, size, it.sr->GetColor(), game, Fill{});
      ++sprites_;
    }
  }
  CanvasPass pass{frame, flip};
  if (!walked) {
    CollectCanvases(e.PersistentRoot(), canvases);
    CollectCanvases(e.SceneRoot(), canvases);
  }
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](Canvas* a, Canvas* b) { return a->SortOrder() < b->SortOrder(); });
  for (Canvas* c : canvases) {
    Node* n = c->GetNode();
    const Clip clip = c->DrawsInBannerStrip() ? full : game;
    if (UiRect* r = n->GetComponent<UiRect>()) r->SetSize({c->Width(), c->Height()});
    std::vector<Node*> kids;
    SortedChildren(*n, kids);
    if (const UiImage* img = n->GetComponent<UiImage>(); img && img->Enabled())
      if (UiRect* r = n->GetComponent<UiRect>()) pass.DrawImage(*n, *img, *r, {}, clip);
    for (Node* k : kids) pass.DrawNode(*k, {}, clip);
  }
  sprites_ += pass.sprites;
  texts_ = pass.texts;
  DrawFrame(impl_->kept, s, gameH, sky, frame);
  const Clip& drawn = impl_->kept.drawn;
  e.NoteWindowDrawn(drawn.x0, drawn.y0, drawn.x1, drawn.y1);
}

}  // namespace qf

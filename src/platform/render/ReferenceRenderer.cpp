// The reference renderer: the plain one, kept as it was written, that the fast renderer must
// match byte for byte. Everything is drawn into the logical surface (one canvas or stage unit
// = one pixel) by inverse mapping: each covered pixel centre is taken back into the picture and
// sampled by nearest neighbour, so rotation, scale and mirroring stay pixel-exact. Every pixel
// is shaded on its own, with no shortcut: slow, and easy to trust.
#include "platform/render/ReferenceRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawParts.h"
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

// Draws cell (sx, sy, sw, sh) of img over the local rectangle [minX, minX+w] x [minY, minY+h],
// with m taking local points to surface pixels (y down). With a tilt, m draws the picture
// upright and each pixel column is lifted by the tilt at that column, as a stair of whole
// columns: strokes stay whole and no pixel is lost or doubled.
void DrawQuad(Image& dst, const Image* img, int sx, int sy, int sw, int sh, Affine2 m, Vec2 mn,
              Vec2 size, Color tint, const Clip& clip, const Fill& fill,
              const Tilt* stair = nullptr) {
  if (tint.a <= 0.002f || size.x == 0 || size.y == 0 || sw <= 0 || sh <= 0) return;
  if (fill.method != FillMethod::None && fill.amount <= 0) return;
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
    return;
  Affine2 inv = m.Inverse();
  if (inv.a == 0 && inv.b == 0 && inv.c == 0 && inv.d == 0) return;
  const float iw = 1.0f / size.x, ih = 1.0f / size.y;
  const int tr = int(std::clamp(tint.r, 0.f, 1.f) * 256),
            tg = int(std::clamp(tint.g, 0.f, 1.f) * 256),
            tb = int(std::clamp(tint.b, 0.f, 1.f) * 256),
            ta = int(std::clamp(tint.a, 0.f, 1.f) * 256);
  // Shades surface pixel (x, y) from the picture's point l (local units).
  auto shade = [&](uint32_t* row, int x, Vec2 l) {
    float u = (l.x - mn.x) * iw, v = (l.y - mn.y) * ih;  // 0..1, v up
    if (u < 0 || v < 0 || u >= 1 || v >= 1) return;
    if (fill.method != FillMethod::None && !KeepFill(fill, u, v)) return;
    uint32_t s = 0xffffffffu;
    if (img) {
      int tx = std::min(sw - 1, int(u * float(sw)));
      int ty = std::min(sh - 1, int((1 - v) * float(sh)));
      s = img->pixels[size_t(sy + ty) * size_t(img->width) + size_t(sx + tx)];
    }
    int a = int(s >> 24) * ta >> 8;
    if (a <= 0) return;
    int r = int(s & 0xff) * tr >> 8, g = int((s >> 8) & 0xff) * tg >> 8,
        b = int((s >> 16) & 0xff) * tb >> 8;
    uint32_t d = row[x];
    if (a >= 255) {
      row[x] = Pack(r, g, b);
    } else {
      int ia = 255 - a;
      row[x] = Pack((r * a + int(d & 0xff) * ia) / 255, (g * a + int((d >> 8) & 0xff) * ia) / 255,
                    (b * a + int((d >> 16) & 0xff) * ia) / 255);
    }
  };
  // clamped to the surface as floats, so huge pictures convert to int safely
  auto clampTo = [](float v, int lo, int hi) { return std::clamp(v, float(lo), float(hi)); };
  if (stair) {
    const Vec2 mid = m.Apply(mn + size * 0.5f);
    const int xs = stair->ShiftX(mid);
    const int ux0 = int(std::floor(clampTo(fx0, clip.x0 - xs, clip.x1 - xs)));
    const int ux1 = int(std::ceil(clampTo(fx1, clip.x0 - xs, clip.x1 - xs)));
    const float lo = float(clip.y0) - 4096, hi = float(clip.y1) + 4096;
    const int uy0 = int(std::floor(clampTo(fy0, int(lo), int(hi))));
    const int uy1 = int(std::ceil(clampTo(fy1, int(lo), int(hi))));
    for (int ux = ux0; ux < ux1; ++ux) {
      const int x = ux + xs;
      if (x < clip.x0 || x >= clip.x1) continue;
      const int ys = stair->ShiftY({float(ux) + 0.5f, mid.y});
      const int ya = std::max(clip.y0, uy0 + ys), yb = std::min(clip.y1, uy1 + ys);
      for (int y = ya; y < yb; ++y)
        shade(&dst.pixels[size_t(y) * size_t(dst.width)], x,
              inv.Apply({float(ux) + 0.5f, float(y - ys) + 0.5f}));
    }
    return;
  }
  int x0 = int(std::floor(clampTo(fx0, clip.x0, clip.x1))),
      x1 = int(std::ceil(clampTo(fx1, clip.x0, clip.x1)));
  int y0 = int(std::floor(clampTo(fy0, clip.y0, clip.y1))),
      y1 = int(std::ceil(clampTo(fy1, clip.y0, clip.y1)));
  if (x0 >= x1 || y0 >= y1) return;
  const float du = inv.a * iw, dv = inv.b * ih;
  // The pixels of a row inside [0, 1) of one coordinate that moves by d per pixel from a.
  auto span = [](float a, float d, int n, int& lo, int& hi) {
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
  };
  for (int y = y0; y < y1; ++y) {
    Vec2 l0 = inv.Apply({float(x0) + 0.5f, float(y) + 0.5f});
    int lo = 0, hi = x1 - x0 - 1;
    span((l0.x - mn.x) * iw, du, x1 - x0, lo, hi);
    span((l0.y - mn.y) * ih, dv, x1 - x0, lo, hi);
    if (lo > hi) continue;
    Vec2 l = inv.Apply({float(x0 + lo) + 0.5f, float(y) + 0.5f});
    uint32_t* row = &dst.pixels[size_t(y) * size_t(dst.width)];
    for (int x = x0 + lo; x <= x0 + hi; ++x, l.x += inv.a, l.y += inv.b) shade(row, x, l);
  }
}

void CollectWorld(const Node& n, const Affine2& parent, std::vector<WorldItem>& items) {
  if (!n.ActiveSelf() || n.IsDestroyed()) return;
  if (n.GetComponent<Canvas>()) return;  // drawn in the canvas pass
  Affine2 m = parent * n.LocalMatrix();
  for (auto& c : n.Components()) {
    if (auto* sr = dynamic_cast<const SpriteRenderer*>(c.get());
        sr && sr->Enabled() && sr->GetSprite())
      items.push_back({sr, m, sr->SortOrder()});
  }
  std::vector<Node*> kids;
  SortedChildren(n, kids);
  for (Node* k : kids) CollectWorld(*k, m, items);
}

struct CanvasPass {
  Image& dst;
  Affine2 toSurface;  // canvas units (y up) -> surface pixels (y down)
  int sprites = 0, texts = 0;

  void DrawNode(const Node& n, const Affine2& parent, Clip clip, Tilt tilt = {}) {
    if (!n.ActiveSelf() || n.IsDestroyed()) return;
    Affine2 m = parent * n.LocalMatrix();
    const UiRect* rect = n.GetComponent<UiRect>();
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
      if (const UiImage* img = n.GetComponent<UiImage>(); img && img->Enabled())
        DrawImage(n, *img, *rect, m, clip, tilt, ownTilt);
      if (const UiText* t = n.GetComponent<UiText>(); t && t->Enabled() && !t->Text().empty())
        DrawText(*t, *rect, m, clip, tilt);
      if (n.GetComponent<UiScrollView>()) clip = Intersect(clip, BoundsOf(*rect, m));
    }
    std::vector<Node*> kids;
    SortedChildren(n, kids);
    for (Node* k : kids) DrawNode(*k, m, clip, tilt);
  }

  Clip BoundsOf(const UiRect& r, const Affine2& m) const {
    Affine2 s = toSurface * m;
    Vec2 mn = r.LocalMin();
    Vec2 a = s.Apply(mn), b = s.Apply(mn + r.Size());
    auto px = [](float v) {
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
    if (const UiButton* b = n.GetComponent<UiButton>(); b && b->TargetImage() == &img)
      tint = tint * b->CurrentTint();
    for (const Node* p = n.Parent(); p; p = p->Parent())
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
    DrawQuad(dst, s->Sheet(), s->X(), s->Y(), s->Width(), s->Height(), ms, r.LocalMin(), r.Size(),
             tint, clip, f, stair);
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
    if (!tilt.on) {
      DrawQuad(dst, &c.mask, 0, 0, c.mask.width, c.mask.height, ms, {x, y}, size, t.GetColor(),
               clip, Fill{});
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
      DrawQuad(dst, &c.mask, g.x0 * k, g.y0 * k, (g.x1 - g.x0) * k, (g.y1 - g.y0) * k,
               Shifted(ms, xs, ys), gmn, gsz, t.GetColor(), clip, Fill{});
    }
  }
};

}  // namespace

void DrawReference(Engine& e, int& spritesDrawn, int& textsDrawn) {
  std::vector<WorldItem> items;
  e.ResizeLogical();
  // Everything goes into the window's picture: the game's on top, the banner's strip below it.
  Image& s = e.window;
  const int gameH = e.logicalH;
  Camera* cam = Camera::Main();
  Color bg = cam ? cam->BackgroundColor() : Color::Black();
  const uint32_t sky = Pack(int(Clamp01(bg.r) * 255 + 0.5f), int(Clamp01(bg.g) * 255 + 0.5f),
                            int(Clamp01(bg.b) * 255 + 0.5f));
  const auto stripStart = s.pixels.begin() + ptrdiff_t(size_t(gameH) * size_t(s.width));
  std::fill(s.pixels.begin(), stripStart, sky);
  std::fill(stripStart, s.pixels.end(), 0xff000000u);  // an empty strip is black
  int sprites = 0;
  // Canvas y = 0 is the bottom of the game's picture; the strip lies below it.
  const Affine2 flip{1, 0, 0, -1, 0, float(gameH)};
  const Clip game{0, 0, s.width, gameH};
  const Clip full{0, 0, s.width, s.height};
  if (cam && cam->OrthographicHalfHeight() > 0) {
    CollectWorld(e.PersistentRoot(), {}, items);
    CollectWorld(e.SceneRoot(), {}, items);
    std::stable_sort(items.begin(), items.end(),
                     [](const WorldItem& a, const WorldItem& b) { return a.order < b.order; });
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
      DrawQuad(s, sp->Sheet(), sp->X(), sp->Y(), sp->Width(), sp->Height(), m, mn, size,
               it.sr->GetColor(), game, Fill{});
      ++sprites;
    }
  }
  CanvasPass pass{s, flip};
  for (Canvas* c : UiCanvasesInOrder()) {
    Node* n = c->GetNode();
    const Clip clip = c->DrawsInBannerStrip() ? full : game;
    if (UiRect* r = n->GetComponent<UiRect>()) r->SetSize({c->Width(), c->Height()});
    std::vector<Node*> kids;
    SortedChildren(*n, kids);
    if (const UiImage* img = n->GetComponent<UiImage>(); img && img->Enabled())
      if (UiRect* r = n->GetComponent<UiRect>()) pass.DrawImage(*n, *img, *r, {}, clip);
    for (Node* k : kids) pass.DrawNode(*k, {}, clip);
  }
  spritesDrawn = sprites + pass.sprites;
  textsDrawn = pass.texts;
}

}  // namespace qf

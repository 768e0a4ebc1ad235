#pragma once
// The rectangle of a UI node. The node's local position is the offset of its pivot from its
// anchor point in the parent's rectangle (anchor (0.5,0.5) = the parent's centre, (0.5,1) = the
// middle of its top edge). Size is in canvas units; the node's scale scales it.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace qf {

class UiRect : public Clonable<UiRect> {
 public:
  UiRect() = default;
  explicit UiRect(Vec2 size, Vec2 pivot = {0.5f, 0.5f}, Vec2 anchor = {0.5f, 0.5f})
      : size_(size), pivot_(pivot), anchor_(anchor) {}
  // A stretched rectangle takes its parent's size, less the inset on every side.
  Vec2 Size() const;
  void SetSize(Vec2 s) { size_ = s; }
  Vec2 Pivot() const { return pivot_; }
  void SetPivot(Vec2 p) { pivot_ = p; }
  // A stretched rectangle hangs from the point of the parent under its own pivot.
  Vec2 Anchor() const { return stretch_ ? pivot_ : anchor_; }
  void SetAnchor(Vec2 a) { anchor_ = a; }
  // Stretch to the parent's rectangle (e.g. full-screen images), with an inset.
  void SetStretch(bool s, float inset = 0) {
    stretch_ = s;
    inset_ = inset;
  }
  bool Stretch() const { return stretch_; }
  float Inset() const { return inset_; }
  // A tilted pixel-art row: the node's own small rotation is drawn as a stair of whole pixel
  // columns, and the pictures and text lines under it stand upright, each moved to its place
  // along the tilt (text glyph by glyph), so pixel fonts and sprites stay legible.
  void SetPixelTilt(bool on) { pixelTilt_ = on; }
  bool PixelTilt() const { return pixelTilt_; }
  // Bottom-left corner of the rectangle in the node's own space (pivot at the origin).
  Vec2 LocalMin() const {
    const Vec2 s = Size();
    return {-pivot_.x * s.x, -pivot_.y * s.y};
  }
  // True when a canvas point lies in the rectangle (using the node's world transform).
  bool Contains(Vec2 canvasPoint) const;
  // The four corners in canvas space: bottom-left, top-left, top-right, bottom-right.
  void WorldCorners(Vec2 out[4]) const;

 private:
  Vec2 size_{100, 100};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 anchor_{0.5f, 0.5f};
  bool stretch_ = false;
  float inset_ = 0;
  bool pixelTilt_ = false;
};

}  // namespace qf

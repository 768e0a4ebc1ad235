#pragma once
// A picture on the canvas, filling its node's UiRect. Without a sprite it is a plain rectangle in
// its colour. Fill methods cut the picture for bars and rings: Horizontal keeps the part from
// the fill origin (left or right) up to the fill amount; Radial360 keeps a sector that starts at
// the fill origin (top, right, bottom or left) and turns clockwise (or counter-clockwise).
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Sprite.h"

namespace qf {

enum class FillMethod { None, Horizontal, Vertical, Radial360 };
// Horizontal: Left, Right. Vertical: Bottom, Top. Radial360: Bottom, Right, Top, Left.
enum class FillOrigin { Left = 0, Right = 1, Bottom = 2, Top = 3 };

class UiImage : public Clonable<UiImage> {
 public:
  void SetSprite(const Sprite* s) { sprite_ = s; }
  const Sprite* GetSprite() const { return sprite_; }
  void SetColor(Color c) { color_ = c; }
  Color GetColor() const { return color_; }
  void SetFillMethod(FillMethod m) { fillMethod_ = m; }
  FillMethod GetFillMethod() const { return fillMethod_; }
  void SetFillOrigin(FillOrigin o) { fillOrigin_ = o; }
  FillOrigin GetFillOrigin() const { return fillOrigin_; }
  void SetFillClockwise(bool cw) { clockwise_ = cw; }
  bool FillClockwise() const { return clockwise_; }
  void SetFillAmount(float amount) { fillAmount_ = Clamp01(amount); }
  float FillAmount() const { return fillAmount_; }
  // Whether the image catches pointer presses (for the button or widget above it). Default on.
  void SetRaycastTarget(bool on) { raycast_ = on; }
  bool RaycastTarget() const { return raycast_; }
  // Resize the node's UiRect to the sprite's size.
  void SetNativeSize();

 private:
  const Sprite* sprite_ = nullptr;
  Color color_{};
  FillMethod fillMethod_ = FillMethod::None;
  FillOrigin fillOrigin_ = FillOrigin::Left;
  bool clockwise_ = true;
  float fillAmount_ = 1;
  bool raycast_ = true;
};

}  // namespace qf

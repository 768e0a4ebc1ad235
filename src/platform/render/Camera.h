#pragma once
// Orthographic camera: shows 2 x half-height world units vertically; the visible width follows
// from the screen's aspect. Its node's position is the centre of the view. The first active
// camera of the scene draws the world; the canvas is drawn over it.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace qf {

class Camera : public Component {
 public:
  void SetOrthographicHalfHeight(float h) { halfHeight_ = h; }
  float OrthographicHalfHeight() const { return halfHeight_; }
  void SetBackgroundColor(Color c) { background_ = c; }
  Color BackgroundColor() const { return background_; }
  float Aspect() const;  // logical width / logical height
  // Logical pixel (origin bottom-left, y up) <-> world point.
  Vec2 WorldToScreen(Vec2 world) const;
  Vec2 ScreenToWorld(Vec2 screen) const;
  void Awake() override;
  void OnDestroy() override;
  static Camera* Main();

 private:
  float halfHeight_ = 1;
  Color background_{0, 0, 0, 1};
};

}  // namespace qf

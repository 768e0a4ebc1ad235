/*
 * Converts between world points and logical pixels and keeps the engine's camera list. Awake adds
 * a camera and OnDestroy removes it, so Main picks the earliest awoken one that is enabled and
 * active.
 */
#include "platform/render/Camera.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"

namespace qf {

float Camera::Aspect() const {
  Engine& e = Engine::Get();
  return e.logicalH > 0 ? float(e.logicalW) / float(e.logicalH) : 1.0f;
}

Vec2 Camera::WorldToScreen(Vec2 w) const {
  Engine& e = Engine::Get();
  Vec3 c = GetNode()->WorldPosition();
  // Pixels per world unit: a logical height of 200 and a half-height of 5 give 20, so a point 1
  // unit above the centre lands at y 120.
  float ppu = float(e.logicalH) / (2 * halfHeight_);
  return {(w.x - c.x) * ppu + e.logicalW * 0.5f, (w.y - c.y) * ppu + e.logicalH * 0.5f};
}

Vec2 Camera::ScreenToWorld(Vec2 s) const {
  Engine& e = Engine::Get();
  Vec3 c = GetNode()->WorldPosition();
  float ppu = float(e.logicalH) / (2 * halfHeight_);
  return {(s.x - e.logicalW * 0.5f) / ppu + c.x, (s.y - e.logicalH * 0.5f) / ppu + c.y};
}

void Camera::Awake() { Engine::Get().cameras.push_back(this); }

void Camera::OnDestroy() {
  if (Engine::Exists()) std::erase(Engine::Get().cameras, this);
}

Camera* Camera::Main() {
  if (!Engine::Exists()) return nullptr;
  for (Camera* c : Engine::Get().cameras)
    if (c->Enabled() && c->GetNode()->ActiveInHierarchy()) return c;
  return nullptr;
}

}  // namespace qf

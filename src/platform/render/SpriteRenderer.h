#pragma once
// Draws a sprite in the world at its node's transform, centred on the sprite's pivot.
// Drawing order: by hierarchy (parents before children, siblings in order), sorted first by the
// sort order value (lower first).
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Sprite.h"

namespace qf {

class SpriteRenderer : public Clonable<SpriteRenderer> {
 public:
  void SetSprite(const Sprite* s) { sprite_ = s; }
  const Sprite* GetSprite() const { return sprite_; }
  void SetColor(Color c) { color_ = c; }  // alpha = opacity
  Color GetColor() const { return color_; }
  void SetSortOrder(int order) { sortOrder_ = order; }
  int SortOrder() const { return sortOrder_; }
  void SetFlipX(bool f) { flipX_ = f; }
  bool FlipX() const { return flipX_; }

 private:
  const Sprite* sprite_ = nullptr;
  Color color_{};
  int sortOrder_ = 0;
  bool flipX_ = false;
};

}  // namespace qf

/*
 * Works out a rectangle's size and places it on the canvas through the node's matrix.
 */
#include "platform/ui/UiRect.h"

#include "platform/core/Node.h"
#include "platform/ui/UiEventSystem.h"

namespace qf {

Vec2 UiRect::Size() const {
  // Stretched sizes follow the parent chain: a 200 x 100 parent with inset 10 gives 180 x 80, and
  // an inset too large gives 0, not a negative size.
  if (!stretch_) return size_;
  const Node* n = GetNode();
  const UiRect* parent = n && n->Parent() ? n->Parent()->GetComponent<UiRect>() : nullptr;
  if (!parent) return size_;
  const Vec2 ps = parent->Size();
  return {std::max(0.0f, ps.x - 2 * inset_), std::max(0.0f, ps.y - 2 * inset_)};
}

bool UiRect::Contains(Vec2 p) const {
  Affine2 inv = CanvasMatrix(*GetNode()).Inverse();
  Vec2 l = inv.Apply(p);
  Vec2 mn = LocalMin();
  return l.x >= mn.x && l.y >= mn.y && l.x < mn.x + size_.x && l.y < mn.y + size_.y;
}

void UiRect::WorldCorners(Vec2 out[4]) const {
  Affine2 m = CanvasMatrix(*GetNode());
  Vec2 mn = LocalMin();
  out[0] = m.Apply(mn);
  out[1] = m.Apply({mn.x, mn.y + size_.y});
  out[2] = m.Apply({mn.x + size_.x, mn.y + size_.y});
  out[3] = m.Apply({mn.x + size_.x, mn.y});
}

}  // namespace qf

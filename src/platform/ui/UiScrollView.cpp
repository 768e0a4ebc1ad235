/*
 * Scrolls by moving the content node's local y, the only scroll state: 0 shows the top, and larger
 * values move the content up. Drag, wheel and normalized position all go through SetOffset, which
 * clamps to ScrollRange.
 */
#include "platform/ui/UiScrollView.h"

#include <algorithm>

#include "platform/core/Node.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiRect.h"

namespace qf {

void UiScrollView::Awake() {
  // Content that is already set, by SetContent or cloning, is kept and no second node is made.
  if (content_) return;
  if (!GetNode()->GetComponent<UiRect>()) GetNode()->AddComponent<UiRect>();
  UiRect* vr = GetNode()->GetComponent<UiRect>();
  content_ = GetNode()->CreateChild("Content");
  content_->AddComponent<UiRect>(Vec2{vr->Size().x, vr->Size().y}, Vec2{0.5f, 1}, Vec2{0.5f, 1});
}

float UiScrollView::ScrollRange() const {
  UiRect* vr = GetNode()->GetComponent<UiRect>();
  UiRect* cr = content_ ? content_->GetComponent<UiRect>() : nullptr;
  if (!vr || !cr) return 0;
  return std::max(0.0f, cr->Size().y * std::fabs(content_->LocalScale().y) - vr->Size().y);
}

float UiScrollView::Offset() const { return content_ ? content_->LocalPosition().y : 0; }

void UiScrollView::SetOffset(float offset) {
  if (!content_) return;
  offset = std::clamp(offset, 0.0f, ScrollRange());
  Vec3 p = content_->LocalPosition();
  content_->SetLocalPosition({p.x, offset, p.z});
}

float UiScrollView::NormalizedPosition() const {
  float range = ScrollRange();
  if (range <= 0) return 1;
  return Clamp01(1 - Offset() / range);
}

// Position 1 is the top, so the value is inverted: with a range of 200, 0.25 gives offset 150.
void UiScrollView::SetNormalizedPosition(float p) { SetOffset((1 - Clamp01(p)) * ScrollRange()); }

void UiScrollView::OnBeginDrag(const PointerEvent&) {}

void UiScrollView::OnDrag(const PointerEvent& e) {
  // Content follows the finger (in the view's own units).
  Affine2 inv = CanvasMatrix(*GetNode()).Inverse();
  Vec2 d = inv.ApplyVector(e.delta);
  SetOffset(Offset() + d.y);
}

// Wheel up is positive and lowers the offset, back towards the top.
void UiScrollView::OnWheel(const PointerEvent& e) { SetOffset(Offset() - e.wheel * wheelStep_); }

// Clamps again each update, since the content or viewport may have changed size.
void UiScrollView::Update(float) { SetOffset(Offset()); }

std::unique_ptr<Component> UiScrollView::Clone() const {
  auto s = std::make_unique<UiScrollView>();
  s->content_ = content_;
  s->wheelStep_ = wheelStep_;
  return s;
}

void UiScrollView::OnCloned(const CloneMap& map) {
  if (content_) content_ = map.Get(content_);
}

}  // namespace qf

#include "platform/ui/UiScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Node.h"
#include "platform/core/Time.h"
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

namespace {
// A flick slower than this (content units per second) just stops.
constexpr float kMinGlideSpeed = 30;
constexpr float kMaxGlideSpeed = 3000;
// How much of the speed measured in earlier frames a new frame keeps: a finger that stops
// before it lets go leaves (almost) no speed behind.
constexpr float kVelocityKeep = 0.4f;
}  // namespace

void UiScrollView::OnPressWithin(const PointerEvent&) {
  gliding_ = false;  // a touch stops a gliding list where it is
  velocity_ = 0;
}

void UiScrollView::OnBeginDrag(const PointerEvent&) {
  gliding_ = false;
  dragging_ = true;
  frameMove_ = 0;
  velocity_ = 0;
}

void UiScrollView::OnDrag(const PointerEvent& e) {
  // Content follows the finger (in the view's own units).
  Affine2 inv = CanvasMatrix(*GetNode()).Inverse();
  Vec2 d = inv.ApplyVector(e.delta);
  SetOffset(Offset() + d.y);
  frameMove_ += d.y;
}

void UiScrollView::FoldMove(float dt) {
  if (dt <= 0) return;
  velocity_ = velocity_ * kVelocityKeep + (frameMove_ / dt) * (1 - kVelocityKeep);
  frameMove_ = 0;
}

void UiScrollView::OnEndDrag(const PointerEvent&) {
  dragging_ = false;
  // A last movement in the frame the finger lifts still counts.
  if (frameMove_ != 0) FoldMove(Time::DeltaTime());
  frameMove_ = 0;
  const float speed = std::clamp(velocity_, -kMaxGlideSpeed, kMaxGlideSpeed);
  velocity_ = 0;
  if (std::fabs(speed) < kMinGlideSpeed || ScrollRange() <= 0) return;
  gliding_ = true;
  glideStart_ = Offset();
  glideSpeed_ = speed;
  glideTime_ = 0;
}

void UiScrollView::OnWheel(const PointerEvent& e) {
  gliding_ = false;
  SetOffset(Offset() - e.wheel * wheelStep_);
}

void UiScrollView::Update(float dt) {
  if (dragging_) FoldMove(dt);
  if (gliding_) {
    // The speed falls off as (1 - t/T)^2, so the list slows smoothly and rests at t = T, having
    // gone a third of what the flick's speed would cover in T.
    glideTime_ = std::min(GLIDE_TIME, glideTime_ + dt);
    const float left = 1 - glideTime_ / GLIDE_TIME;
    const float want = glideStart_ + glideSpeed_ * GLIDE_TIME / 3 * (1 - left * left * left);
    SetOffset(want);
    // At an end of the list, or at the end of the glide, it rests.
    if (glideTime_ >= GLIDE_TIME || Offset() != want) gliding_ = false;
  }
  SetOffset(Offset());
}

std::unique_ptr<Component> UiScrollView::Clone() const {
  auto s = std::make_unique<UiScrollView>();
  s->content_ = content_;
  s->wheelStep_ = wheelStep_;
  return s;  // a copy starts at rest
}

void UiScrollView::OnCloned(const CloneMap& map) {
  if (content_) content_ = map.Get(content_);
}

}  // namespace qf

/*
 * Turns pointer positions and direct calls into a value from 0 to 1, shown through the fill and
 * the handle. Taps and drags pass through SetFromPointer to SetValue, which clamps, snaps, redraws
 * and then notifies. The press flags decide whether a lifted finger counts as a tap.
 */
#include "platform/ui/UiSlider.h"

#include <algorithm>

#include "platform/core/Node.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiRect.h"

namespace qf {

void UiSlider::SetValue(float v) {
  v = Clamp01(v);
  // Snapping before the comparison keeps a drag within one step silent: with 4 steps, 0.6 becomes
  // round(2.4) / 4 = 0.5.
  if (steps_ > 0) v = std::round(v * float(steps_)) / float(steps_);
  if (v == value_) return;
  value_ = v;
  Refresh();
  if (onValueChanged) {
    // The copy keeps the running callable alive if it replaces onValueChanged.
    auto handler = onValueChanged;
    handler(value_);
  }
}

void UiSlider::SetValueWithoutNotify(float v) {
  v = Clamp01(v);
  if (steps_ > 0) v = std::round(v * float(steps_)) / float(steps_);
  value_ = v;
  Refresh();
}

void UiSlider::Refresh() {
  if (fill_) {
    fill_->SetFillMethod(FillMethod::Horizontal);
    fill_->SetFillAmount(value_);
  }
  if (handle_) {
    if (UiRect* hr = handle_->GetComponent<UiRect>()) {
      hr->SetAnchor({value_, hr->Anchor().y});
      Vec3 p = handle_->LocalPosition();
      // The anchor alone carries the horizontal position, so any leftover x offset is cleared.
      handle_->SetLocalPosition({0, p.y, p.z});
    }
  }
}

void UiSlider::SetFromPointer(Vec2 p) {
  UiRect* r = GetNode()->GetComponent<UiRect>();
  if (!r || r->Size().x <= 0) return;
  Vec2 l = CanvasMatrix(*GetNode()).Inverse().Apply(p);
  // With a left edge of -50 and width 100, local x 25 gives 0.75.
  SetValue((l.x - r->LocalMin().x) / r->Size().x);
}

// The value waits for the finger to show what it means: a tap sets it where the finger lifts,
// a sideways drag as it moves; a drag taken by the list around it changes nothing.
void UiSlider::OnPointerDown(const PointerEvent&) {
  pressed_ = interactable_;
  dragged_ = false;
}
void UiSlider::OnPointerUp(const PointerEvent& e, bool inside) {
  if (pressed_ && !dragged_ && inside && interactable_) SetFromPointer(e.position);
  pressed_ = dragged_ = false;
}
void UiSlider::OnBeginDrag(const PointerEvent& e) {
  dragged_ = true;
  if (interactable_) SetFromPointer(e.position);
}
void UiSlider::OnDrag(const PointerEvent& e) {
  if (interactable_) SetFromPointer(e.position);
}

std::unique_ptr<Component> UiSlider::Clone() const {
  auto s = std::make_unique<UiSlider>();
  s->onValueChanged = onValueChanged;
  s->value_ = value_;
  s->steps_ = steps_;
  s->interactable_ = interactable_;
  s->handle_ = handle_;
  s->fill_ = fill_;
  return s;
}

void UiSlider::OnCloned(const CloneMap& map) {
  // Clone copied the original's pointers; these lines redirect them through the map.
  if (handle_) handle_ = map.Get(handle_);
  if (fill_) fill_ = map.Get(fill_);
}

}  // namespace qf

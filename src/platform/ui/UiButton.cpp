#include "platform/ui/UiButton.h"

#include "platform/core/Node.h"

namespace qf {

UiImage* UiButton::TargetImage() const {
  return target_ ? target_ : GetNode()->GetComponent<UiImage>();
}

Color UiButton::CurrentTint() const {
  if (!interactable_) return disabledColor_;
  if (pressed_ && inside_) return pressedColor_;
  return Color{};
}

void UiButton::Click() {
  if (!interactable_ || !GetNode()->ActiveInHierarchy()) return;
  // A whole tap: the press, its release and the click, each handler on its own copy (a handler
  // may replace the others or destroy the button).
  if (auto handler = onPress) handler();
  if (auto handler = onRelease) handler();
  if (auto handler = onClick) handler();
}

void UiButton::OnPointerDown(const PointerEvent&) {
  if (!interactable_) return;
  pressed_ = true;
  inside_ = true;
  if (onPress) onPress();
}

void UiButton::OnPointerUp(const PointerEvent&, bool inside) {
  if (!pressed_) return;
  // Cleared before the callbacks run, so a handler that asks IsPressed() already gets false.
  pressed_ = false;
  if (onRelease) onRelease();
  if (inside && interactable_ && GetNode()->ActiveInHierarchy() && onClick) {
    auto handler = onClick;  // the handler may replace onClick or destroy the button
    handler();
  }
}

void UiButton::OnPressCancelled() {
  if (!pressed_) return;
  pressed_ = false;
  if (onRelease) onRelease();
}

std::unique_ptr<Component> UiButton::Clone() const {
  auto b = std::make_unique<UiButton>();
  b->onClick = onClick;
  b->onPress = onPress;
  b->onRelease = onRelease;
  b->interactable_ = interactable_;
  b->target_ = target_;
  b->pressedColor_ = pressedColor_;
  b->disabledColor_ = disabledColor_;
  return b;
}

void UiButton::OnCloned(const CloneMap& map) {
  // Clone() copied the pointer as it was, so it is put through the map to stop the copy from
  // tinting the source's image.
  if (target_) target_ = map.Get(target_);
}

}  // namespace qf

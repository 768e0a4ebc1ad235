#pragma once
// A button: onClick runs when a press that began on the button is released on it (and was not
// taken over by a scroll drag). While pressed, the button's image (the UiImage on its node, or
// SetTargetImage) is tinted with the pressed colour; a non-interactable button is tinted with the
// disabled colour, ignores presses and still blocks what lies under it.
#include <functional>

#include "platform/core/Math.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiPointer.h"

namespace qf {

class UiButton : public UiPointerHandler {
 public:
  std::function<void()> onClick;
  std::function<void()> onPress;    // when a press starts on the button
  std::function<void()> onRelease;  // when that press ends, inside or not

  void SetInteractable(bool on) { interactable_ = on; }
  bool Interactable() const override { return interactable_; }
  bool IsPressed() const { return pressed_; }
  void SetTargetImage(UiImage* img) { target_ = img; }
  UiImage* TargetImage() const;
  void SetPressedColor(Color c) { pressedColor_ = c; }
  void SetDisabledColor(Color c) { disabledColor_ = c; }
  // The tint applied on top of the image's own colour this frame.
  Color CurrentTint() const;
  // A tap on the button, as a finger gives it: onPress, onRelease, then onClick (keyboard
  // activation, scripted runs).
  void Click();

  void OnPointerDown(const PointerEvent&) override;
  void OnPointerUp(const PointerEvent&, bool inside) override;
  void OnPointerEnter(const PointerEvent&) override { inside_ = true; }
  void OnPointerExit(const PointerEvent&) override { inside_ = false; }
  void OnPressCancelled() override;
  std::unique_ptr<Component> Clone() const override;
  void OnCloned(const CloneMap& map) override;

 private:
  bool interactable_ = true;
  bool pressed_ = false;
  bool inside_ = false;
  UiImage* target_ = nullptr;
  Color pressedColor_{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor_{0.5f, 0.5f, 0.5f, 0.5f};
};

}  // namespace qf

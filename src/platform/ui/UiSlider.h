#pragma once
// A horizontal slider with a value from 0 to 1. A sideways drag that starts on its bar or handle
// moves the value to the pointer's place along the node's rectangle, and so does a tap (when the
// finger lifts). Inside a scroll view an upward or downward drag that starts on the slider
// scrolls the list and leaves the value alone. onValueChanged runs only when the value changes
// (SetValue with the same value, or a drag that stays put, does not call it).
// The slider places its handle node at the value and sets the fill image's horizontal fill.
#include <cmath>
#include <functional>

#include "platform/core/Node.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiPointer.h"

namespace qf {

class UiSlider : public UiPointerHandler {
 public:
  std::function<void(float)> onValueChanged;

  float Value() const { return value_; }
  void SetValue(float v);  // runs onValueChanged when it changes
  void SetValueWithoutNotify(float v);
  // Whole steps (e.g. 0..10 shown as 0..1): 0 = continuous.
  void SetSteps(int steps) { steps_ = steps; }
  void SetHandle(Node* handle) {
    handle_ = handle;
    Refresh();
  }
  void SetFill(UiImage* fill) {
    fill_ = fill;
    Refresh();
  }
  void SetInteractable(bool on) { interactable_ = on; }
  bool Interactable() const override { return interactable_; }

  bool TakesDrag() const override { return true; }
  // Sideways only (while an outer scroll view wants the rest).
  bool TakesDragAlong(Vec2 motion) const override {
    return std::fabs(motion.x) >= std::fabs(motion.y);
  }
  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e, bool inside) override;
  void OnPressCancelled() override { pressed_ = false; }
  void OnBeginDrag(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  std::unique_ptr<Component> Clone() const override;
  void OnCloned(const CloneMap& map) override;

 private:
  void SetFromPointer(Vec2 canvasPoint);
  void Refresh();
  float value_ = 0;
  int steps_ = 0;
  bool interactable_ = true;
  bool pressed_ = false;  // a press is down on the slider
  bool dragged_ = false;  // and has become the slider's drag
  Node* handle_ = nullptr;
  UiImage* fill_ = nullptr;
};

}  // namespace qf

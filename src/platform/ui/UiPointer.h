#pragma once
// How a pointer reaches a widget. The canvas finds the topmost raycast target under the pointer
// (an image or text with hit-testing on, in an active node, inside every clipping scroll view);
// the press goes to the nearest widget on the way up from that node. Drags go to the nearest
// widget that takes a drag in the direction the pointer first moved (a button inside a scroll
// view hands the drag to the scroll view, which cancels the button's press; a slider takes only
// a sideways drag, so an upward drag that starts on it scrolls its list). A scroll view is itself
// a target over its whole viewport, so a drag or the wheel over a label or empty space inside it
// scrolls it. The wheel goes to the nearest scroll view.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace qf {

struct PointerEvent {
  int id = 0;          // pointer (0 = mouse or first finger)
  Vec2 position;       // canvas units
  Vec2 pressPosition;  // where it went down
  Vec2 delta;          // movement since the last event
  float wheel = 0;     // wheel steps, positive = up (away from the user)
};

class UiPointerHandler : public Component {
 public:
  ~UiPointerHandler() override;  // the event system forgets it
  virtual bool TakesPress() const { return true; }
  virtual bool TakesDrag() const { return false; }
  virtual bool TakesWheel() const { return false; }
  // Whether a drag whose first movement is `motion` (canvas units) is this widget's. When no
  // widget on the way up wants it, the nearest one that takes drags gets it all the same.
  virtual bool TakesDragAlong(Vec2 motion) const {
    (void)motion;
    return TakesDrag();
  }
  // A press went down on something inside this widget (sent to every widget on the way up that
  // takes drags, before any of them knows whether a drag follows).
  virtual void OnPressWithin(const PointerEvent&) {}
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&, bool inside) { (void)inside; }
  virtual void OnPointerEnter(const PointerEvent&) {}
  virtual void OnPointerExit(const PointerEvent&) {}
  virtual void OnBeginDrag(const PointerEvent&) {}
  virtual void OnDrag(const PointerEvent&) {}
  virtual void OnEndDrag(const PointerEvent&) {}
  // The press of this handler was taken over by a drag of an outer handler.
  virtual void OnPressCancelled() {}
  virtual void OnWheel(const PointerEvent&) {}
  // Whether the widget reacts at all (an inactive or non-interactable widget still blocks
  // presses from reaching what lies under it, like any raycast target).
  virtual bool Interactable() const { return true; }
};

}  // namespace qf

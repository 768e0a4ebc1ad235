#pragma once
// A vertical scroll view: its node's rectangle is the viewport (it clips what it shows), and the
// content node (a child with a UiRect, pivot and anchor at the top) moves up and down inside it.
// NormalizedPosition() is 1 at the top of the content and 0 at the bottom. A drag anywhere in the
// viewport and the mouse wheel over it scroll it; a drag that starts on a button inside hands the
// press over to the scroll. Let go while moving, the list glides on and slows to rest within
// GLIDE_TIME seconds of game time, as a phone's list does; a new press stops it.
#include "platform/core/Node.h"
#include "platform/ui/UiPointer.h"

namespace qf {

class UiScrollView : public UiPointerHandler {
 public:
  // Makes a content node under this node, top-anchored, as wide as the viewport.
  void Awake() override;
  Node* Content() const { return content_; }
  void SetContent(Node* content) { content_ = content; }
  float NormalizedPosition() const;
  void SetNormalizedPosition(float p);
  // How far a wheel step scrolls, in canvas units.
  void SetWheelStep(float units) { wheelStep_ = units; }
  // Height the content can move: content height - viewport height (0 when it fits).
  float ScrollRange() const;
  // Seconds a flicked list glides before it rests.
  static constexpr float GLIDE_TIME = 0.45f;
  // Whether the list is still gliding after a flick.
  bool Gliding() const { return gliding_; }
  // Speed of the finger, content units per second (up = positive), while dragging.
  float Velocity() const { return velocity_; }

  bool TakesPress() const override { return false; }
  bool TakesDrag() const override { return true; }
  bool TakesWheel() const override { return true; }
  void OnPressWithin(const PointerEvent& e) override;
  void OnBeginDrag(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnEndDrag(const PointerEvent& e) override;
  void OnWheel(const PointerEvent& e) override;
  void Update(float dt) override;  // glides, and keeps the content inside its range
  std::unique_ptr<Component> Clone() const override;
  void OnCloned(const CloneMap& map) override;

 private:
  void SetOffset(float offset);  // content top below the viewport top, 0..ScrollRange()
  float Offset() const;
  void FoldMove(float dt);  // this frame's finger movement into the velocity
  Node* content_ = nullptr;
  float wheelStep_ = 16;
  bool dragging_ = false;
  float frameMove_ = 0;  // finger movement since the last Update
  float velocity_ = 0;
  bool gliding_ = false;
  float glideStart_ = 0;  // offset when the finger let go
  float glideSpeed_ = 0;  // speed then
  float glideTime_ = 0;   // seconds since
};

}  // namespace qf

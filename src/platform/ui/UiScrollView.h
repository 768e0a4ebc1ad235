#pragma once
// A vertical scroll view: its node's rectangle is the viewport (it clips what it shows), and the
// content node (a child with a UiRect, pivot and anchor at the top) moves up and down inside it.
// NormalizedPosition() is 1 at the top of the content and 0 at the bottom. Dragging and the mouse
// wheel scroll it; a drag that starts on a button inside hands the press over to the scroll.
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

  bool TakesPress() const override { return false; }
  bool TakesDrag() const override { return true; }
  bool TakesWheel() const override { return true; }
  void OnBeginDrag(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnWheel(const PointerEvent& e) override;
  void Update(float dt) override;  // keeps the content inside its range
  std::unique_ptr<Component> Clone() const override;
  void OnCloned(const CloneMap& map) override;

 private:
  void SetOffset(float offset);  // content top below the viewport top, 0..ScrollRange()
  float Offset() const;
  Node* content_ = nullptr;
  float wheelStep_ = 16;
};

}  // namespace qf

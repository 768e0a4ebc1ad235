#pragma once
// One arrangement of the three touch areas. A touch runs the area's command through the manager
// and then flashes the area's overlay; on the title the manager makes the areas flash in turn.
#include "platform/core/Component.h"
#include "platform/ui/UiImage.h"

namespace qf {

class InputPanelManager;

class InputPanel : public Component {
 public:
  InputPanelManager* INPUT_PANEL_MANAGER = nullptr;
  UiImage* IMG_SCREEN_1 = nullptr;
  UiImage* IMG_SCREEN_2 = nullptr;
  UiImage* IMG_SCREEN_3 = nullptr;

  // Bound to the touch areas (on press).
  void TouchPanel1();
  void TouchPanel2();
  void TouchPanel3();
  // Starts a flash of one overlay; nullptr runs the slow sweep over all three areas.
  void DoFlash(UiImage* target);
  // Flashes the next area of the title demo unless a flash is still running.
  void DoDemoFlash();
  void CheckWiring(WiringCheck& w) const override;

  void Update(float dt) override;

  float GetFlashCount() const { return mFlashCount; }
  int GetDemoCount() const { return mDemoCount; }

 private:
  void FadeFlash(float dt);

  float mFlashCount = 0;
  UiImage* mImageFlashTarget = nullptr;
  int mDemoCount = 0;
};

}  // namespace qf

#include "flow/InputPanel.h"

#include <algorithm>

#include "core/MyImageUtil.h"
#include "flow/InputPanelManager.h"
#include "persistence/Global.h"
#include "platform/core/Wiring.h"

namespace qf {

void InputPanel::CheckWiring(WiringCheck& w) const {
  // Optional by design: a panel alone still flashes its areas (its touches then go nowhere).
  w.optional(INPUT_PANEL_MANAGER, "INPUT_PANEL_MANAGER");
  w.need(IMG_SCREEN_1, "IMG_SCREEN_1").need(IMG_SCREEN_2, "IMG_SCREEN_2");
  w.need(IMG_SCREEN_3, "IMG_SCREEN_3");
}

void InputPanel::TouchPanel1() {
  if (INPUT_PANEL_MANAGER) INPUT_PANEL_MANAGER->DoTouchProcess1();
  DoFlash(IMG_SCREEN_1);
}

void InputPanel::TouchPanel2() {
  if (INPUT_PANEL_MANAGER) INPUT_PANEL_MANAGER->DoTouchProcess2();
  DoFlash(IMG_SCREEN_2);
}

void InputPanel::TouchPanel3() {
  if (INPUT_PANEL_MANAGER) INPUT_PANEL_MANAGER->DoTouchProcess3();
  DoFlash(IMG_SCREEN_3);
}

void InputPanel::DoFlash(UiImage* target) {
  // A new flash cuts the running one short.
  MyImageUtil::SetOpacity(IMG_SCREEN_1, 0);
  MyImageUtil::SetOpacity(IMG_SCREEN_2, 0);
  MyImageUtil::SetOpacity(IMG_SCREEN_3, 0);
  mFlashCount = Global::Instance().GetShareData().mFlashTime;
  if (!target) mFlashCount *= 4;
  mImageFlashTarget = target;
}

void InputPanel::DoDemoFlash() {
  if (mFlashCount > 0) return;
  UiImage* const screens[3] = {IMG_SCREEN_1, IMG_SCREEN_2, IMG_SCREEN_3};
  DoFlash(screens[mDemoCount]);
  mDemoCount = (mDemoCount + 1) % 3;
}

void InputPanel::Update(float dt) { FadeFlash(dt); }

void InputPanel::FadeFlash(float dt) {
  if (mFlashCount <= 0) return;
  const ShareData& share = Global::Instance().GetShareData();
  const float T = share.mFlashTime;
  const float B = share.mFlashBrightness;
  mFlashCount = std::max(0.0f, mFlashCount - dt);

  if (mImageFlashTarget) {
    // A flash time of 0 never gets here (the count starts at 0), so T > 0.
    MyImageUtil::SetOpacity(*mImageFlashTarget, T > 0 ? B * mFlashCount / T : 0);
    return;
  }

  // The sweep: each area fades from B to 0 in turn, area 1 first, over 4T in all.
  const float s = T > 0 ? mFlashCount / (3 * T) : 0;
  if (s > 0.85f) return;
  float a1 = 0, a2 = 0, a3 = 0;
  if (s > 0.6f) {
    a1 = B * (s - 0.6f) * 4;
  } else if (s > 0.35f) {
    a2 = B * (s - 0.35f) * 4;
  } else if (s > 0.1f) {
    a3 = B * (s - 0.1f) * 4;
  }
  MyImageUtil::SetOpacity(IMG_SCREEN_1, a1);
  MyImageUtil::SetOpacity(IMG_SCREEN_2, a2);
  MyImageUtil::SetOpacity(IMG_SCREEN_3, a3);
}

}  // namespace qf

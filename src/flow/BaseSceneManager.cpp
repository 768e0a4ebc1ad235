#include "flow/BaseSceneManager.h"

#include "persistence/Global.h"
#include "platform/core/Input.h"
#include "platform/services/ShareSheet.h"

namespace qf {

bool BaseSceneManager::IsLongPhone(int width, int height) {
  if (width <= 0) return false;
  return static_cast<double>(height) / static_cast<double>(width) >= 2.0;
}

void BaseSceneManager::Start() {
  mTimeMeter = 0;
  mEscapeKeyFlg = false;
  mPauseFlg = false;
  SubStart();
  // Fill the per-second displays on the very first frame.
  SubUpdateBySec();
}

void BaseSceneManager::Update(float deltaTime) {
  mTimeMeter += deltaTime;
  if (mTimeMeter >= 1.0f) {
    SubUpdateBySec();
    // A long frame yields one tick only; the excess is dropped.
    mTimeMeter = 0;
    Global::Instance().GetSystemSD().AddTotalPlayTime();
  }
  SubUpdate(deltaTime);

  // While the share sheet is up the back key is its own: it closes the sheet, nothing else.
  const bool held = Input::BackKeyHeld();
  if (held && !mEscapeKeyFlg && !ShareSheet::IsOverlayOpen()) SubBackKeyAction();
  mEscapeKeyFlg = held;
}

void BaseSceneManager::OnApplicationPause(bool pauseFlg) {
  if (pauseFlg) {
    SubOnPauseAction();
    mPauseFlg = true;
  } else if (mPauseFlg) {
    SubOnResumeAction();
    mPauseFlg = false;
  }
}

}  // namespace qf

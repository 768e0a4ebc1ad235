#include "flow/StageManager.h"

#include <algorithm>

#include "core/MyNodeUtil.h"
#include "platform/core/Node.h"

namespace qf {

namespace {
constexpr float kFloorDiffY = 24.0f;  // one floor spacing, as the floor pool lays them
}

void StageManager::InitStageManager() {
  mScrollCount = 0;
  UpdateScrollPos(0);
}

void StageManager::DoScroll() {
  mScrollCount = SCROLL_TIME;
  UpdateScrollPos(1.0f);
}

void StageManager::UpdateStageManager(float deltaTime) {
  if (mScrollCount > 0) {
    mScrollCount = std::max(0.0f, mScrollCount - deltaTime);
    UpdateScrollPos(mScrollCount / SCROLL_TIME);
  }
}

void StageManager::UpdateScrollPos(float ratio) {
  // Hold for the first half while the hero climbs, then slide down linearly.
  const float y = ratio > 0.5f ? kFloorDiffY : 2.0f * ratio * kFloorDiffY;
  MyNodeUtil::SetLocalPositionY(*GetNode(), y);
}

}  // namespace qf

#pragma once
// Sits on the stage node under which the whole tower hangs. When the hero climbs, the floor pool
// re-lays every floor one spacing lower at once; the stage hides that jump by standing one
// spacing higher, holds still while the hero climbs, then slides down to rest.
#include "platform/core/Component.h"

namespace qf {

class StageManager : public Component {
 public:
  static constexpr float SCROLL_TIME = 0.6f;

  // Every title opens with the stage at rest: a scroll cut short by a death ends here.
  void InitStageManager();
  void DoScroll();
  void UpdateStageManager(float deltaTime);

  float GetScrollCount() const { return mScrollCount; }

 private:
  void UpdateScrollPos(float ratio);

  float mScrollCount = 0;
};

}  // namespace qf

/*
 * Measures steps from step 4, where X is 0: step 9 gives 5 blocks, or -5 on even floors.
 */
#include "core/GameCalcUtil.h"

#include "core/GameConst.h"

namespace qf {

float GameCalcUtil::CalcStepPosX(int floorNum, int stepNum) {
  const int fromMiddle = IsLeftDirFloor(floorNum) ? 4 - stepNum : stepNum - 4;
  return static_cast<float>(fromMiddle) * GameConst::BLOCK_SIZE;
}

}  // namespace qf

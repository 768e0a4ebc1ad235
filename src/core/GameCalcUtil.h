#pragma once
// Small rules of the tower's geometry shared by the world, the floors and the units.

namespace qf {

class GameCalcUtil {
 public:
  GameCalcUtil() = delete;

  // Even floors (2, 4, ... and the ground floor 0) are walked right to left; odd floors left to
  // right. Tested on the lowest bit, so floor -1 counts as odd.
  static bool IsLeftDirFloor(int floorNum) { return (floorNum & 1) == 0; }

  // Local X of a step: step 0 of an odd floor lies at -48, step 9 at +60; even floors mirrored.
  // Step 8 of one floor and step 0 of the next share the same X.
  static float CalcStepPosX(int floorNum, int stepNum);
};

}  // namespace qf

#pragma once
// Game-wide constants.

namespace qf {

class GameConst {
 public:
  GameConst() = delete;

  // Cap of every value that counts up (coins, totals); the started-run counter wraps to 0 here.
  static constexpr int MAX_INT_VALUE = 999999999;
  // Width of one step of a floor, in stage units.
  static constexpr float BLOCK_SIZE = 12.0f;
};

}  // namespace qf

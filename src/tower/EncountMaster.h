#pragma once

#include <array>
#include <cstdint>

#include "tower/MonsterId.h"

namespace qf {

class RunRandom;

// Which monster stands on each step: one encounter row per floor for floors 1 to 22, and from
// floor 23 up a row drawn from a pool of eighteen for every floor. Also tells which monsters a
// player has met, by best score.
//
// A row is a ten-digit number 1 O AA BB CC DD: a leading 1, an option digit O and four
// MonsterId values, the slots 0 to 3, drawn with the weights 40, 30, 20 and 10 %. A ZERO slot
// stands for the favourite monster of the worn armor.
class EncountMaster {
 public:
  static constexpr int DATA_NUM = 41;
  static constexpr int RANDOM_START_FLOOR = 23;
  static constexpr int SLOT_NUM = 4;
  static constexpr int RANDOM_ENCOUNT_NUM = 13;
  // Tries per step before the step settles for a plant.
  static constexpr int LOTTERY_MONSTER_RETRY_NUM = 3;
  // Share of the weapon's disliked monster that turns into a plant.
  static constexpr float HATE_MONSTER_CHANGE_RATIO = 0.2f;

  static const std::array<int32_t, DATA_NUM> DATA_ARRAY;
  static const std::array<MonsterId::ID, RANDOM_ENCOUNT_NUM> RANDOM_ENCOUNT_ARRAY;

  EncountMaster() = delete;

  // The row of the floor last asked for, kept so that every step of a floor from 23 up draws
  // from the one row drawn for that floor. A plain value: each run (each tower) has its own.
  struct LotteryCache {
    int floor = -999;
    int optionIdx = 0;
    int rowIdx = -1;  // which row of DATA_ARRAY serves the floor (-1 before the first draw)
    std::array<MonsterId::ID, SLOT_NUM> monsters{MonsterId::ZERO, MonsterId::ZERO, MonsterId::ZERO,
                                                 MonsterId::ZERO};
    bool operator==(const LotteryCache&) const = default;
  };

  // One draw from the floor's row (may be ZERO). Every floor from 23 up, and any negative one,
  // keeps one random row for as long as it is asked for in a row.
  static MonsterId::ID LotteryMonster(int floor, LotteryCache& cache, RunRandom& random);
  // One uniform draw from the random-encounter list.
  static MonsterId::ID LotteryMonsterEx(RunRandom& random);
  // Whether a player with this best score has met the kind.
  static bool IsUnlockMonster(MonsterId::ID id, int bestScore);

  // The kind for step `stepNum` of playable floor `floorNum`, given the kind on the step before:
  // step 0 is empty, step 9 the wall needle; otherwise up to three draws from the floor's row,
  // ZERO filled with the favourite monster, the disliked monster turned into a plant one time in
  // five, and the placement rules of the catalogue; a plant after three refused draws.
  // The floor passes the favourite and disliked monsters of the worn skins.
  static MonsterId::ID LotteryMonsterId(int floorNum, int stepNum, MonsterId::ID prevMnsId,
                                        MonsterId::ID favoriteMonsterId,
                                        MonsterId::ID hateMonsterId, LotteryCache& cache,
                                        RunRandom& random);

  // Decoding of a row value.
  static int GetRowOption(int32_t row);
  static MonsterId::ID GetRowSlot(int32_t row, int slot);
};

}  // namespace qf

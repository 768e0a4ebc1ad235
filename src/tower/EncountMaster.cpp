#include "tower/EncountMaster.h"

#include "core/RunRandom.h"

namespace qf {

// Row i serves floor i for floors 0 to 22; rows 23 to 40 are the pool of the floors above.
const std::array<int32_t, EncountMaster::DATA_NUM> EncountMaster::DATA_ARRAY = {
    1000000000,  // 0: option 0, ZERO ZERO ZERO ZERO
    1009080900,  // 1: option 0, PLANT SLIME PLANT ZERO
    1007090800,  // 2: option 0, NEEDLE_DOWN PLANT SLIME ZERO
    1009060807,  // 3: option 0, PLANT NEEDLE_UP SLIME NEEDLE_DOWN
    1007170909,  // 4: option 0, NEEDLE_DOWN MUDEYE PLANT PLANT
    1009171306,  // 5: option 0, PLANT MUDEYE BAT NEEDLE_UP
    1006130700,  // 6: option 0, NEEDLE_UP BAT NEEDLE_DOWN ZERO
    1009150807,  // 7: option 0, PLANT GHOST SLIME NEEDLE_DOWN
    1015130915,  // 8: option 0, GHOST BAT PLANT GHOST
    1011090911,  // 9: option 0, CACTUS PLANT PLANT CACTUS
    1011060700,  // 10: option 0, CACTUS NEEDLE_UP NEEDLE_DOWN ZERO
    1009101509,  // 11: option 0, PLANT FLAME GHOST PLANT
    1013100906,  // 12: option 0, BAT FLAME PLANT NEEDLE_UP
    1014060906,  // 13: option 0, MOLER NEEDLE_UP PLANT NEEDLE_UP
    1011140900,  // 14: option 0, CACTUS MOLER PLANT ZERO
    1012090911,  // 15: option 0, MUSH PLANT PLANT CACTUS
    1012130913,  // 16: option 0, MUSH BAT PLANT BAT
    1009191209,  // 17: option 0, PLANT DRILLSLIME MUSH PLANT
    1007190908,  // 18: option 0, NEEDLE_DOWN DRILLSLIME PLANT SLIME
    1009191609,  // 19: option 0, PLANT DRILLSLIME GLOOM PLANT
    1015160915,  // 20: option 0, GHOST GLOOM PLANT GHOST
    1018090909,  // 21: option 0, MANEATER PLANT PLANT PLANT
    1007180917,  // 22: option 0, NEEDLE_DOWN MANEATER PLANT MUDEYE
    1310101010,  // 23: option 3, FLAME FLAME FLAME FLAME
    1314141414,  // 24: option 3, MOLER MOLER MOLER MOLER
    1315151515,  // 25: option 3, GHOST GHOST GHOST GHOST
    1317171717,  // 26: option 3, MUDEYE MUDEYE MUDEYE MUDEYE
    1318181818,  // 27: option 3, MANEATER MANEATER MANEATER MANEATER
    1307141407,  // 28: option 3, NEEDLE_DOWN MOLER MOLER NEEDLE_DOWN
    1900000000,  // 29: option 9, ZERO ZERO ZERO ZERO
    1213151016,  // 30: option 2, BAT GHOST FLAME GLOOM
    1317111818,  // 31: option 3, MUDEYE CACTUS MANEATER MANEATER
    1314101908,  // 32: option 3, MOLER FLAME DRILLSLIME SLIME
    1318161908,  // 33: option 3, MANEATER GLOOM DRILLSLIME SLIME
    1319121111,  // 34: option 3, DRILLSLIME MUSH CACTUS CACTUS
    1315130613,  // 35: option 3, GHOST BAT NEEDLE_UP BAT
    1314071906,  // 36: option 3, MOLER NEEDLE_DOWN DRILLSLIME NEEDLE_UP
    1113161200,  // 37: option 1, BAT GLOOM MUSH ZERO
    1117151900,  // 38: option 1, MUDEYE GHOST DRILLSLIME ZERO
    1110181200,  // 39: option 1, FLAME MANEATER MUSH ZERO
    1113121611,  // 40: option 1, BAT MUSH GLOOM CACTUS
};

const std::array<MonsterId::ID, EncountMaster::RANDOM_ENCOUNT_NUM>
    EncountMaster::RANDOM_ENCOUNT_ARRAY = {
        MonsterId::SLIME,      MonsterId::MUDEYE,    MonsterId::GHOST,       MonsterId::FLAME,
        MonsterId::CACTUS,     MonsterId::NEEDLE_UP, MonsterId::NEEDLE_DOWN, MonsterId::MOLER,
        MonsterId::MUSH,       MonsterId::BAT,       MonsterId::GLOOM,       MonsterId::MANEATER,
        MonsterId::DRILLSLIME,
};

namespace {

// Options of a row.
constexpr int OPTION_NEEDLE_OR_PLANT = 1;  // 20 %: a needle or a plant instead
constexpr int OPTION_FEW_EMPTY = 2;        // 5 %: ZERO
constexpr int OPTION_SOME_EMPTY = 3;       // 10 %: ZERO
constexpr int OPTION_RANDOM_LIST = 9;      // every step from the random-encounter list

constexpr float NEEDLE_OR_PLANT_RATIO = 0.2f;
constexpr float FEW_EMPTY_RATIO = 0.05f;
constexpr float SOME_EMPTY_RATIO = 0.1f;

// Slot weights 40, 30, 20, 10 %, as running sums.
constexpr float SLOT0_LIMIT = 0.4f;
constexpr float SLOT1_LIMIT = 0.7f;
constexpr float SLOT2_LIMIT = 0.9f;

}  // namespace

int EncountMaster::GetRowOption(int32_t row) { return row / 100000000 % 10; }

MonsterId::ID EncountMaster::GetRowSlot(int32_t row, int slot) {
  static constexpr int32_t DIVISORS[SLOT_NUM] = {1000000, 10000, 100, 1};
  if (slot < 0 || slot >= SLOT_NUM) return MonsterId::ZERO;
  return static_cast<MonsterId::ID>(row / DIVISORS[slot] % 100);
}

MonsterId::ID EncountMaster::LotteryMonster(int floor, LotteryCache& cache, RunRandom& random) {
  if (floor != cache.floor) {
    cache.floor = floor;
    const int rowIdx = (floor >= 0 && floor < RANDOM_START_FLOOR)
                           ? floor
                           : random.Range(RANDOM_START_FLOOR, DATA_NUM);
    const int32_t row = DATA_ARRAY[static_cast<size_t>(rowIdx)];
    cache.rowIdx = rowIdx;
    cache.optionIdx = GetRowOption(row);
    for (int slot = 0; slot < SLOT_NUM; ++slot)
      cache.monsters[static_cast<size_t>(slot)] = GetRowSlot(row, slot);
  }

  switch (cache.optionIdx) {
    case OPTION_NEEDLE_OR_PLANT:
      if (random.Value() < NEEDLE_OR_PLANT_RATIO) {
        static constexpr MonsterId::ID SURPRISES[3] = {MonsterId::NEEDLE_DOWN, MonsterId::NEEDLE_UP,
                                                       MonsterId::PLANT};
        return SURPRISES[random.Range(0, 3)];
      }
      break;
    case OPTION_FEW_EMPTY:
      if (random.Value() < FEW_EMPTY_RATIO) return MonsterId::ZERO;
      break;
    case OPTION_SOME_EMPTY:
      if (random.Value() < SOME_EMPTY_RATIO) return MonsterId::ZERO;
      break;
    case OPTION_RANDOM_LIST: return LotteryMonsterEx(random);
    default: break;
  }

  const float r = random.Value();
  if (r < SLOT0_LIMIT) return cache.monsters[0];
  if (r < SLOT1_LIMIT) return cache.monsters[1];
  if (r < SLOT2_LIMIT) return cache.monsters[2];
  return cache.monsters[3];
}

MonsterId::ID EncountMaster::LotteryMonsterEx(RunRandom& random) {
  return RANDOM_ENCOUNT_ARRAY[static_cast<size_t>(random.Range(0, RANDOM_ENCOUNT_NUM))];
}

bool EncountMaster::IsUnlockMonster(MonsterId::ID id, int bestScore) {
  // The score (floor x 10 + step) at which the kind first stands in the floor rows.
  int unlockScore;
  switch (id) {
    case MonsterId::NEEDLE_SIDE: unlockScore = -9; break;
    case MonsterId::SLIME: unlockScore = 10; break;
    case MonsterId::NEEDLE_DOWN: unlockScore = 20; break;
    case MonsterId::NEEDLE_UP: unlockScore = 30; break;
    case MonsterId::MUDEYE: unlockScore = 40; break;
    case MonsterId::BAT: unlockScore = 50; break;
    case MonsterId::GHOST: unlockScore = 70; break;
    case MonsterId::CACTUS: unlockScore = 90; break;
    case MonsterId::FLAME: unlockScore = 110; break;
    case MonsterId::MOLER: unlockScore = 130; break;
    case MonsterId::MUSH: unlockScore = 150; break;
    case MonsterId::DRILLSLIME: unlockScore = 170; break;
    case MonsterId::GLOOM: unlockScore = 190; break;
    case MonsterId::MANEATER: unlockScore = 210; break;
    default: return true;
  }
  return bestScore >= unlockScore;
}

MonsterId::ID EncountMaster::LotteryMonsterId(int floorNum, int stepNum, MonsterId::ID prevMnsId,
                                              MonsterId::ID favoriteMonsterId,
                                              MonsterId::ID hateMonsterId, LotteryCache& cache,
                                              RunRandom& random) {
  if (stepNum == 0) return MonsterId::ZERO;
  if (stepNum == 9) return MonsterId::NEEDLE_SIDE;

  for (int retry = 0; retry < LOTTERY_MONSTER_RETRY_NUM; ++retry) {
    MonsterId::ID id = LotteryMonster(floorNum, cache, random);
    if (id == MonsterId::ZERO) id = favoriteMonsterId;
    // Only a disliked monster costs a draw.
    if (id == hateMonsterId && random.Value() < HATE_MONSTER_CHANGE_RATIO) id = MonsterId::PLANT;
    if (MonsterId::IsAblePutNear(id, prevMnsId) && MonsterId::IsAblePutPosition(id, stepNum))
      return id;
  }
  return MonsterId::PLANT;
}

}  // namespace qf

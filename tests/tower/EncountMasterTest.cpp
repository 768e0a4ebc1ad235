#include "tower/EncountMaster.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>

#include "core/RunRandom.h"
#include "persistence/ShareData.h"
#include "persistence/SystemSaveData.h"
#include "tower/ArmorId.h"
#include "tower/WeaponId.h"

namespace qf {
namespace {

using M = MonsterId;
using Shares = std::map<M::ID, double>;

constexpr int DRAWS = 200000;
// Far wider than the noise of 200000 draws (about 0.001 for a 30 % share), far narrower than a
// fault.
constexpr double SHARE_TOLERANCE = 0.01;

// One lottery, as a run keeps it: its row cache and its random stream.
EncountMaster::LotteryCache gCache;
RunRandom gRandom;

void Reseed(uint64_t seed) { gRandom = RunRandom(seed); }

M::ID LotteryMonster(int floor) { return EncountMaster::LotteryMonster(floor, gCache, gRandom); }

M::ID LotteryMonsterId(int floorNum, int stepNum, M::ID prev, M::ID favorite, M::ID hate) {
  return EncountMaster::LotteryMonsterId(floorNum, stepNum, prev, favorite, hate, gCache, gRandom);
}

// A floor number whose cached row is `row`: the fixed rows serve their own floor, pool rows are
// found by asking for fresh floors until the pool hands out that row.
int FloorWithRow(int row) {
  if (row < EncountMaster::RANDOM_START_FLOOR) {
    LotteryMonster(row);
    return row;
  }
  for (int floor = 1000;; ++floor) {
    LotteryMonster(floor);
    if (gCache.rowIdx == row) return floor;
  }
}

template <class Draw>
Shares DrawShares(Draw draw, int draws = DRAWS) {
  std::map<M::ID, int> counts;
  for (int i = 0; i < draws; ++i) ++counts[draw()];
  Shares shares;
  for (auto [id, n] : counts) shares[id] = double(n) / draws;
  return shares;
}

void ExpectShares(const Shares& seen, const Shares& expected) {
  for (auto [id, share] : expected) {
    const auto it = seen.find(id);
    EXPECT_NEAR(it == seen.end() ? 0.0 : it->second, share, SHARE_TOLERANCE) << M::GetIdName(id);
  }
  for (auto [id, share] : seen)
    EXPECT_TRUE(expected.count(id)) << "unexpected " << M::GetIdName(id) << " " << share;
}

// One floor's steps as the floor builds them: step 1 of floor 1 is always empty.
std::array<M::ID, 10> DrawFloor(int floorNum, M::ID favorite, M::ID hate) {
  std::array<M::ID, 10> steps{};
  M::ID prev = M::ZERO;
  for (int step = 0; step < 10; ++step) {
    steps[step] = (floorNum == 1 && step == 1)
                      ? M::ZERO
                      : LotteryMonsterId(floorNum, step, prev, favorite, hate);
    prev = steps[step];
  }
  return steps;
}

TEST(EncountMasterTest, RowsDecodeToValidKindsAndUnlockAtTheirFirstFloor) {
  std::map<M::ID, int> firstScore;
  for (int row = 0; row < EncountMaster::DATA_NUM; ++row) {
    const int32_t value = EncountMaster::DATA_ARRAY[row];
    EXPECT_EQ(value / 1000000000, 1) << row;
    for (int slot = 0; slot < EncountMaster::SLOT_NUM; ++slot) {
      const M::ID id = EncountMaster::GetRowSlot(value, slot);
      EXPECT_TRUE(id == M::ZERO || (id >= M::NEEDLE_UP && id < M::NUM))
          << "row " << row << " slot " << slot;
      if (row >= 1 && row < EncountMaster::RANDOM_START_FLOOR && !firstScore.count(id))
        firstScore[id] = row * 10;
    }
  }
  EXPECT_EQ(EncountMaster::GetRowOption(EncountMaster::DATA_ARRAY[29]), 9);
  EXPECT_EQ(EncountMaster::GetRowSlot(EncountMaster::DATA_ARRAY[22], 3), M::MUDEYE);

  // A kind is met when the best score reaches the first floor that holds it.
  for (auto [id, score] : firstScore) {
    if (id == M::ZERO || id == M::PLANT) continue;
    EXPECT_FALSE(EncountMaster::IsUnlockMonster(id, score - 1)) << M::GetIdName(id);
    EXPECT_TRUE(EncountMaster::IsUnlockMonster(id, score)) << M::GetIdName(id);
  }
  EXPECT_EQ(firstScore.size(),
            15u);  // the empty slot, the floor and ceiling needles, the twelve monsters
  EXPECT_FALSE(EncountMaster::IsUnlockMonster(M::FLAME, 109));
  EXPECT_TRUE(EncountMaster::IsUnlockMonster(M::FLAME, 110));
  EXPECT_TRUE(EncountMaster::IsUnlockMonster(M::NEEDLE_SIDE, -9));
  EXPECT_FALSE(EncountMaster::IsUnlockMonster(M::NEEDLE_SIDE, -10));
  for (auto id : {M::ZERO, M::MAGMA, M::COIN, M::COIN_EFFECT, M::UNKNOWN, M::PLANT, M::NUM}) {
    EXPECT_TRUE(EncountMaster::IsUnlockMonster(id, INT32_MIN)) << M::GetIdName(id);
  }
}

TEST(EncountMasterTest, FloorOneGivesPlantSlimeAndTheFavourite) {
  Reseed(1);
  ExpectShares(DrawShares([] { return LotteryMonster(1); }),
               {{M::PLANT, 0.6}, {M::SLIME, 0.3}, {M::ZERO, 0.1}});
  // A weapon whose disliked monster is not on the floor changes nothing.
  ExpectShares(DrawShares([] { return LotteryMonsterId(1, 4, M::ZERO, M::MUDEYE, M::CACTUS); }),
               {{M::PLANT, 0.6}, {M::SLIME, 0.3}, {M::MUDEYE, 0.1}});
  // Before any skin is applied the empty slot holds a plant.
  ShareData share;
  ExpectShares(DrawShares([&] {
                 return LotteryMonsterId(1, 4, M::ZERO, share.mFavariteMonsterId,
                                         share.mHateMonsterId);
               }),
               {{M::PLANT, 0.7}, {M::SLIME, 0.3}});
  // A new player's skins: the favourite and the disliked monster are both the slime, so every
  // slime, from slot 1 or slot 3, turns into a plant one time in five.
  SystemSaveData record;
  record.InitSystemSaveData();
  share.mHateMonsterId = WeaponId::GetHateMonster(record.GetSkinWeaponId());
  share.mFavariteMonsterId = ArmorId::GetFavoriteMonster(record.GetSkinArmorId());
  ASSERT_EQ(share.mHateMonsterId, M::SLIME);
  ASSERT_EQ(share.mFavariteMonsterId, M::SLIME);
  ExpectShares(DrawShares([&] {
                 return LotteryMonsterId(1, 4, M::ZERO, share.mFavariteMonsterId,
                                         share.mHateMonsterId);
               }),
               {{M::PLANT, 0.6 + 0.4 * 0.2}, {M::SLIME, 0.4 * 0.8}});
}

TEST(EncountMasterTest, DislikedMonsterTurnsIntoAPlantOneTimeInFive) {
  Reseed(2);
  ExpectShares(DrawShares([] { return LotteryMonsterId(1, 4, M::ZERO, M::PLANT, M::SLIME); }),
               {{M::PLANT, 0.7 + 0.3 * 0.2}, {M::SLIME, 0.3 * 0.8}});

  // Only a disliked draw costs a random draw: the generator ends in the same place whether the
  // weapon dislikes nothing on the floor or nothing at all.
  auto nextDrawAfterFloors = [&](M::ID hate) {
    Reseed(3);
    for (int i = 0; i < 500; ++i) DrawFloor(1, M::PLANT, hate);
    return gRandom.Value();
  };
  EXPECT_EQ(nextDrawAfterFloors(M::ZERO), nextDrawAfterFloors(M::GHOST));
  EXPECT_NE(nextDrawAfterFloors(M::ZERO), nextDrawAfterFloors(M::SLIME));
}

TEST(EncountMasterTest, FavouriteFillsEmptySlots) {
  Reseed(4);
  // Floor 2: NEEDLE_DOWN, PLANT, SLIME and an empty slot 3. The fighter suit favours the floor
  // needle.
  const M::ID favorite = ArmorId::GetFavoriteMonster(ArmorId::FIGHTERSUIT);
  ASSERT_EQ(favorite, M::NEEDLE_UP);
  ExpectShares(DrawShares([&] { return LotteryMonsterId(2, 4, M::PLANT, favorite, M::BAT); }),
               {{M::NEEDLE_DOWN, 0.4}, {M::PLANT, 0.3}, {M::SLIME, 0.2}, {M::NEEDLE_UP, 0.1}});
  // With no armor the empty slot stays an empty step.
  ExpectShares(DrawShares([&] { return LotteryMonsterId(2, 4, M::PLANT, M::ZERO, M::BAT); }),
               {{M::NEEDLE_DOWN, 0.4}, {M::PLANT, 0.3}, {M::SLIME, 0.2}, {M::ZERO, 0.1}});
}

TEST(EncountMasterTest, StepsAfterRefusedDrawsSettleForAPlant) {
  Reseed(5);
  // Floor 6 holds NEEDLE_UP, BAT, NEEDLE_DOWN and the favourite: behind a floor needle every one
  // of them is refused when the favourite is a floor needle too.
  for (int i = 0; i < 2000; ++i) {
    ASSERT_EQ(LotteryMonsterId(6, 3, M::NEEDLE_UP, M::NEEDLE_UP, M::ZERO), M::PLANT);
  }
  // Floor 3 (PLANT, NEEDLE_UP, SLIME, NEEDLE_DOWN) behind a floor needle: both needles, 40 % of
  // the draws, are refused; three refusals in a row give the plant.
  const double tries = 1 + 0.4 + 0.4 * 0.4;
  ExpectShares(DrawShares([] { return LotteryMonsterId(3, 5, M::NEEDLE_UP, M::SLIME, M::ZERO); }),
               {{M::PLANT, 0.4 * tries + 0.4 * 0.4 * 0.4}, {M::SLIME, 0.2 * tries}});
  EXPECT_EQ(LotteryMonsterId(3, 0, M::NEEDLE_UP, M::SLIME, M::ZERO), M::ZERO);
  EXPECT_EQ(LotteryMonsterId(3, 9, M::NEEDLE_DOWN, M::SLIME, M::ZERO), M::NEEDLE_SIDE);
}

TEST(EncountMasterTest, WholeFloorsKeepThePlacementRules) {
  struct Skins {
    M::ID favorite, hate;
  };
  const Skins skins[] = {{M::SLIME, M::SLIME},
                         {M::NEEDLE_UP, M::ZERO},
                         {M::BAT, M::MOLER},
                         {M::ZERO, M::ZERO},
                         {M::NEEDLE_DOWN, M::BAT}};
  Reseed(6);
  int stepEightDraws = 0;
  for (const Skins& s : skins) {
    for (int floor = 1; floor <= 60; ++floor) {
      std::set<M::ID> allowed = {M::PLANT, s.favorite};
      if (floor < EncountMaster::RANDOM_START_FLOOR) {
        for (int slot = 0; slot < EncountMaster::SLOT_NUM; ++slot) {
          const M::ID id = EncountMaster::GetRowSlot(EncountMaster::DATA_ARRAY[floor], slot);
          if (id != M::ZERO) allowed.insert(id);
        }
      }
      for (int trial = 0; trial < 200; ++trial) {
        const auto steps = DrawFloor(floor, s.favorite, s.hate);
        SCOPED_TRACE(testing::Message()
                     << "floor " << floor << " favourite " << M::GetIdName(s.favorite));
        ASSERT_EQ(steps[0], M::ZERO);
        ASSERT_EQ(steps[9], M::NEEDLE_SIDE);
        if (floor == 1) {
          ASSERT_EQ(steps[1], M::ZERO);
        }
        ASSERT_NE(steps[8], M::NEEDLE_DOWN);
        ASSERT_NE(steps[8], M::BAT);
        ++stepEightDraws;
        for (int step = 1; step < 9; ++step) {
          ASSERT_TRUE(M::IsAblePutNear(steps[step], steps[step - 1])) << "step " << step;
          if (floor < EncountMaster::RANDOM_START_FLOOR && !(floor == 1 && step == 1)) {
            ASSERT_TRUE(allowed.count(steps[step]))
                << M::GetIdName(steps[step]) << " on step " << step;
          }
        }
      }
    }
  }
  EXPECT_EQ(stepEightDraws, 5 * 60 * 200);
}

TEST(EncountMasterTest, FloorsFromTwentyThreeKeepOneRowUntilAnotherFloorIsAsked) {
  Reseed(7);
  std::map<int, int> rowCounts;
  int redrawnDifferently = 0;
  constexpr int TRIALS = 3600;
  for (int trial = 0; trial < TRIALS; ++trial) {
    LotteryMonster(30);
    const int firstRow = gCache.rowIdx;
    ASSERT_GE(firstRow, EncountMaster::RANDOM_START_FLOOR);
    ASSERT_LT(firstRow, EncountMaster::DATA_NUM);
    ++rowCounts[firstRow];
    for (int step = 1; step < 9; ++step) {
      LotteryMonster(30);
      ASSERT_EQ(gCache.rowIdx, firstRow);
    }
    LotteryMonster(31);
    LotteryMonster(30);
    if (gCache.rowIdx != firstRow) ++redrawnDifferently;
  }
  // Eighteen pool rows, equally likely; a floor asked for again gets a fresh row.
  EXPECT_EQ(rowCounts.size(), 18u);
  for (auto [row, n] : rowCounts) EXPECT_NEAR(n, TRIALS / 18.0, 60) << "row " << row;
  EXPECT_NEAR(double(redrawnDifferently) / TRIALS, 17.0 / 18.0, 0.03);
  // Floors below the ground count as pool floors too.
  LotteryMonster(-1);
  EXPECT_GE(gCache.rowIdx, EncountMaster::RANDOM_START_FLOOR);
  LotteryMonster(0);
  EXPECT_EQ(LotteryMonster(0), M::ZERO);
}

TEST(EncountMasterTest, RowOptionsShiftTheShares) {
  struct Case {
    int row;
    Shares expected;
  };
  const double surprise = 0.2 / 3;
  std::vector<Case> cases = {
      // option 1: a needle or a plant one time in five
      {37,
       {{M::NEEDLE_DOWN, surprise},
        {M::NEEDLE_UP, surprise},
        {M::PLANT, surprise},
        {M::BAT, 0.8 * 0.4},
        {M::GLOOM, 0.8 * 0.3},
        {M::MUSH, 0.8 * 0.2},
        {M::ZERO, 0.8 * 0.1}}},
      // option 2: 5 % empty
      {30,
       {{M::ZERO, 0.05},
        {M::BAT, 0.95 * 0.4},
        {M::GHOST, 0.95 * 0.3},
        {M::FLAME, 0.95 * 0.2},
        {M::GLOOM, 0.95 * 0.1}}},
      // option 3: 10 % empty
      {23, {{M::ZERO, 0.1}, {M::FLAME, 0.9}}},
      {28, {{M::ZERO, 0.1}, {M::NEEDLE_DOWN, 0.9 * 0.5}, {M::MOLER, 0.9 * 0.5}}},
      // option 0: the slots alone
      {17, {{M::PLANT, 0.5}, {M::DRILLSLIME, 0.3}, {M::MUSH, 0.2}}},
  };
  Shares uniform;
  for (M::ID id : EncountMaster::RANDOM_ENCOUNT_ARRAY)
    uniform[id] = 1.0 / EncountMaster::RANDOM_ENCOUNT_NUM;
  cases.push_back({29, uniform});  // option 9: the random-encounter list, needles included

  Reseed(8);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row);
    const int floor = FloorWithRow(c.row);
    ExpectShares(DrawShares([floor] { return LotteryMonster(floor); }), c.expected);
    EXPECT_EQ(gCache.rowIdx, c.row);
  }
}

}  // namespace
}  // namespace qf

/*
 * Checks the rule tables that the floors rely on when they place, animate and convert monsters:
 * picture index, action interval, coin conversion, placement and death text. The lookups are
 * static and share no state, so the tests need no fixture and can run in any order. Raw numbers
 * are cast to the enum to reach values outside the kinds, which must give neutral answers rather
 * than read past a table. Placement is split into two questions, one about the preceding monster
 * and one about the step.
 */
#include "tower/MonsterId.h"

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(MonsterIdTest, LookupsOutsideTheKindsAreNeutral) {
  for (int raw : {int(MonsterId::ZERO), int(MonsterId::NUM), -1, 21, 1000}) {
    const auto id = static_cast<MonsterId::ID>(raw);
    SCOPED_TRACE(raw);
    EXPECT_EQ(MonsterId::GetBasePicIndex(id), 0);
    // The interval is used as a divisor when turns advance, so the neutral value has to be 1 and
    // not 0.
    EXPECT_EQ(MonsterId::GetActionInterval(id), 1);
    EXPECT_EQ(MonsterId::GetDeathStr(id, true), "Damage");
    EXPECT_EQ(MonsterId::GetDeathStr(id, false), "やられた");
  }
  EXPECT_STREQ(MonsterId::GetIdName(static_cast<MonsterId::ID>(-3)), "???");
  EXPECT_STREQ(MonsterId::GetIdName(MonsterId::DRILLSLIME), "DRILLSLIME");
}

TEST(MonsterIdTest, PicturesAndIntervalsOfSharedLooks) {
  // Needles share their pictures, as do the coin and its effect, and the plant and the man eater.
  EXPECT_EQ(MonsterId::GetBasePicIndex(MonsterId::NEEDLE_SIDE), 9);
  EXPECT_EQ(MonsterId::GetBasePicIndex(MonsterId::NEEDLE_UP), 9);
  EXPECT_EQ(MonsterId::GetBasePicIndex(MonsterId::NEEDLE_DOWN), 9);
  EXPECT_EQ(MonsterId::GetBasePicIndex(MonsterId::COIN),
            MonsterId::GetBasePicIndex(MonsterId::COIN_EFFECT));
  // Two kinds can share a picture, so the index cannot be turned back into a kind.
  EXPECT_EQ(MonsterId::GetBasePicIndex(MonsterId::PLANT), 50);
  EXPECT_EQ(MonsterId::GetBasePicIndex(MonsterId::MANEATER), 50);
  EXPECT_EQ(MonsterId::GetBasePicIndex(MonsterId::DRILLSLIME), 57);
  EXPECT_EQ(MonsterId::GetActionInterval(MonsterId::MOLER), 9);
  EXPECT_EQ(MonsterId::GetActionInterval(MonsterId::NEEDLE_DOWN), 5);
  EXPECT_EQ(MonsterId::GetActionInterval(MonsterId::MAGMA), 2);
}

TEST(MonsterIdTest, OnlyTheEmptyStepAndNeedlesStayWhenTheFloorTurnsToCoins) {
  // The range runs one past each end. Values that are no kind, such as -1, count as convertible,
  // because the rule lists what stays and not what changes.
  for (int raw = -1; raw <= MonsterId::NUM + 1; ++raw) {
    const bool stays =
        raw == MonsterId::ZERO || (raw >= MonsterId::NEEDLE_SIDE && raw <= MonsterId::NEEDLE_DOWN);
    EXPECT_EQ(MonsterId::IsAbleChangeCoin(static_cast<MonsterId::ID>(raw)), !stays) << raw;
  }
}

// The first argument is the monster to be placed and the second the one on the step before it.
TEST(MonsterIdTest, PutNearRules) {
  using M = MonsterId;
  struct Case {
    M::ID id, prev;
    bool able;
  };
  // Two floor needles or two ceiling needles may not follow each other, nor may one type follow
  // the other, but wall needles may repeat.
  const Case cases[] = {
      {M::NEEDLE_UP, M::NEEDLE_UP, false},    {M::NEEDLE_DOWN, M::NEEDLE_DOWN, false},
      {M::NEEDLE_SIDE, M::NEEDLE_SIDE, true}, {M::DRILLSLIME, M::NEEDLE_UP, true},
      {M::NEEDLE_DOWN, M::NEEDLE_UP, false},  {M::NEEDLE_SIDE, M::NEEDLE_UP, true},
      {M::ZERO, M::NEEDLE_UP, true},          {M::NEEDLE_UP, M::NEEDLE_DOWN, false},
      {M::MOLER, M::NEEDLE_DOWN, false},      {M::BAT, M::NEEDLE_DOWN, true},
      {M::NEEDLE_UP, M::BAT, true},           {M::NEEDLE_DOWN, M::ZERO, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(M::IsAblePutNear(c.id, c.prev), c.able)
        << M::GetIdName(c.id) << " after " << M::GetIdName(c.prev);
  }
  // After a floor needle, of the kinds 7 to 18 exactly these five may follow.
  for (int raw = M::NEEDLE_DOWN; raw <= M::MANEATER; ++raw) {
    const auto id = static_cast<M::ID>(raw);
    const bool allowed =
        id == M::SLIME || id == M::PLANT || id == M::MUSH || id == M::GLOOM || id == M::MUDEYE;
    EXPECT_EQ(M::IsAblePutNear(id, M::NEEDLE_UP), allowed) << M::GetIdName(id);
  }
}

TEST(MonsterIdTest, StepEightRefusesCeilingNeedlesAndBats) {
  EXPECT_TRUE(MonsterId::IsAblePutPosition(MonsterId::BAT, 7));
  EXPECT_FALSE(MonsterId::IsAblePutPosition(MonsterId::BAT, 8));
  EXPECT_FALSE(MonsterId::IsAblePutPosition(MonsterId::NEEDLE_DOWN, 8));
  EXPECT_TRUE(MonsterId::IsAblePutPosition(MonsterId::NEEDLE_UP, 8));
  // Step 9 accepts a ceiling needle again, so the ban covers step 8 alone and not the steps from 8
  // upwards.
  EXPECT_TRUE(MonsterId::IsAblePutPosition(MonsterId::NEEDLE_DOWN, 9));
}

TEST(MonsterIdTest, DeathTexts) {
  // Kinds without an English text of their own get the same word as an unknown kind. The flag
  // picks the language: true for English, false for Japanese.
  EXPECT_EQ(MonsterId::GetDeathStr(MonsterId::SLIME, true), "Damage");
  EXPECT_EQ(MonsterId::GetDeathStr(MonsterId::PLANT, true), "Damage");
  EXPECT_EQ(MonsterId::GetDeathStr(MonsterId::MAGMA, false), "マグマで焼けた");
  EXPECT_EQ(MonsterId::GetDeathStr(MonsterId::MAGMA, true), "Burned by magma.");
  // One English text for the three needles, three Japanese ones.
  for (auto id : {MonsterId::NEEDLE_SIDE, MonsterId::NEEDLE_UP, MonsterId::NEEDLE_DOWN}) {
    EXPECT_EQ(MonsterId::GetDeathStr(id, true), "Skewering with a needle");
  }
  EXPECT_EQ(MonsterId::GetDeathStr(MonsterId::NEEDLE_SIDE, false), "壁の針に突っ込んだ");
  EXPECT_EQ(MonsterId::GetDeathStr(MonsterId::NEEDLE_UP, false), "床の針を踏んだ");
  EXPECT_EQ(MonsterId::GetDeathStr(MonsterId::NEEDLE_DOWN, false), "天井の針で串刺しになった");
  EXPECT_EQ(MonsterId::GetDeathStr(MonsterId::DRILLSLIME, false), "スライムドリルに貫かれた");
}

}  // namespace
}  // namespace qf

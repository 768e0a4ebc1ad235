// The run's clock, score, coins and magma stepped alone, with no scene, engine or record.
#include <gtest/gtest.h>

#include "run/ActionClock.h"
#include "run/RunState.h"
#include "tower/MonsterRules.h"

namespace qf {
namespace {

TEST(ActionClock, FollowsThePlayersTempoAndCountsDown) {
  struct Case {
    float gap;
    bool death;
    float expected;
  };
  const Case cases[] = {
      {0.05f, false, ActionClock::MIN_ACTION_TIME},  // faster than the fastest pace
      {0.3f, false, 0.6f},                           // twice the gap
      {2.0f, false, ActionClock::MAX_ACTION_TIME},   // a slow player never waits
      {0.05f, true, ActionClock::MAX_ACTION_TIME},   // a death plays at the slowest pace
  };
  for (const Case& c : cases) {
    ActionClock clock;
    clock.Command(false);
    clock.Tick(c.gap);
    clock.Command(c.death);
    EXPECT_FLOAT_EQ(clock.mMax, c.expected) << "gap " << c.gap;
    EXPECT_FLOAT_EQ(clock.mNow, c.expected);
    EXPECT_FLOAT_EQ(clock.mIntervalTimer, 0);

    // The action runs down to exactly 0 and then stops reporting ratios.
    float ratio = -1;
    ASSERT_TRUE(clock.Run(c.expected / 2, ratio));
    EXPECT_NEAR(ratio, 0.5f, 1e-5f);
    ASSERT_TRUE(clock.Run(10, ratio));
    EXPECT_EQ(ratio, 0);
    EXPECT_FALSE(clock.Run(0.01f, ratio));
    EXPECT_FALSE(clock.IsRunning());
  }
}

TEST(RunRules, ScoreOnlyRisesAndCoinsStopAtTheLargestValue) {
  RunState run = RunState::NewRun(0);
  EXPECT_TRUE(run.ReachPosition(1, 3));
  EXPECT_FALSE(run.ReachPosition(1, 2));  // stepping back keeps the best place
  EXPECT_FALSE(run.ReachPosition(1, 3));
  EXPECT_EQ(run.mResultData.mScore, 13);
  EXPECT_EQ(run.mResultData.mMaxStepNum, 3);

  EXPECT_EQ(run.TargetStep(true), 1);
  EXPECT_EQ(run.TargetStep(false), 0);  // the end of the floor: the hero's own step
  run.mStepNum = 9;
  EXPECT_EQ(run.TargetStep(true), 9);

  run.AddCoin(GameConst::MAX_INT_VALUE - 1);
  run.AddCoin(5);
  EXPECT_EQ(run.mResultData.mCoin, GameConst::MAX_INT_VALUE);
}

// The magma crosses whole steps, slowly over the guards, and catches a hero it passes.
TEST(RunRules, MagmaRisesOverTheGuardsSlowlyAndCatchesTheHero) {
  RunState guarded = RunState::NewRun(0);
  guarded.mMagmaGuardNum = 3;
  RunState open = RunState::NewRun(0);
  for (int i = 0; i < 60; ++i) {
    guarded.PlayFrame(1.0f / 60);
    open.PlayFrame(1.0f / 60);
  }
  EXPECT_NEAR(open.mMagmaPosition, 1.005f, 0.01f);
  EXPECT_NEAR(guarded.mMagmaPosition, 0.25f * 1.005f, 0.01f);
  EXPECT_FLOAT_EQ(open.mResultData.mPlayTime, guarded.mResultData.mPlayTime);

  // Hero on floor 1, step 0 (position 10): the magma reaches step 10 after about ten seconds.
  RunState run = RunState::NewRun(0);
  int crossings = 0;
  RunState::MagmaRise rise;
  for (int i = 0; i < 60 * 20 && !rise.caughtHero; ++i) {
    rise = run.PlayFrame(1.0f / 60);
    if (rise.crossed) {
      ++crossings;
      EXPECT_EQ(rise.height, run.mMagmaCache);
    }
  }
  ASSERT_TRUE(rise.caughtHero);
  EXPECT_EQ(rise.height, 11);
  EXPECT_EQ(crossings, 11);
  EXPECT_EQ(run.mResultData.mAttackerMnsId, MonsterId::ID::MAGMA);
  EXPECT_EQ(run.mResultData.mLastMoveDir, 0);
  EXPECT_GT(run.mResultData.mPlayTime, 9.5f);
  EXPECT_LT(run.mResultData.mPlayTime, 11.0f);
}

// A step's occupant stepped alone: the turn cycles through the kind's table, and a monster
// struck down keeps its step until the running action ends.
TEST(MonsterRules, TurnsCycleAndAStruckMonsterLeavesAtTheActionsEnd) {
  MonsterRules bat{MonsterId::ID::BAT, 1, false, 0};
  const MonsterRules::STATE expected[] = {MonsterRules::THROUGH, MonsterRules::ATTACK,
                                          MonsterRules::STAND_HEAVY, MonsterRules::THROUGH};
  for (const MonsterRules::STATE state : expected) {
    EXPECT_EQ(bat.State(), state) << "turn " << bat.turn;
    bat.NextTurn();
  }

  MonsterRules slime{MonsterId::ID::SLIME, 2, false, 0};
  slime.Strike(1);
  EXPECT_TRUE(slime.damaged);
  EXPECT_FALSE(slime.FinishAction());  // one hit point left
  EXPECT_FALSE(slime.damaged);
  slime.Strike(5);
  EXPECT_EQ(slime.hp, 0);
  EXPECT_EQ(slime.State(), MonsterRules::STAND_HEAVY);  // still there while the action runs
  EXPECT_TRUE(slime.FinishAction());
}

}  // namespace
}  // namespace qf

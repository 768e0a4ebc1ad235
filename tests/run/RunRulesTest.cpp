// The run's clock, score, coins and magma stepped alone, with no scene, engine or record.
#include <gtest/gtest.h>

#include <map>

#include "core/RunRandom.h"
#include "run/ActionClock.h"
#include "run/RunRules.h"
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

// The run's stream: integer ranges uniform and within bounds, a range of one takes no draw, and
// a value is never 1.
TEST(RunRandom, RangesAreUniformAndAWidthOfOneDrawsNothing) {
  RunRandom random(42);
  std::map<int, int> counts;
  constexpr int DRAWS = 70000;
  for (int i = 0; i < DRAWS; ++i) ++counts[random.Range(-3, 4)];
  ASSERT_EQ(counts.size(), 7u);
  for (auto [v, n] : counts) {
    EXPECT_GE(v, -3);
    EXPECT_LT(v, 4);
    EXPECT_NEAR(n, DRAWS / 7, 400) << v;
  }
  const RunRandom before = random;
  EXPECT_EQ(random.Range(5, 6), 5);
  EXPECT_EQ(random.Range(5, 5), 5);
  EXPECT_EQ(random.Range(5, -5), 5);
  EXPECT_EQ(random, before);
  EXPECT_EQ(random.Range(INT32_MIN, INT32_MAX) < INT32_MAX, true);  // the widest span
  for (int i = 0; i < 10000; ++i) {
    const float v = random.Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LT(v, 1.0f);
  }
  // The same seed, the same numbers: the stream is the seed's alone.
  RunRandom a(7), b(7), c(8);
  for (int i = 0; i < 10; ++i) {
    const uint32_t x = a.Next();
    EXPECT_EQ(x, b.Next());
    EXPECT_NE(x, c.Next());
  }
}

// A tower laid out by the rules: the fixed steps of every playable floor, the ground empty, the
// window of eleven floors around floor 1.
TEST(RunRules, TheTowerIsLaidOutAroundFloorOne) {
  for (uint64_t seed = 0; seed < 50; ++seed) {
    RunSetup setup;
    setup.seed = seed;
    const RunRules rules(setup);
    EXPECT_EQ(rules.Phase(), RunRules::PHASE::TITLE_OPEN);
    EXPECT_EQ(rules.FloorNum(), 1);
    EXPECT_EQ(rules.StepNum(), 0);
    for (int f = -4; f <= 6; ++f) {
      const FloorRules* floor = rules.Floors().Get(f);
      ASSERT_NE(floor, nullptr) << f;
      if (f < 1) {
        for (const MonsterRules& m : floor->steps) EXPECT_EQ(m.id, MonsterId::ZERO);
        continue;
      }
      EXPECT_EQ(floor->steps[0].id, MonsterId::ZERO);
      EXPECT_EQ(floor->steps[9].id, MonsterId::NEEDLE_SIDE);
      EXPECT_EQ(floor->coin.id, MonsterId::COIN);
      if (f == 1) {
        EXPECT_EQ(floor->steps[1].id, MonsterId::ZERO) << "the first move is free";
      }
      for (const MonsterRules& m : floor->steps) {
        EXPECT_GE(m.turn, 0);
        EXPECT_LT(m.turn, MonsterId::GetActionInterval(m.id));
      }
    }
    EXPECT_EQ(rules.Floors().Get(-5), nullptr);
    EXPECT_EQ(rules.Floors().Get(7), nullptr);
  }
}

// The run from the title to its first steps and the exit hop, stepped alone: commands wait for
// the demo, the first step starts the run, a slain monster leaves at the action's end, and the
// exit hop pays the floor out and lays out the floor that enters the window.
TEST(RunRules, ATitleAFightAndAFloorLeft) {
  RunSetup setup;
  setup.seed = 3;
  RunRules rules(setup);
  EXPECT_FALSE(rules.Command(RunCommand::RIGHT)) << "no command while the curtain opens";
  for (int i = 0; i < 40; ++i) rules.Frame(1.0f / 60);
  ASSERT_EQ(rules.Phase(), RunRules::PHASE::TITLE_MAIN);

  // Floor 1 emptied but for a plant on step 2 and a coin-worthy slime on step 5.
  for (int s = 1; s <= 9; ++s) rules.SetMonsterForTest(1, s, MonsterRules{});
  rules.SetMonsterForTest(1, 2, MonsterRules{MonsterId::PLANT, 1, false, 0});
  rules.SetMonsterForTest(1, 5, MonsterRules{MonsterId::SLIME, 3, false, 0});

  RunRules::CommandResult r;
  ASSERT_TRUE(rules.Command(RunCommand::RIGHT, &r));  // floor 1 is walked to the right
  EXPECT_EQ(r.action, RunRules::HERO_ACTION::STEP_FRONT);
  rules.Frame(1.0f / 60);
  EXPECT_EQ(rules.Phase(), RunRules::PHASE::GAME_START);

  // Through the plant: it is struck and leaves when the action ends.
  ASSERT_TRUE(rules.Command(RunCommand::RIGHT, &r));
  EXPECT_EQ(r.action, RunRules::HERO_ACTION::ATTACK_THROUGH);
  EXPECT_EQ(r.sound, RunRules::SOUND::SLASH);
  EXPECT_EQ(rules.StepNum(), 2);
  EXPECT_EQ(rules.Floors().Get(1)->steps[2].hp, 0);
  EXPECT_EQ(rules.Floors().Get(1)->steps[2].id, MonsterId::PLANT);
  RunRules::FrameResult f;
  for (int i = 0; i < 120 && !(f.actionRan && f.actionRatio == 0); ++i) rules.Frame(1.0f / 60, &f);
  EXPECT_EQ(rules.Floors().Get(1)->steps[2].id, MonsterId::ZERO);

  // A cactus left behind pays out; a one-hit slime ahead throws the hero back, then leaves.
  rules.SetMonsterForTest(1, 1, MonsterRules{MonsterId::CACTUS, 1, false, 0});
  rules.SetMonsterForTest(1, 5, MonsterRules{MonsterId::SLIME, 1, false, 0});
  ASSERT_TRUE(rules.Command(RunCommand::RIGHT, &r));
  ASSERT_TRUE(rules.Command(RunCommand::RIGHT, &r));
  ASSERT_EQ(rules.StepNum(), 4);
  ASSERT_TRUE(rules.Command(RunCommand::RIGHT, &r));
  EXPECT_EQ(r.action, RunRules::HERO_ACTION::ATTACK_REFLECT);
  EXPECT_EQ(rules.StepNum(), 4);
  for (int s = 5; s <= 8; ++s) {
    ASSERT_TRUE(rules.Command(RunCommand::RIGHT, &r));
    EXPECT_EQ(r.action, RunRules::HERO_ACTION::STEP_FRONT) << "to step " << s;
  }
  ASSERT_EQ(rules.StepNum(), 8);
  EXPECT_EQ(rules.Floors().Get(7), nullptr);
  ASSERT_TRUE(rules.Command(RunCommand::HOP, &r));
  EXPECT_TRUE(r.leftFloor);
  EXPECT_EQ(r.coins, 2) << "the floor coin and the cactus";
  EXPECT_EQ(rules.Outcome().coin, 2);
  EXPECT_EQ(rules.FloorNum(), 2);
  EXPECT_EQ(r.newTopFloor, 7);
  EXPECT_NE(rules.Floors().Get(7), nullptr);
  EXPECT_EQ(rules.Floors().Get(-4), nullptr);
  EXPECT_EQ(rules.Outcome().score, 20);

  // A copy steps on its own.
  RunRules copy = rules;
  copy.Command(RunCommand::LEFT);
  EXPECT_NE(copy.StateHash(), rules.StateHash());
  EXPECT_EQ(rules.StepNum(), 0);
}

}  // namespace
}  // namespace qf

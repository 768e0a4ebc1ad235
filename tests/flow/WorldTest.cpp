// The world on the real main scene: the action clock, the moves against monsters, coins, the
// magma, and the loop from death through the result back to the title.
#include <gtest/gtest.h>

#include <vector>

#include "FlowFixture.h"
#include "flow/InputPanel.h"
#include "flow/InputPanelManager.h"
#include "flow/StageManager.h"
#include "platform/services/AudioLog.h"
#include "platform/services/ShareSheet.h"
#include "platform/ui/UiButton.h"
#include "ranking/RankingBoard.h"
#include "tower/UnitHero.h"
#include "tower/UnitSpriteMaster.h"
#include "ui/ResultBoard.h"

namespace qf::test {
namespace {

using STATE = WorldManager::STATE;
using ID = MonsterId::ID;

class WorldTest : public FlowTest {
 protected:
  void SetUp() override {
    StartApp("world");
    OpenMainScene();
  }
  // The magma tests play for up to 35 s: 20 frames a second are enough to see a step crossed.
  // The record's magma guards count from the tower's layout on (the shop lays it out again).
  void Coarse(int magmaGuardNum = 0) {
    StartApp("magma", 0.05f);
    Record().mMagmaGuardNum = magmaGuardNum;
    OpenMainScene();
  }
  UnitHero* Hero() { return world->UNIT_HERO; }

  // The effects started since the audio log held `mark` events, as "se_slash se_damage".
  static std::string EffectsSince(size_t mark) {
    std::string out;
    const auto& events = AudioLog::Events();
    for (size_t i = mark; i < events.size(); ++i) {
      if (events[i].kind != AudioEvent::Kind::OneShot) continue;
      const std::string& clip = events[i].clip;
      if (!out.empty()) out += ' ';
      out += clip.substr(clip.find_last_of('/') + 1);
    }
    return out;
  }
};

TEST_F(WorldTest, ActionClockFollowsTheTempo) {
  StartRun();
  world->BtnHeroHop();
  // Taps 0.1 s apart give 0.3 s, 0.3 s apart 0.6 s, after a 2 s pause 0.9 s.
  struct Case {
    double gap;
    float expected;
  };
  for (const Case& c : {Case{0.1, 0.3f}, Case{0.3, 0.6f}, Case{2.0, 0.9f}}) {
    app->StepSeconds(c.gap);
    world->BtnHeroHop();
    EXPECT_NEAR(world->GetActionTimeMax(), c.expected, 0.02f) << "gap " << c.gap;
  }
}

TEST_F(WorldTest, FirstActionOfARunGetsTheSlowestPace) {
  StartRun();  // the title's pause before the first step is long
  app->StepSeconds(1.0);
  world->BtnHeroHop();
  EXPECT_FLOAT_EQ(world->GetActionTimeMax(), WorldManager::MAX_ACTION_TIME);
}

struct DeathCase {
  const char* name;
  int heroStep;   // where the hero stands before the fatal command
  int ownTurnId;  // monster on the hero's own step (ZERO for none)
  int ownTurn;
  int targetStep;
  int targetId;
  int targetTurn;
  char command;  // 'f' forward, 'b' back, 'h' hop
  UnitHero::ACTION action;
  int attacker;
  int lastMoveDir;
  int score;            // of the result
  const char* effects;  // sounded by the fatal command
};

class DeathTest : public WorldTest, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(DeathTest, EndsTheRunAsTheRulesSay) {
  const DeathCase& c = GetParam();
  StartRun();
  WalkTo(c.heroStep);
  if (c.ownTurnId != ID::ZERO) Place(c.heroStep, static_cast<ID>(c.ownTurnId), c.ownTurn);
  if (c.targetId != ID::ZERO) Place(c.targetStep, static_cast<ID>(c.targetId), c.targetTurn);
  app->StepSeconds(1.0);

  const size_t mark = AudioLog::Events().size();
  if (c.command == 'f') world->BtnHeroMoveEx(true);
  if (c.command == 'b') world->BtnHeroMoveEx(false);
  if (c.command == 'h') world->BtnHeroHop();

  EXPECT_EQ(EffectsSince(mark), c.effects);
  EXPECT_EQ(world->GetState(), STATE::GAME_DAMAGE);
  EXPECT_EQ(Hero()->GetAction(), c.action);
  EXPECT_EQ(world->GetStepNum(), c.heroStep) << "the hero dies where it stood";
  EXPECT_FLOAT_EQ(world->GetActionTimeMax(), 0.9f);
  const ResultData& r = world->GetResultData();
  EXPECT_EQ(r.mAttackerMnsId, c.attacker);
  EXPECT_EQ(r.mLastMoveDir, c.lastMoveDir);
  EXPECT_EQ(r.mScore, c.score);

  // Nothing moves the hero any more, nor the monsters, nor the action clock.
  const int turn = Base()->GetTargetMonster(c.targetStep)->GetActionTurn();
  const float actionNow = world->GetActionTimeNow();
  world->BtnHeroMoveEx(true);
  world->BtnHeroHop();
  EXPECT_EQ(world->GetStepNum(), c.heroStep);
  EXPECT_EQ(world->GetState(), STATE::GAME_DAMAGE);
  EXPECT_EQ(Base()->GetTargetMonster(c.targetStep)->GetActionTurn(), turn);
  EXPECT_FLOAT_EQ(world->GetActionTimeNow(), actionNow);
}

INSTANTIATE_TEST_SUITE_P(Moves, DeathTest,
                         ::testing::Values(
                             // Walking into a striking cactus: the step tried counts for the score.
                             DeathCase{"forward", 4, ID::ZERO, 0, 5, ID::CACTUS, 0, 'f',
                                       UnitHero::DEATH_FRONT, ID::CACTUS, 1, 15, "se_damage"},
                             // Backing into a standing slime is as deadly as a strike.
                             DeathCase{"backward", 4, ID::ZERO, 0, 3, ID::SLIME, 0, 'b',
                                       UnitHero::DEATH_BACK, ID::SLIME, -1, 14, "se_damage"},
                             // Backing up at step 0 is a step in place: a plant there kills.
                             DeathCase{"back at step 0", 0, ID::PLANT, 0, 0, ID::ZERO, 0, 'b',
                                       UnitHero::DEATH_BACK, ID::PLANT, -1, 11, "se_damage"},
                             // Hopping on one's own step while the needle there strikes.
                             DeathCase{"hop", 3, ID::NEEDLE_UP, 0, 3, ID::ZERO, 0, 'h',
                                       UnitHero::DEATH_HOP, ID::NEEDLE_UP, 0, 13, "se_damage"},
                             // Bouncing off a slime back onto a striking needle.
                             DeathCase{"bounce", 3, ID::NEEDLE_UP, 0, 4, ID::SLIME, 0, 'f',
                                       UnitHero::DEATH_ATTACK, ID::NEEDLE_UP, 0, 13,
                                       "se_slash se_damage"}),
                         [](const ::testing::TestParamInfo<DeathCase>& i) {
                           std::string n = i.param.name;
                           for (char& ch : n)
                             if (ch == ' ') ch = '_';
                           return n;
                         });

struct MoveCase {
  const char* name;
  int heroStep;
  int targetStep;
  int targetId;  // on the target step (ZERO for none)
  int targetTurn;
  char command;  // 'f' forward, 'b' back, 'h' hop
  UnitHero::ACTION action;
  int stepAfter;
  int floorAfter;
  int hpLost;  // by the monster on the target step
  const char* effects;
};

class MoveTest : public WorldTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveTest, ResolvesAgainstTheTargetStep) {
  const MoveCase& c = GetParam();
  StartRun();
  WalkTo(c.heroStep);
  if (c.targetId != ID::ZERO) Place(c.targetStep, static_cast<ID>(c.targetId), c.targetTurn);
  UnitMonster* target = Base()->GetTargetMonster(c.targetStep);
  const int hp = target->GetHp();
  app->StepSeconds(1.0);

  const size_t mark = AudioLog::Events().size();
  if (c.command == 'f') world->BtnHeroMoveEx(true);
  if (c.command == 'b') world->BtnHeroMoveEx(false);
  if (c.command == 'h') world->BtnHeroHop();

  EXPECT_EQ(EffectsSince(mark), c.effects);
  EXPECT_EQ(world->GetState(), STATE::GAME_MAIN);
  EXPECT_EQ(Hero()->GetAction(), c.action);
  EXPECT_EQ(world->GetStepNum(), c.stepAfter);
  EXPECT_EQ(world->GetFloorNum(), c.floorAfter);
  if (c.floorAfter == 1) {
    EXPECT_EQ(target->GetHp(), hp - c.hpLost);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Moves, MoveTest,
    ::testing::Values(
        MoveCase{"step_forward", 3, 4, ID::ZERO, 0, 'f', UnitHero::STEP_FRONT, 4, 1, 0, "se_step"},
        MoveCase{"step_back", 3, 2, ID::ZERO, 0, 'b', UnitHero::STEP_BACK, 2, 1, 0, "se_step"},
        MoveCase{"hop_in_place", 3, 3, ID::ZERO, 0, 'h', UnitHero::HOP, 3, 1, 0, "se_step"},
        // Forward at the last step is a hop in place.
        MoveCase{"forward_at_step_9", 9, 9, ID::ZERO, 0, 'f', UnitHero::HOP, 9, 1, 0, "se_step"},
        // A light monster is cut through, a heavy one is hit and bounces the hero back, a
        // guarding one bounces it back unhurt.
        MoveCase{"light", 3, 4, ID::PLANT, 0, 'f', UnitHero::ATTACK_THROUGH, 4, 1, 1, "se_slash"},
        MoveCase{"heavy", 3, 4, ID::CACTUS, 1, 'f', UnitHero::ATTACK_REFLECT, 3, 1, 1, "se_slash"},
        MoveCase{"guard", 3, 4, ID::GLOOM, 2, 'f', UnitHero::ATTACK_REFLECT, 3, 1, 0, "se_guard"},
        // The exit hop pays the floor out: the coin sound, no step sound.
        MoveCase{"exit", 8, 8, ID::ZERO, 0, 'h', UnitHero::GO_NEXT_FLOOR, 0, 2, 0, "se_get_coin"}),
    [](const ::testing::TestParamInfo<MoveCase>& i) { return std::string(i.param.name); });

TEST_F(WorldTest, WalkingOffAStepThatTurnsToStrikeIsSafe) {
  StartRun();
  WalkTo(3);
  Place(3, ID::NEEDLE_UP, 0);  // strikes on the next command
  app->StepSeconds(0.5);
  world->BtnHeroMoveEx(true);
  EXPECT_EQ(world->GetState(), STATE::GAME_MAIN);
  EXPECT_EQ(world->GetStepNum(), 4);
}

TEST_F(WorldTest, BounceAndSlash) {
  StartRun();
  WalkTo(2);
  Place(3, ID::SLIME, 0);
  const int hp = Base()->GetTargetMonster(3)->GetHp();
  app->StepSeconds(0.5);
  world->BtnHeroMoveEx(true);
  EXPECT_EQ(Hero()->GetAction(), UnitHero::ATTACK_REFLECT);
  EXPECT_EQ(world->GetStepNum(), 2) << "a heavy monster bounces the hero back";
  EXPECT_EQ(Base()->GetTargetMonster(3)->GetHp(), hp - 1);
  EXPECT_EQ(world->GetState(), STATE::GAME_MAIN);

  // A light monster is cut through, and its step is free before the next tap is judged, however
  // fast that tap comes.
  Place(3, ID::PLANT, 0);
  Place(4, ID::ZERO, 0);
  world->BtnHeroMoveEx(true);
  EXPECT_EQ(Hero()->GetAction(), UnitHero::ATTACK_THROUGH);
  EXPECT_EQ(world->GetStepNum(), 3);
  world->BtnHeroMoveEx(false);  // straight back to step 2, which is empty
  world->BtnHeroMoveEx(true);   // and at once onto the plant's old step
  EXPECT_EQ(Base()->GetTargetMonster(3)->GetMonsterId(), ID::ZERO);
  EXPECT_EQ(world->GetState(), STATE::GAME_MAIN);
  EXPECT_EQ(world->GetStepNum(), 3);
}

TEST_F(WorldTest, LeavingAFloorPaysItsCoins) {
  StartRun();
  WalkTo(8);
  // Three monsters left behind (a needle never pays) and a striking bat on the exit step.
  Place(2, ID::SLIME, 0);
  Place(4, ID::PLANT, 0);
  Place(5, ID::NEEDLE_DOWN, 1);
  Place(6, ID::MUSH, 3);
  Place(8, ID::BAT, 1);
  const int coinsBefore = Record().mCoinNum;
  std::vector<std::pair<int, int>> laidOut;
  world->onFloorsInitialised = [&](int first, int last) { laidOut.emplace_back(first, last); };
  app->StepSeconds(0.5);
  world->BtnHeroHop();
  // Only the new top floor of the pool is laid out afresh.
  EXPECT_EQ(laidOut, (std::vector<std::pair<int, int>>{{7, 7}}));
  EXPECT_NE(world->FLOOR_MANAGER->GetFloor(7), nullptr);
  EXPECT_EQ(world->GetState(), STATE::GAME_MAIN) << "the exit hop always leaves";
  EXPECT_EQ(world->GetFloorNum(), 2);
  EXPECT_EQ(world->GetStepNum(), 0);
  EXPECT_EQ(Hero()->GetAction(), UnitHero::GO_NEXT_FLOOR);
  EXPECT_TRUE(Hero()->IsLeft()) << "floor 2 is walked to the left";
  // The floor coin, the slime, the plant, the mush and the bat: five coins.
  EXPECT_EQ(world->GetResultData().mCoin, 5);
  EXPECT_EQ(Record().mCoinNum, coinsBefore + 5);
  EXPECT_EQ(world->GetResultData().mScore, 20);
  EXPECT_EQ(Base()->GetFloorNum(), 2);
  EXPECT_FLOAT_EQ(world->STAGE_MANAGER->GetNode()->LocalPosition().y, 24.0f);

  // Forward on floor 2 is to the left.
  ClearBase();
  world->BtnHeroMove(true);
  EXPECT_EQ(world->GetStepNum(), 1);
}

TEST_F(WorldTest, CoinsStopAtTheCap) {
  Record().mCoinNum = 999999998;
  StartRun();
  WalkTo(8);
  world->BtnHeroHop();
  EXPECT_EQ(Record().mCoinNum, 999999999);
}

TEST_F(WorldTest, MagmaFirstKillsWhenItsNearestStepPassesTheHero) {
  Coarse();
  StartRun();
  world->BtnHeroMoveEx(false);  // back to step 0, position 10
  ASSERT_EQ(world->GetStepNum(), 0);
  float lastPos = 0;
  size_t mark = 0;
  while (world->GetState() == STATE::GAME_MAIN) {
    lastPos = world->GetMagmaPosition();
    mark = AudioLog::Events().size();
    app->Step(1);
  }
  EXPECT_EQ(world->GetState(), STATE::GAME_DAMAGE);
  EXPECT_EQ(EffectsSince(mark), "se_death") << "the magma kills without the damage sound";
  EXPECT_LT(lastPos, 10.5f);
  EXPECT_GE(world->GetMagmaPosition(), 10.5f);
  EXPECT_EQ(world->GetResultData().mAttackerMnsId, ID::MAGMA);
  EXPECT_EQ(world->GetResultData().mLastMoveDir, 0);
  EXPECT_EQ(world->UNIT_HERO->GetAction(), UnitHero::DEATH_MAGMA);
  // At 1 step per second growing by 1 % of the play time: about ten seconds.
  EXPECT_NEAR(world->GetResultData().mPlayTime, 10.0f, 0.3f);
}

TEST_F(WorldTest, MagmaGuardsSlowTheFirstSteps) {
  Coarse(10);
  StartRun();
  world->BtnHeroMoveEx(false);
  while (world->GetState() == STATE::GAME_MAIN) app->Step(1);
  // Ten steps at a quarter of the speed (about 34.2 s), then half a step at full speed.
  EXPECT_NEAR(world->GetResultData().mPlayTime, 34.5f, 0.4f);
}

TEST_F(WorldTest, MagmaSpeedGrowsWithPlayTime) {
  Coarse();
  StartRun();
  // Keep well ahead of the magma: climb floors for half a minute.
  for (int floor = 0; floor < 20 && world->GetResultData().mPlayTime < 30; ++floor) {
    ClearBase();
    WalkTo(8);
    world->BtnHeroHop();
    app->StepSeconds(4.5);
  }
  ASSERT_EQ(world->GetState(), STATE::GAME_MAIN);
  const float p0 = world->GetMagmaPosition();
  const float t0 = world->GetResultData().mPlayTime;
  app->StepSeconds(1.0);
  const float v = (world->GetMagmaPosition() - p0) / (world->GetResultData().mPlayTime - t0);
  EXPECT_NEAR(v, 1.0f + 0.01f * (t0 + 0.5f), 0.02f);
}

TEST_F(WorldTest, DeathToResultToRetry) {
  Record().mBestScore = 30;
  StartRun();
  WalkTo(4);
  Place(5, ID::CACTUS, 0);
  world->BtnHeroMoveEx(true);
  ASSERT_EQ(world->GetState(), STATE::GAME_DAMAGE);

  app->StepSeconds(1.05);
  EXPECT_EQ(world->GetState(), STATE::GAME_OVER);
  app->StepSeconds(0.6);
  EXPECT_EQ(world->GetState(), STATE::RESULT_OPEN);
  EXPECT_FLOAT_EQ(world->IMG_CURTAIN->GetColor().a, WorldManager::RESULT_CURTAIN_OPACITY);
  EXPECT_FALSE(world->GetResultData().mNewRecordFlg) << "15 does not beat 30";
  // The board opens first, the buttons after it.
  app->StepSeconds(0.33);
  EXPECT_FLOAT_EQ(world->RESULT_BOARD->GetNode()->LocalScale().y, 1.0f);
  EXPECT_FLOAT_EQ(world->RESULT_BUTTONS->LocalScale().y, 0.0f);
  app->StepSeconds(0.29);
  ASSERT_EQ(world->GetState(), STATE::RESULT_MAIN);
  EXPECT_TRUE(world->RESULT_BUTTONS->ActiveInHierarchy());
  EXPECT_FLOAT_EQ(world->RESULT_BUTTONS->LocalScale().y, 1.0f);

  // A tap on the touch areas during the result flashes the area and moves nothing.
  InputPanel* panel = world->INPUT_PANEL_MANAGER->GetActivePanel();
  panel->TouchPanel3();
  EXPECT_GT(panel->GetFlashCount(), 0.0f);
  EXPECT_EQ(world->GetStepNum(), 4);
  EXPECT_EQ(world->GetState(), STATE::RESULT_MAIN);

  Node* retry = world->RESULT_BUTTONS->Find("retry");
  ASSERT_NE(retry, nullptr);
  retry->GetComponent<UiButton>()->Click();
  EXPECT_EQ(world->GetState(), STATE::RESULT_CLOSE);
  app->StepSeconds(0.12);
  EXPECT_EQ(world->GetState(), STATE::RETRY);
  EXPECT_FLOAT_EQ(world->RESULT_BUTTONS->LocalScale().y, 0.0f);
  app->StepSeconds(1.0);
  EXPECT_EQ(world->GetState(), STATE::TITLE_OPEN);
  EXPECT_EQ(world->GetStepNum(), 0);
  EXPECT_EQ(world->GetFloorNum(), 1);
  EXPECT_EQ(world->GetResultData().mScore, 0);
  EXPECT_FLOAT_EQ(world->IMG_CURTAIN->GetColor().a, 1.0f);
  EXPECT_EQ(Record().mTotalPlayNum, 1);
  // The new title opens over 0.6 s.
  app->StepSeconds(0.62);
  EXPECT_EQ(world->GetState(), STATE::TITLE_MAIN);
  EXPECT_FLOAT_EQ(world->IMG_CURTAIN->GetNode()->LocalScale().y, 0.0f);
}

// A tap on RANKING or SHARE (or RETRY again) while the accepted retry shrinks the buttons away
// does nothing: the result they belong to is about to be reset for the next run.
TEST_F(WorldTest, ResultButtonsTakeNoTapsOnceTheRetryIsAccepted) {
  Record().mBestScore = 10;
  StartRun();
  WalkTo(4);
  Place(5, ID::CACTUS, 0);
  world->BtnHeroMoveEx(true);
  app->StepSeconds(2.3);
  ASSERT_EQ(world->GetState(), STATE::RESULT_MAIN);
  ASSERT_TRUE(world->GetResultData().mNewRecordFlg);
  const int score = world->GetResultData().mScore;
  auto click = [&](const char* name) {
    Node* n = world->RESULT_BUTTONS->Find(name);
    ASSERT_NE(n, nullptr) << name;
    n->GetComponent<UiButton>()->Click();
  };
  RankingBoard* ranking = world->RANKING_BOARD;

  // On the result the ranking opens with the run.
  click("ranking");
  ASSERT_TRUE(ranking->IsOpenRankingBoard());
  EXPECT_EQ(ranking->GetShownResultData().mScore, score);
  ranking->CloseRankingBoard();

  click("retry");
  ASSERT_EQ(world->GetState(), STATE::RESULT_CLOSE);
  app->Step(2);  // the buttons are still there, shrinking
  ASSERT_GT(world->RESULT_BUTTONS->LocalScale().y, 0.0f);
  const int oks = AudioLog::CountPlays("Sounds/se_ok");
  const size_t shares = ShareSheet::Calls().size();
  click("ranking");
  click("share");
  click("retry");
  EXPECT_FALSE(ranking->IsOpenRankingBoard());
  EXPECT_EQ(AudioLog::CountPlays("Sounds/se_ok"), oks);
  app->StepSeconds(1.2);
  EXPECT_EQ(world->GetState(), STATE::TITLE_OPEN);  // one retry, no second round of it
  EXPECT_FALSE(ranking->IsOpenRankingBoard());
  app->StepSeconds(2.2);
  EXPECT_EQ(ShareSheet::Calls().size(), shares);
}

// Nothing of a run outlives it: after coins, a second floor, risen magma and a death, the next
// title holds a run as fresh as the first.
TEST_F(WorldTest, RetryStartsAFreshRun) {
  StartRun();
  WalkTo(8);
  world->BtnHeroHop();
  app->StepSeconds(2.0);
  Place(0, ID::NEEDLE_UP, 0);
  world->BtnHeroHop();
  ASSERT_EQ(world->GetState(), STATE::GAME_DAMAGE);
  ASSERT_EQ(world->GetFloorNum(), 2);
  ASSERT_GT(world->GetResultData().mCoin, 0);
  ASSERT_GT(world->GetMagmaPosition(), 0.0f);

  world->BtnResultClose();
  app->StepSeconds(1.15);
  ASSERT_EQ(world->GetState(), STATE::TITLE_OPEN);
  EXPECT_EQ(world->GetFloorNum(), 1);
  EXPECT_EQ(world->GetStepNum(), 0);
  EXPECT_FLOAT_EQ(world->GetMagmaPosition(), 0.0f);
  EXPECT_FALSE(Hero()->IsLeft()) << "floor 1 is walked to the right";
  const ResultData& r = world->GetResultData();
  const ResultData fresh;
  EXPECT_FLOAT_EQ(r.mPlayTime, fresh.mPlayTime);
  EXPECT_EQ(r.mCoin, fresh.mCoin);
  EXPECT_EQ(r.mScore, fresh.mScore);
  EXPECT_EQ(r.mNewRecordFlg, fresh.mNewRecordFlg);
  EXPECT_EQ(r.mMaxFloorNum, fresh.mMaxFloorNum);
  EXPECT_EQ(r.mMaxStepNum, fresh.mMaxStepNum);
  EXPECT_EQ(r.mAttackerMnsId, fresh.mAttackerMnsId);
  EXPECT_EQ(r.mLastMoveDir, fresh.mLastMoveDir);
}

TEST_F(WorldTest, NewRecordOnlyWhenBeaten) {
  struct Case {
    int best;
    bool newRecord;
  };
  for (const Case& c : {Case{14, true}, Case{15, false}}) {
    Record().mBestScore = c.best;
    world->BtnResultClose();  // any state: back to the title through the retry
    app->StepSeconds(2.0);
    StartRun();
    WalkTo(4);
    Place(5, ID::CACTUS, 0);
    world->BtnHeroMoveEx(true);
    app->StepSeconds(1.7);
    ASSERT_EQ(world->GetState(), STATE::RESULT_OPEN);
    EXPECT_EQ(world->GetResultData().mNewRecordFlg, c.newRecord) << "best " << c.best;
    EXPECT_EQ(Record().mBestScore, std::max(c.best, 15));
  }
}

TEST_F(WorldTest, ProgressRingDenominator) {
  struct Case {
    int best;
    float bunbo;
  };
  for (const Case& c : {Case{15, 8}, Case{0, 8}, Case{30, 20}}) {
    Record().mBestScore = c.best;
    world->BtnResultClose();
    app->StepSeconds(1.2);
    ASSERT_EQ(world->GetState(), STATE::TITLE_OPEN);
    EXPECT_FLOAT_EQ(world->GetProgressBunbo(), c.bunbo) << "best " << c.best;
  }
}

TEST_F(WorldTest, HiddenLookFollowsThePlayerNameAtEveryTitle) {
  ASSERT_NE(UnitSpriteMaster::GetArmorSprite(63), UnitSpriteMaster::GetArmorSprite(62));
  struct Case {
    const char* name;
    bool hidden;
  };
  for (const Case& c : {Case{"xxペルモラyy", true}, Case{"ペルモ", false}, Case{"胡桃餅", true},
                        Case{"Pelmora", false}}) {
    Record().mPlayerName = c.name;
    world->BtnResultClose();  // the check runs when the next title opens
    app->StepSeconds(1.2);
    ASSERT_EQ(world->GetState(), STATE::TITLE_OPEN);
    EXPECT_EQ(UnitSpriteMaster::GetArmorSprite(1),
              UnitSpriteMaster::GetArmorSprite(c.hidden ? 63 : 62))
        << c.name;
  }
}

TEST_F(WorldTest, TitleDemoHopsAndRefusesNothingButMoves) {
  app->StepSeconds(0.7);
  ASSERT_EQ(world->GetState(), STATE::TITLE_MAIN);
  const int demo = world->INPUT_PANEL_MANAGER->GetActivePanel()->GetDemoCount();
  app->StepSeconds(0.85);
  EXPECT_EQ(Hero()->GetAction(), UnitHero::HOP);
  EXPECT_EQ(world->INPUT_PANEL_MANAGER->GetActivePanel()->GetDemoCount(), (demo + 1) % 3)
      << "the panels flash one area after another";
  EXPECT_EQ(world->GetState(), STATE::TITLE_MAIN);
  // Stepping back on the title is a hop in place and does not start the run.
  ClearBase();
  world->BtnHeroMoveEx(false);
  app->Step(2);
  EXPECT_EQ(world->GetState(), STATE::TITLE_MAIN);
  world->BtnHeroMoveEx(true);
  app->Step(2);
  EXPECT_EQ(world->GetState(), STATE::GAME_START);
  EXPECT_EQ(Record().mTotalPlayNum, 1);
}

}  // namespace
}  // namespace qf::test

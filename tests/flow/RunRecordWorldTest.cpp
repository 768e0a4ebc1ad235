// Runs played through the live main scene, frame by frame as a player plays them (random
// commands at random frames, frame times that vary, a run after the shop or a full title), are
// recorded by the world; the rules alone re-play each record to the live run's outcome and
// final state, bit for bit.
#include <gtest/gtest.h>

#include <random>

#include "FlowFixture.h"
#include "platform/core/Engine.h"
#include "run/RunReplay.h"
#include "ui/OptionBoard.h"

namespace qf::test {
namespace {

using STATE = WorldManager::STATE;

class RunRecordWorldTest : public FlowTest {
 protected:
  void Frame(float dt) { Engine::Get().RunFrame(dt); }

  // Plays until the result panel opens; each frame a command now and then, forward more often.
  void PlayOneRun(std::mt19937& script) {
    for (int frame = 0; frame < 60 * 600; ++frame) {
      if (world->GetState() == STATE::RESULT_MAIN) return;
      const unsigned k = script() % 100;
      if (k < 7) world->BtnHeroMoveEx(true);
      else if (k < 8) world->BtnHeroMoveEx(false);
      else if (k < 11) world->BtnHeroHop();
      // Mostly 60 frames a second, with slow frames and hitches among them.
      const unsigned d = script() % 10;
      const float dt = d < 6 ? 1.0f / 60 : (d < 9 ? 1.0f / 30 : 0.001f * float(script() % 100));
      Frame(dt);
    }
    FAIL() << "the run did not end";
  }

  void ExpectReplayed(const char* what) {
    const RunRecord* record = world->GetRunRecord();
    ASSERT_NE(record, nullptr) << what;
    const ReplayResult replay = ReplayRecord(*record);
    ASSERT_TRUE(replay.ok) << what << ": " << replay.error;
    const ResultData& live = world->GetResultData();
    EXPECT_EQ(replay.outcome.score, live.mScore) << what;
    EXPECT_EQ(replay.outcome.maxFloorNum, live.mMaxFloorNum) << what;
    EXPECT_EQ(replay.outcome.maxStepNum, live.mMaxStepNum) << what;
    EXPECT_EQ(replay.outcome.coin, live.mCoin) << what;
    EXPECT_EQ(replay.outcome.playTime, live.mPlayTime) << what;
    EXPECT_EQ(replay.outcome.attacker, live.mAttackerMnsId) << what;
    EXPECT_EQ(replay.outcome.lastMoveDir, live.mLastMoveDir) << what;
    EXPECT_EQ(replay.hash, world->GetRunEndHash()) << what;
  }
};

TEST_F(RunRecordWorldTest, TheRulesReplayEveryRunOfTheLiveWorld) {
  StartApp("replay");
  OpenMainScene();
  std::mt19937 script(2027);
  int accepted = 0;
  world->onMoveAccepted = [&accepted](const char*) { ++accepted; };
  for (int run = 0; run < 12; ++run) {
    SCOPED_TRACE(testing::Message() << "run " << run);
    accepted = 0;
    PlayOneRun(script);
    ASSERT_EQ(world->GetState(), STATE::RESULT_MAIN);
    ExpectReplayed("after the result");
    EXPECT_EQ(world->GetRunRecord()->commands.size(), static_cast<size_t>(accepted));
    // Retry: the next title lays out a new tower and forgets the ended run's record.
    world->BtnResultClose();
    for (int i = 0; i < 200 && world->GetState() != STATE::TITLE_OPEN; ++i) Frame(1.0f / 60);
    ASSERT_EQ(world->GetState(), STATE::TITLE_OPEN);
    EXPECT_EQ(world->GetRunRecord(), nullptr);
  }
}

TEST_F(RunRecordWorldTest, ARunLaidOutAsTheShopClosesIsReplayedToo) {
  StartApp("replay-shop");
  OpenMainScene();
  app->StepSeconds(1.3);  // into the title's demo, part way through a hop
  ASSERT_EQ(world->GetState(), STATE::TITLE_MAIN);
  world->RelayAfterShop(3);
  ASSERT_FALSE(world->GetRules().Setup().titleOpening);
  std::mt19937 script(7);
  PlayOneRun(script);
  ExpectReplayed("after the shop");
}

// The option board stops the world: those frames are not frames of the run.
TEST_F(RunRecordWorldTest, FramesWithTheOptionBoardOpenAreNotRecorded) {
  StartApp("replay-options");
  OpenMainScene();
  app->StepSeconds(0.7);
  world->BtnHeroMoveEx(true);  // step 1 of floor 1 is always free
  app->StepSeconds(0.5);
  ASSERT_EQ(world->GetState(), STATE::GAME_MAIN);
  const RunRules before = world->GetRules();
  world->OPTION_BOARD->BtnOpenOptionBoard();
  app->Step(30);
  EXPECT_EQ(world->GetRules().StateHash(), before.StateHash());
  world->OPTION_BOARD->BtnCloseOptionBoard();
  std::mt19937 script(11);
  PlayOneRun(script);
  ExpectReplayed("after the options");
}

}  // namespace
}  // namespace qf::test

// Watching a run in the main scene, headless and frame by frame: a run the live world played and
// recorded plays back on a tower of its own to the very outcome (and final state) its record
// re-plays to; at x4 it ends sooner; while it plays the world stands still, its parts are hidden
// and the player's record is untouched; the close button and the back key bring everything back
// as it was; bytes that are no playable run change nothing. Pictures of the playback and its end
// in both languages go to build/<preset>/screenshots/replay_*.png.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "flow/DesktopKeyInput.h"
#include "flow/ReplayBoard.h"
#include "flow/ScriptRunner.h"
#include "persistence/SaveDataCodec.h"
#include "platform/core/Input.h"
#include "platform/ui/UiText.h"
#include "run/RunReplay.h"
#include "support/BoardsFixture.h"
#include "support/GameProgram.h"
#include "support/Picture.h"
#include "support/Screens.h"

namespace qf::test {
namespace {

class ReplayBoardTest : public BoardsTest {
 protected:
  // The main scene, a run played in it to its result (a step forward, a few more moves, then
  // whatever ends it), and the ranking board opened over the result.
  void PlayRun(const std::string& lang) {
    StartApp(lang);
    OpenMainScene();
    replay = Scenes::Root().GetComponentInChildren<ReplayBoard>(true);
    keys = Scenes::Root().GetComponentInChildren<DesktopKeyInput>(true);
    ASSERT_NE(replay, nullptr);
    ASSERT_TRUE(StepUntil([&] { return world->GetState() == WorldManager::STATE::TITLE_MAIN; }, 3));
    world->BtnHeroMove(false);
    // Forward at a steady pace, up a floor from step 8, until something ends it.
    for (int i = 0; i < 24; ++i) {
      app->StepSeconds(0.3);
      const auto st = world->GetState();
      if (st != WorldManager::STATE::GAME_START && st != WorldManager::STATE::GAME_MAIN) break;
      if (world->GetStepNum() == 8) world->BtnHeroHop();
      else world->BtnHeroMoveEx(true);
    }
    ASSERT_TRUE(
        StepUntil([&] { return world->GetState() == WorldManager::STATE::RESULT_MAIN; }, 90));
    ASSERT_NE(world->GetRunRecord(), nullptr);
    record = *world->GetRunRecord();
    world->OpenRankingBoard();
    app->Step(2);
    ASSERT_TRUE(ranking->IsOpenRankingBoard());
  }
  template <class F>
  bool StepUntil(F done, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kDt) && !done(); ++i) app->Step(1);
    return done();
  }
  // Frames until the playback shows its result (bounded).
  int PlayToEnd() {
    int frames = 0;
    while (!replay->IsReplayOver() && frames < 100000) {
      app->Step(1);
      ++frames;
    }
    return frames;
  }
  void Click(const std::string& name) {
    std::string refusal;
    ASSERT_TRUE(ScriptRunner::Apply({0, "click", name, 1}, &refusal)) << refusal;
    app->Step(1);
  }
  void BackKey() {
    Input::InjectBackKey(true);
    app->Step(1);
    Input::InjectBackKey(false);
    app->Step(1);
  }
  // The record's bytes apart from the total play time, which runs in every scene.
  std::vector<uint8_t> RecordBytes() {
    SystemSaveData sd = Record();
    sd.mTotalPlayTime = 0;
    return SaveDataCodec::Encode(sd);
  }
  // Which parts of the main canvas are shown.
  std::vector<std::string> ShownParts() {
    std::vector<std::string> shown;
    const Node* canvas = replay->CANVAS;
    for (const auto& n : canvas->Children())
      if (n->ActiveSelf()) shown.push_back(n->Name());
    return shown;
  }

  ReplayBoard* replay = nullptr;
  DesktopKeyInput* keys = nullptr;
  RunRecord record;
};

TEST_F(ReplayBoardTest, ARunPlaysBackToWhatItsRecordReplaysToWhileTheWorldStandsStill) {
  for (const char* lang : {"en", "ja"}) {
    SCOPED_TRACE(lang);
    PlayRun(lang);
    const ReplayResult expected = ReplayRecord(record);
    ASSERT_TRUE(expected.ok) << expected.error;
    const ResultData live = world->GetResultData();
    const auto state = world->GetState();
    const float stateCount = world->GetStateCount();
    const std::vector<uint8_t> recordBefore = RecordBytes();
    const std::vector<std::string> shownBefore = ShownParts();

    ASSERT_TRUE(replay->OpenReplayBoard(record, "Quilby"));
    EXPECT_TRUE(replay->IsOpenReplayBoard());
    EXPECT_EQ(replay->TXT_PLAYER_NAME->Text(), "Quilby");
    EXPECT_EQ(replay->TXT_SPEED->Text(), "×1");
    EXPECT_EQ(ShownParts(), std::vector<std::string>{"REPLAY_BOARD"});
    EXPECT_FALSE(replay->LIVE_STAGE->ActiveSelf());
    // The player's moves do not reach the world meanwhile.
    EXPECT_NE(keys->BlockedBy(), nullptr);
    std::string refusal;
    EXPECT_FALSE(ScriptRunner::Apply({0, "hop", "", 1}, &refusal));

    app->StepSeconds(1.2);
    ASSERT_TRUE(app->SavePng(ScreenshotPath(std::string("replay_play_") + lang + ".png")));
    // The playback's tower fills the screen under its header.
    EXPECT_GT(Picture::Of(*app).Share(0, 0, 200, 356, IsTowerBrick), 0.12);
    PlayToEnd();
    ASSERT_TRUE(replay->IsReplayOver());
    app->StepSeconds(0.5);
    ASSERT_TRUE(app->SavePng(ScreenshotPath(std::string("replay_result_") + lang + ".png")));
    EXPECT_TRUE(Shows(Picture::Of(*app), Screen::Result));

    // The played-back result is the record's re-played one, and the live run's.
    const RunOutcome got = replay->GetReplayOutcome();
    EXPECT_EQ(got, expected.outcome);
    EXPECT_EQ(replay->GetReplayStateHash(), expected.hash);
    EXPECT_EQ(replay->GetReplayStateHash(), world->GetRunEndHash());
    EXPECT_EQ(got.score, live.mScore);
    EXPECT_EQ(got.coin, live.mCoin);
    EXPECT_EQ(got.playTime, live.mPlayTime);
    EXPECT_EQ(got.attacker, live.mAttackerMnsId);
    EXPECT_EQ(replay->TXT_SCORE->Text(),
              RankingBoard::ScoreText(live.mScore, lang == std::string("en")));
    // It waits for the close; the world has not moved, the record is as it was.
    app->StepSeconds(1);
    EXPECT_TRUE(replay->IsOpenReplayBoard());
    EXPECT_EQ(world->GetState(), state);
    EXPECT_EQ(world->GetStateCount(), stateCount);
    EXPECT_EQ(RecordBytes(), recordBefore);

    // The back key closes it: the board and the world as they were.
    BackKey();
    EXPECT_FALSE(replay->IsOpenReplayBoard());
    EXPECT_EQ(ShownParts(), shownBefore);
    EXPECT_TRUE(replay->LIVE_STAGE->ActiveSelf());
    EXPECT_TRUE(ranking->IsOpenRankingBoard());
    EXPECT_TRUE(ranking->GetNode()->ActiveInHierarchy());
    EXPECT_FALSE(option->IsOpenOptionBoard());
    EXPECT_EQ(world->GetState(), state);
    EXPECT_EQ(world->GetResultData(), live);
    EXPECT_EQ(RecordBytes(), recordBefore);
  }
}

TEST_F(ReplayBoardTest, FourTimesTheSpeedEndsSoonerAtTheSameOutcome) {
  PlayRun("en");
  ASSERT_TRUE(replay->OpenReplayBoard(record, "Quilby"));
  const int plain = PlayToEnd();
  const RunOutcome outcome = replay->GetReplayOutcome();
  Click("replayclose");
  EXPECT_FALSE(replay->IsOpenReplayBoard());
  EXPECT_TRUE(ranking->IsOpenRankingBoard());

  ASSERT_TRUE(replay->OpenReplayBoard(record, "Quilby"));
  EXPECT_EQ(replay->GetSpeed(), 1);  // every playback starts at x1
  Click("replayspeed");
  EXPECT_EQ(replay->TXT_SPEED->Text(), "×2");
  Click("replayspeed");
  EXPECT_EQ(replay->GetSpeed(), 4);
  const int fast = PlayToEnd() + 2;
  EXPECT_LT(fast, plain / 2);
  EXPECT_EQ(replay->GetReplayOutcome(), outcome);
  Click("replayspeed");
  EXPECT_EQ(replay->GetSpeed(), 1);  // round again
  Click("replayclose");
  EXPECT_FALSE(replay->IsOpenReplayBoard());
}

TEST_F(ReplayBoardTest, BytesThatAreNoPlayableRunChangeNothing) {
  PlayRun("en");
  const std::vector<std::string> shown = ShownParts();
  RunRecord otherRules = record;
  otherRules.rulesVersion = static_cast<uint16_t>(record.rulesVersion + 1);
  RunRecord cutShort = record;  // ends before the hero's death
  cutShort.frameMicros.resize(cutShort.frameMicros.size() / 2);
  while (!cutShort.commands.empty() && cutShort.commands.back().frame > cutShort.frameMicros.size())
    cutShort.commands.pop_back();
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> garbage = {'Q', 'F', 'R', 0, 1, 0xff};
  std::vector<uint8_t> truncated = record.Encode();
  truncated.resize(truncated.size() / 2);
  for (const Case& c : {Case{"garbage", garbage}, Case{"truncated", truncated},
                        Case{"other rules", otherRules.Encode()},
                        Case{"cut short", cutShort.Encode()}, Case{"empty", {}}}) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(replay->OpenReplayBytes(c.bytes, "Quilby", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(replay->IsOpenReplayBoard());
    EXPECT_EQ(ShownParts(), shown);
    EXPECT_TRUE(ranking->IsOpenRankingBoard());
  }
  // The record's own bytes play.
  EXPECT_TRUE(replay->OpenReplayBytes(record.Encode(), "Quilby"));
}

// quilbyfardon --replay FILE: the saved run plays back at once (here at x4) and reports the outcome
// the live run had; the close ends the program. A file that is no run ends it with status 2.
TEST_F(ReplayBoardTest, TheProgramPlaysASavedRunAndItsCloseEndsIt) {
  PlayRun("en");
  const ReplayResult expected = ReplayRecord(record);
  ASSERT_TRUE(expected.ok) << expected.error;
  const std::string file = dir + "/run.qfr";
  const std::vector<uint8_t> bytes = record.Encode();
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  const std::string data = dir + "/program";
  std::filesystem::create_directories(data);
  const double end = world->GetResultData().mPlayTime / 4 + 4;
  const std::string script = "0.2 click replayspeed\n0.3 click replayspeed\n" +
                             std::to_string(end) + " click replayclose\n";
  const GameRun run =
      RunGameProgram(dir, script, "--headless --lang en --data-dir " + data + " --replay " + file);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.code, 0) << run.errors;
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(expected.hash));
  const std::string score = "\"mScore\":" + std::to_string(world->GetResultData().mScore);
  const size_t line = run.events.find("\"event\":\"replay\"");
  ASSERT_NE(line, std::string::npos) << run.events;
  const std::string replayLine =
      run.events.substr(run.events.rfind('\n', line) + 1,
                        run.events.find('\n', line) - run.events.rfind('\n', line) - 1);
  EXPECT_NE(replayLine.find(score), std::string::npos) << replayLine;
  EXPECT_NE(replayLine.find(hash), std::string::npos) << replayLine;

  struct Case {
    const char* what;
    std::string path;
  };
  std::ofstream(dir + "/broken.qfr", std::ios::binary) << "QFR not a run";
  for (const Case& c : {Case{"broken", dir + "/broken.qfr"}, Case{"missing", dir + "/none.qfr"},
                        Case{"a folder", dir}}) {
    SCOPED_TRACE(c.what);
    const GameRun bad =
        RunGameProgram(dir, "5 click replayclose\n",
                       "--headless --lang en --data-dir " + data + " --replay " + c.path);
    ASSERT_TRUE(bad.exited);
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.errors.find("cannot play the run"), std::string::npos) << bad.errors;
  }
}

}  // namespace
}  // namespace qf::test

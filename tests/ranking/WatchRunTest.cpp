// Tapping a row of the ranking board asks the real ranking server program (loopback, a fresh
// SQLite file) for that row's run: a row that keeps none, or a server that does not answer, is
// told in one line under the list and nothing else happens; a row's run reaches the board's
// playback hook as the very bytes that were sent, and the main scene plays it back to the
// outcome the live run had, then gives the board back as it was. Pictures of the line in both
// languages go to build/<preset>/screenshots/watch_hint_*.png.
#include <fstream>

#include <nlohmann/json.hpp>

#include "flow/ReplayBoard.h"
#include "flow/ScriptRunner.h"
#include "persistence/RankingSaveData.h"
#include "platform/services/BackendService.h"
#include "platform/services/Base64.h"
#include "platform/ui/UiText.h"
#include "ranking/MyBackendManager.h"
#include "ranking/RankingRecordPanel.h"
#include "support/Picture.h"
#include "support/Screens.h"
#include "support/ServerBoardsFixture.h"

namespace qf::test {
namespace {

constexpr int kUuid1 = 1400000001;
constexpr int kUuid2 = 1026122306;

class WatchRunTest : public ServerBoardsTest {
 protected:
  void Open(const std::string& lang) {
    StartApp(lang);
    OpenMainScene();
    // One row in the cached top list: someone else's.
    RankingRecordData row;
    row.InitRankingRecordData(kUuid1, kUuid2, 1, "Pelle", 57, 20, 3, 1010108301);
    Global::Instance().GetRankingTop10SD().SetRecordData(0, row);
    ResultData none;
    ranking->OpenRankingBoard(none);
    app->Step(2);
  }

  // The row's own upload, with a run, through the game's client.
  void StoreRun(const std::string& bytes) {
    BackendObject row(MyBackendManager::RANKING_DATA_CLASS);
    const nlohmann::json columns = {{"uuid1", kUuid1},
                                    {"uuid2", kUuid2},
                                    {"eng_flg", true},
                                    {"version_code", 2},
                                    {"total_play_time", 100},
                                    {"total_play_num", 3},
                                    {"total_coin_num", 40},
                                    {"name", "Pelle"},
                                    {"score", 57},
                                    {"coin", 3},
                                    {"time", 20},
                                    {"info", 1010108301}};
    for (const auto& [k, v] : columns.items()) row.Set(k, v);
    row.Set("run", Base64::Encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    bool saved = false;
    BackendService::Instance().SaveAsync(row, [&](const std::optional<BackendError>& e,
                                                  const BackendObject&) { saved = !e; });
    Settle();
    ASSERT_TRUE(saved);
  }
  // A finger on the first row, as the player taps it.
  void TapRow() {
    std::string refusal;
    ASSERT_TRUE(ScriptRunner::Apply({0, "click", "RankingRecordPanel", 1}, &refusal)) << refusal;
  }
};

TEST_F(WatchRunTest, ARowWithoutARunIsToldInOneLineAndNothingElseHappens) {
  for (const char* lang : {"en", "ja"}) {
    SCOPED_TRACE(lang);
    Open(lang);
    StartServer();
    const auto state = world->GetState();
    bool played = false;
    ranking->onRunDownloaded = [&](const std::vector<uint8_t>&, const RankingRecordData&) {
      return played = true;
    };
    const int oks = Plays("Sounds/se_ok"), ngs = Plays("Sounds/se_ng");
    TapRow();
    EXPECT_EQ(Plays("Sounds/se_ok"), oks + 1);
    EXPECT_TRUE(ranking->IsLoadingRun());
    EXPECT_TRUE(ranking->IsRunHintShown());
    Settle();
    EXPECT_FALSE(ranking->IsLoadingRun());
    ASSERT_TRUE(ranking->IsRunHintShown());
    EXPECT_EQ(ranking->TXT_RUN_HINT->Text(), std::string(lang) == "en"
                                                 ? RankingBoard::RUN_NOT_FOUND_ENG
                                                 : RankingBoard::RUN_NOT_FOUND_JPN);
    EXPECT_EQ(Plays("Sounds/se_ng"), ngs + 1);
    ASSERT_TRUE(app->SavePng(ScreenshotPath(std::string("watch_hint_") + lang + ".png")));
    EXPECT_TRUE(Shows(Picture::Of(*app), Screen::RankingList));
    // Nothing else: the board stays open on its lists, the world where it was.
    EXPECT_FALSE(played);
    EXPECT_TRUE(ranking->IsOpenRankingBoard());
    EXPECT_EQ(world->GetState(), state);
    // The line goes after a moment.
    app->StepSeconds(RankingBoard::RUN_HINT_TIME + 0.1);
    EXPECT_FALSE(ranking->IsRunHintShown());
    server.reset();
  }
}

TEST_F(WatchRunTest, ARunThatNeverCameOrCannotBePlayedIsToldAndTheBoardStays) {
  Open("en");
  // nobody listens on port 1
  Connect("http://127.0.0.1:1");
  TapRow();
  Settle();
  EXPECT_EQ(ranking->TXT_RUN_HINT->Text(), RankingBoard::RUN_LOAD_ERROR_ENG);

  // The server has the row's run; the playback refuses it.
  StartServer();
  const std::string bytes("QFR\x00\x01\xff\xe3\x7f", 8);
  StoreRun(bytes);
  std::string given;
  RankingRecordData givenRow;
  ranking->onRunDownloaded = [&](const std::vector<uint8_t>& run, const RankingRecordData& row) {
    given.assign(run.begin(), run.end());
    givenRow = row;
    return false;
  };
  TapRow();
  Settle();
  EXPECT_EQ(given, bytes);
  EXPECT_EQ(givenRow.mUuid1, kUuid1);
  EXPECT_EQ(givenRow.mName, "Pelle");
  EXPECT_EQ(ranking->TXT_RUN_HINT->Text(), RankingBoard::RUN_UNPLAYABLE_ENG);
  EXPECT_TRUE(ranking->IsOpenRankingBoard());

  // Taken by the playback: the line goes at once.
  ranking->onRunDownloaded = [](const std::vector<uint8_t>&, const RankingRecordData&) {
    return true;
  };
  TapRow();
  Settle();
  EXPECT_FALSE(ranking->IsRunHintShown());

  // A board closed while the run is on its way starts nothing when it comes.
  bool played = false;
  ranking->onRunDownloaded = [&](const std::vector<uint8_t>&, const RankingRecordData&) {
    return played = true;
  };
  TapRow();
  ranking->BtnCloseRankingBoard();
  Settle();
  ResultData none;
  ranking->OpenRankingBoard(none);
  app->Step(2);
  EXPECT_FALSE(played);
  EXPECT_FALSE(ranking->IsRunHintShown());
}

TEST_F(WatchRunTest, ARowsStoredRunPlaysBackInTheMainSceneToTheRunsResult) {
  StartApp("en");
  OpenMainScene();
  auto* replay = Scenes::Root().GetComponentInChildren<ReplayBoard>(true);
  ASSERT_NE(replay, nullptr);
  // A run of the live world: a step forward, then the magma.
  for (int i = 0; i < 300 && world->GetState() != WorldManager::STATE::TITLE_MAIN; ++i)
    app->Step(1);
  world->BtnHeroMove(false);
  for (int i = 0; i < 6000 && world->GetState() != WorldManager::STATE::RESULT_MAIN; ++i)
    app->Step(1);
  ASSERT_NE(world->GetRunRecord(), nullptr);
  const ResultData live = world->GetResultData();
  const std::vector<uint8_t> run = world->GetRunRecord()->Encode();

  StartServer();
  StoreRun(std::string(run.begin(), run.end()));
  RankingRecordData row;
  row.InitRankingRecordData(kUuid1, kUuid2, 1, "Pelle", live.mScore, 20, live.mCoin, 1010108301);
  Global::Instance().GetRankingTop10SD().SetRecordData(0, row);
  world->OpenRankingBoard();
  app->Step(2);
  TapRow();
  Settle();
  ASSERT_TRUE(replay->IsOpenReplayBoard()) << ranking->TXT_RUN_HINT->Text();
  EXPECT_EQ(replay->TXT_PLAYER_NAME->Text(), "Pelle");
  EXPECT_FALSE(ranking->GetNode()->ActiveInHierarchy());
  for (int i = 0; i < 6000 && !replay->IsReplayOver(); ++i) app->Step(1);
  ASSERT_TRUE(replay->IsReplayOver());
  const RunOutcome watched = replay->GetReplayOutcome();
  EXPECT_EQ(watched.score, live.mScore);
  EXPECT_EQ(watched.coin, live.mCoin);
  EXPECT_EQ(watched.playTime, live.mPlayTime);
  EXPECT_EQ(watched.attacker, live.mAttackerMnsId);
  std::string refusal;
  ASSERT_TRUE(ScriptRunner::Apply({0, "click", "replayclose", 1}, &refusal)) << refusal;
  app->Step(1);
  EXPECT_FALSE(replay->IsOpenReplayBoard());
  EXPECT_TRUE(ranking->IsOpenRankingBoard());
  EXPECT_TRUE(ranking->GetNode()->ActiveInHierarchy());
}

}  // namespace
}  // namespace qf::test

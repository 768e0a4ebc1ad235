// The score form against the real ranking server program on loopback (a fresh SQLite file), and
// against a port nobody listens on: the record keeps the sent name and score only when the server
// has confirmed the row; every other end brings the form back with its failure line, and the
// board always sends the run it shows. Pictures of the failure line in both languages go to
// build/<preset>/screenshots/sends_failure_*.png.
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "core/RandomManager.h"
#include "persistence/SaveDataCodec.h"
#include "platform/services/BackendService.h"
#include "platform/ui/UiInputField.h"
#include "platform/ui/UiText.h"
#include "ranking/MyBackendManager.h"
#include "support/Picture.h"
#include "support/Screens.h"
#include "support/ServerBoardsFixture.h"

namespace qf::test {
namespace {

class SendFlowTest : public ServerBoardsTest {
 protected:
  void SetUp() override {
    StartApp();
    OpenMainScene();
  }

  // Opens the board on `result`, types `name` and sends; then waits for the server.
  void Send(ResultData& r, const std::string& name) {
    ranking->OpenRankingBoard(r);
    ASSERT_TRUE(ranking->IsScoreSendBoardShown());
    ranking->IF_PLAYER_NAME->SetText(name);
    const int oks = Plays("Sounds/se_ok");
    ranking->BtnSendHighScore();
    EXPECT_EQ(Plays("Sounds/se_ok"), oks + 1);
    EXPECT_FALSE(ranking->IsScoreSendBoardShown());
    Settle();
    EXPECT_FALSE(ranking->IsSending());
  }
  // The record as the disk holds it now.
  SystemSaveData OnDisk() {
    SystemSaveData sd;
    std::ifstream in(dir + "/quilbyfardon_system.bytes", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    std::string error;
    EXPECT_TRUE(SaveDataCodec::Decode(bytes, sd, error)) << error;
    return sd;
  }
  // The rows of the server with this first identity half, through the game's own client.
  std::vector<BackendObject> RowsOf(int uuid1) {
    std::vector<BackendObject> rows;
    BackendQuery q(MyBackendManager::RANKING_DATA_CLASS);
    q.WhereEqualTo(MyBackendManager::COL_INT_UUID_1, uuid1);
    BackendService::Instance().FindAsync(q, [&](const std::optional<BackendError>& error,
                                                const std::vector<BackendObject>& found) {
      EXPECT_FALSE(error.has_value());
      rows = found;
    });
    Settle();
    return rows;
  }
  void ExpectNotConfirmed(const char* what) {
    SCOPED_TRACE(what);
    EXPECT_TRUE(ranking->IsScoreSendBoardShown());
    EXPECT_TRUE(ranking->IsSendErrorShown());
    EXPECT_EQ(ranking->TXT_SEND_ERROR->Text(), "Could not send. Try again.");
    EXPECT_EQ(ranking->IF_PLAYER_NAME->Text(), "Quilby");  // the typed name stays
    EXPECT_EQ(Record().mSentScore, 43);
    EXPECT_EQ(Record().mPlayerName, "OLD");
    EXPECT_TRUE(result.mNewRecordFlg);
    EXPECT_FALSE(Share().mRankingDataDownloadReserveFlg);
    // Closed and opened again, the board offers the same run once more.
    ranking->CloseRankingBoard();
    ranking->OpenRankingBoard(result);
    EXPECT_TRUE(ranking->IsScoreSendBoardShown());
    EXPECT_TRUE(ranking->IsSendErrorShown());
    EXPECT_EQ(ranking->TXT_OLD_SCORE->Text(), "4F.3step");
  }
  void NewRun(int score) {
    result.InitResultData();
    result.SetScore(score, score / 10, score % 10);
    result.mNewRecordFlg = true;
    result.mPlayTime = 20;
    Record().mPlayerName = "OLD";
    Record().mSentScore = 43;
  }

  ResultData result;
};

TEST_F(SendFlowTest, NoServerListeningKeepsTheRecordAndOffersTheFormAgain) {
  // a port nobody listens on
  Connect("http://127.0.0.1:1");
  NewRun(57);
  Send(result, "Quilby");
  ExpectNotConfirmed("closed port");
}

TEST_F(SendFlowTest, RefusedGoneOrTakenRowsAreNotConfirmed) {
  StartServer();
  // A row of someone else holding the identity the next registration will draw.
  RandomManager::Instance().SetFixedSeed(777);
  const int taken = RandomManager::Instance().GetIntRand(1000000000, 2000000000);
  BackendObject other(MyBackendManager::RANKING_DATA_CLASS);
  const std::pair<const char*, nlohmann::json> columns[] = {{"uuid1", taken},
                                                            {"uuid2", Record().mBackendUuid2},
                                                            {"eng_flg", true},
                                                            {"version_code", 2},
                                                            {"ng_flg", false},
                                                            {"penalty_level", 0},
                                                            {"total_play_time", 100},
                                                            {"total_play_num", 3},
                                                            {"total_coin_num", 40},
                                                            {"name", "other"},
                                                            {"score", 10},
                                                            {"coin", 1},
                                                            {"time", 30},
                                                            {"info", 1010108301}};
  for (const auto& [column, value] : columns) other.Set(column, value);
  BackendService::Instance().SaveAsync(other, [](const auto& error, const BackendObject&) {
    EXPECT_FALSE(error.has_value()) << error->status << " " << error->message;
  });
  Settle();

  // the new identity is taken
  NewRun(57);
  RandomManager::Instance().SetFixedSeed(777);
  Send(result, "Quilby");
  ExpectNotConfirmed("identity taken");
  EXPECT_EQ(Record().mBackendUuid1, 0);

  // the server refuses the request (a wrong key)
  Connect(server->Url(), "not-the-client-key");
  NewRun(57);
  Send(result, "Quilby");
  ExpectNotConfirmed("refused");
  Connect(server->Url());

  // the player's row was deleted on the server
  NewRun(57);
  Record().mBackendUuid1 = 1234567891;
  Send(result, "Quilby");
  ExpectNotConfirmed("row gone");
  EXPECT_EQ(Record().mBackendUuid1, 0);
  EXPECT_EQ(OnDisk().mSentScore, 43);  // saved with the identity reset, not with the score

  // ... and the form offered again registers anew: now the server confirms.
  RandomManager::Instance().SetFixedSeed(778);
  ranking->IF_PLAYER_NAME->SetText("Quilby");
  ranking->BtnSendHighScore();
  Settle();
  EXPECT_FALSE(ranking->IsScoreSendBoardShown());
  EXPECT_EQ(Record().mSentScore, 57);
  EXPECT_EQ(Record().mPlayerName, "Quilby");
  EXPECT_NE(Record().mBackendUuid1, 0);
  EXPECT_EQ(RowsOf(Record().mBackendUuid1).size(), 1u);
}

TEST_F(SendFlowTest, AConfirmedSendStoresTheShownRunEvenWhenTheWorldHasMovedOn) {
  StartServer();
  NewRun(55);
  ranking->OpenRankingBoard(result);
  ranking->IF_PLAYER_NAME->SetText("Fardon");
  // The world starts its next run while the board is still open: the board sends what it shows.
  result.InitResultData();
  ranking->BtnSendHighScore();
  Settle();
  EXPECT_FALSE(ranking->IsScoreSendBoardShown());
  EXPECT_FALSE(ranking->IsSendErrorShown());
  EXPECT_EQ(Record().mSentScore, 55);
  EXPECT_EQ(Record().mPlayerName, "Fardon");
  const SystemSaveData disk = OnDisk();
  EXPECT_EQ(disk.mSentScore, 55);
  EXPECT_EQ(disk.mPlayerName, "Fardon");
  const std::vector<BackendObject> rows = RowsOf(Record().mBackendUuid1);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Get("score"), 55);
  EXPECT_EQ(rows[0].Get("name"), "Fardon");
  // the download chain followed the confirmed save
  EXPECT_EQ(ranking->GetTopRowNum(), 1);

  // A confirmed run is not offered again; its new-record flag is cleared only on the world's
  // result of that very run.
  NewRun(66);
  ranking->OpenRankingBoard(result);
  ranking->IF_PLAYER_NAME->SetText("Fardon");
  ranking->BtnSendHighScore();
  Settle();
  EXPECT_EQ(Record().mSentScore, 66);
  EXPECT_FALSE(result.mNewRecordFlg);
  ranking->CloseRankingBoard();
  ranking->OpenRankingBoard(result);
  EXPECT_FALSE(ranking->IsScoreSendBoardShown());
}

// The failure line in the form, in both languages, for people to look at.
class SendFailurePictures : public SendFlowTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {}
};

TEST_P(SendFailurePictures, TheFormSaysTheSendDidNotGetThrough) {
  const std::string lang = GetParam();
  StartApp(lang);
  OpenMainScene();
  Connect("http://127.0.0.1:1");
  NewRun(57);
  Send(result, "Quilby");
  ASSERT_TRUE(ranking->IsSendErrorShown());
  EXPECT_EQ(ranking->TXT_SEND_ERROR->Text(),
            lang == "en" ? "Could not send. Try again." : "送信できませんでした。もう一度どうぞ。");
  app->Step(2);
  const std::string name = "sends_failure_" + lang + ".png";
  ASSERT_TRUE(app->SavePng(ScreenshotPath(name)));
  EXPECT_TRUE(Shows(Picture::Of(*app), Screen::RankingForm)) << name;
}

INSTANTIATE_TEST_SUITE_P(Languages, SendFailurePictures, ::testing::Values("en", "ja"));

}  // namespace
}  // namespace qf::test

// The game's ranking client against the real server on loopback (SQLite and PostgreSQL), inside a
// headless engine whose frames deliver the answers; and against a server that fails on purpose.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "persistence/Global.h"
#include "persistence/RankingWriteSecret.h"
#include "platform/core/App.h"
#include "platform/core/Log.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/services/BackendService.h"
#include "platform/services/Base64.h"
#include "platform/services/Files.h"
#include "ranking/MyBackendManager.h"
#include "ranking/RankingBoard.h"
#include "run/RunRecord.h"
#include "support/PlayedRuns.h"
#include "support/ServerHarness.h"

namespace qf::test {
namespace {

using nlohmann::json;

// The engine, a data folder of its own and a fresh save store.
class GameSide {
 public:
  // The order matters: the engine comes up first, then the process-wide Global is reset so no
  // identity or cached list from an earlier test remains, and the service is configured last.
  // readTimeoutMs is a parameter so that a test can give up on a slow server quickly.
  explicit GameSide(const std::string& url, int readTimeoutMs = 3000) {
    Log::SetQuiet(true);
    mDir = std::filesystem::temp_directory_path() / ("qf-ranking-game-" + RandomSuffix());
    std::filesystem::create_directories(mDir);
    AppOptions o;
    o.headless = true;
    o.dataDir = mDir.string();
    // The first upload test expects eng_flg to be true on the stored row, so the language is fixed
    // here.
    o.lang = "en";
    mApp = std::make_unique<HeadlessApp>(o);
    Global::ResetInstance();
    BackendService::Settings s;
    s.url = url;
    s.applicationKey = TEST_APP_KEY;
    s.clientKey = TEST_CLIENT_KEY;
    s.connectTimeoutMs = 1000;
    s.readTimeoutMs = readTimeoutMs;
    BackendService::Instance().Configure(s);
  }
  // Settling comes first because answers still on their way are delivered by frames and work on
  // Global, so both must still exist. The folder goes last, once nothing is left that could save
  // into it.
  ~GameSide() {
    Settle();
    BackendService::Instance().Disconnect();
    Global::ResetInstance();
    mApp.reset();
    std::filesystem::remove_all(mDir);
  }
  // Runs frames until every answer has been delivered (bounded).
  void Settle() {
    // An answer's callback may send the next request of its chain, so Pending() can be above 0
    // again after a step; hence a loop and not a single wait. After 400 rounds it gives up without
    // failing, so a test that depends on an idle service checks Pending() itself.
    for (int i = 0; i < 400 && BackendService::Instance().Pending() > 0; ++i) {
      BackendService::Instance().WaitIdle(2000);
      mApp->Step();
    }
  }
  // One frame after the next answer has arrived.
  void NextAnswer() {
    // Takes a single step, unlike Settle, so a request sent by the delivered callback is still out
    // on return. That lets a test look at the state between two links of a chain.
    BackendService::Instance().WaitIdle(5000);
    mApp->Step();
  }
  bool FileExists(const char* name) const { return std::filesystem::exists(mDir / name); }
  HeadlessApp& App() { return *mApp; }

 private:
  std::filesystem::path mDir;
  std::unique_ptr<HeadlessApp> mApp;
};

// The identity is read from the system save at the moment of the call, so set or change
// mBackendUuid1 before building the row. For a player not yet registered it is 0.
RankingRecordData SentRow(const std::string& name, int score, int coin = 3) {
  RankingRecordData r;
  const auto& sd = Global::Instance().GetSystemSD();
  r.InitRankingRecordData(sd.mBackendUuid1, sd.mBackendUuid2, 0, name, score, 42, coin, 1010108301);
  return r;
}

// Each test runs once per store named by the parameter. The game side acts through
// MyBackendManager, while the separate client reads and writes rows directly on the server, so
// results are checked without going through the game's own lists.
class BackendManagerTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    db = std::make_unique<TestDatabase>(GetParam());
    // Skipping returns from SetUp with server, client and game still null. TearDown runs all the
    // same, and resetting an empty pointer does nothing.
    if (!db->Ready()) GTEST_SKIP() << "no PostgreSQL cluster (run through ctest, which starts one)";
    server = std::make_unique<ServerHarness>(db->Url());
    client = std::make_unique<TestClient>(server->Port());
    game = std::make_unique<GameSide>(server->Url());
  }
  // Reverse order of SetUp: the game's destructor still waits for answers, so the server must
  // outlive it, and the server in turn uses the database.
  void TearDown() override {
    game.reset();
    client.reset();
    server.reset();
    db.reset();
  }
  // The filter travels as JSON text inside a query parameter, hence the dump() of a small object.
  // An unknown identity gives an empty array, so check the size before indexing.
  json RowsOf(int uuid1) {
    return client->Find({{"where", json{{"uuid1", uuid1}}.dump()}}).body["results"];
  }
  // What the admin command does: its own connection to the database, then the running server
  // hears of it (NOTIFY, or the SQLite file's change counter) and its rank index follows.
  void Moderate(const std::string& id, const std::string& column, const json& value) {
    const auto cfg = TestConfig();
    const auto& cls = *cfg.Class("RankingDataClass");
    {
      auto admin = server::OpenStore(db->Url(), 1);
      // A failed ASSERT leaves only this helper, not the calling test, though the test is still
      // marked as failed.
      ASSERT_TRUE(
          admin->Update(cls, id, {{server::ResolveColumn(cls, column).slot, value}}, std::nullopt));
    }
    // The rows a player with penalty level 0 may see: not hidden, and with a penalty of at most 0.
    server::Query q;
    q.where = {{server::ResolveColumn(cls, "ng_flg"), server::Op::Eq, false},
               {server::ResolveColumn(cls, "penalty_level"), server::Op::Lte, 0}};
    q.limit = 0;
    auto* index = server->Server().Index("RankingDataClass");
    auto plan = index->PlanFor(q);
    // Polls for up to 100 x 50 ms, about 5 seconds, until the running server's index counts as
    // many rows as the store. With 8 visible rows and one just hidden, the store says 7 while the
    // index says 8 until it has caught up. Without this wait a following download could still be
    // served from the old index.
    for (int i = 0; i < 100 && index->Count(plan) != server->Server().GetStore().Count(cls, q); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::unique_ptr<TestDatabase> db;
  std::unique_ptr<ServerHarness> server;
  std::unique_ptr<TestClient> client;
  std::unique_ptr<GameSide> game;
};

// Registration is a chain of two requests, a count for the new identity and then the creation. The
// test stops between them to check that the identity is saved first, then compares the finished
// row, and finally uploads again to see the same row change.
TEST_P(BackendManagerTest, FirstUploadRegistersThenLaterUploadsUpdateTheSameRow) {
  SystemSaveData& sd = Global::Instance().GetSystemSD();
  ASSERT_EQ(sd.mBackendUuid1, 0);
  // Set on the system save and not on the uploaded record: the manager adds it itself, as
  // total_play_time on the row shows.
  sd.mTotalPlayTime = 321;
  MyBackendManager::Instance().UploadMyRankData(SentRow("Quilby", 57));
  EXPECT_EQ(BackendService::Instance().Pending(), 1);  // the identity count
  game->NextAnswer();
  // the record holds the new identity and is on disk before the creation is answered
  EXPECT_GE(sd.mBackendUuid1, 1000000000);
  EXPECT_LT(sd.mBackendUuid1, 2000000000);
  EXPECT_TRUE(game->FileExists("quilbyfardon_system.bytes"));
  EXPECT_EQ(BackendService::Instance().Pending(), 1);  // the creation
  // The download is reserved only once the server has accepted the row, so the flag must still be
  // down while the creation is out.
  EXPECT_FALSE(Global::Instance().GetShareData().mRankingDataDownloadReserveFlg);
  game->Settle();
  EXPECT_TRUE(Global::Instance().GetShareData().mRankingDataDownloadReserveFlg);
  json rows = RowsOf(sd.mBackendUuid1);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["uuid2"], sd.mBackendUuid2);
  EXPECT_EQ(rows[0]["score"], 57);
  EXPECT_EQ(rows[0]["name"], "Quilby");
  EXPECT_EQ(rows[0]["total_play_time"], 321);
  EXPECT_EQ(rows[0]["version_code"], 2);
  EXPECT_EQ(rows[0]["eng_flg"], true);
  EXPECT_EQ(rows[0]["info"], 1010108301);

  // Lowered by hand, otherwise the check at the end would pass on the value left by the first
  // upload.
  Global::Instance().GetShareData().mRankingDataDownloadReserveFlg = false;
  const int identity = sd.mBackendUuid1;
  MyBackendManager::Instance().UploadMyRankData(SentRow("Fardon", 88, 9));
  game->Settle();
  EXPECT_EQ(sd.mBackendUuid1, identity);
  rows = RowsOf(identity);
  ASSERT_EQ(rows.size(), 1u);  // updated, not doubled
  EXPECT_EQ(rows[0]["score"], 88);
  EXPECT_EQ(rows[0]["coin"], 9);
  EXPECT_EQ(rows[0]["name"], "Fardon");
  EXPECT_TRUE(Global::Instance().GetShareData().mRankingDataDownloadReserveFlg);
}

// The first upload only discovers that the row is gone: it sets the identity back to 0, saves
// that, and creates nothing. Because SentRow then reads 0, the second upload takes the
// registration path of a new player.
TEST_P(BackendManagerTest, ARegisteredPlayerWhoseRowIsGoneRegistersAgainAtTheNextUpload) {
  SystemSaveData& sd = Global::Instance().GetSystemSD();
  sd.mBackendUuid1 = 1234567891;  // no such row on the server
  MyBackendManager::Instance().UploadMyRankData(SentRow("Lost", 40));
  game->Settle();
  EXPECT_EQ(sd.mBackendUuid1, 0);
  EXPECT_TRUE(game->FileExists("quilbyfardon_system.bytes"));
  EXPECT_TRUE(RowsOf(1234567891).empty());
  EXPECT_FALSE(Global::Instance().GetShareData().mRankingDataDownloadReserveFlg);

  MyBackendManager::Instance().UploadMyRankData(SentRow("Found", 41));
  game->Settle();
  ASSERT_NE(sd.mBackendUuid1, 0);
  ASSERT_EQ(RowsOf(sd.mBackendUuid1).size(), 1u);
  EXPECT_TRUE(Global::Instance().GetShareData().mRankingDataDownloadReserveFlg);
}

TEST_P(BackendManagerTest, AModeratedRowIsNeverUpdatedButItsPenaltyReachesTheRecord) {
  SystemSaveData& sd = Global::Instance().GetSystemSD();
  MyBackendManager::Instance().UploadMyRankData(SentRow("Cheater", 30));
  game->Settle();
  const std::string id = RowsOf(sd.mBackendUuid1)[0]["objectId"];
  Moderate(id, "ng_flg", true);
  Moderate(id, "penalty_level", 2);
  // The first upload raised this flag; it is lowered so that the final check shows the refused
  // upload did not raise it again.
  Global::Instance().GetShareData().mRankingDataDownloadReserveFlg = false;

  MyBackendManager::Instance().UploadMyRankData(SentRow("Cheater", 99999));
  game->Settle();
  json rows = RowsOf(sd.mBackendUuid1);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["score"], 30);
  EXPECT_EQ(sd.mPenaltyLevel, 2);
  EXPECT_FALSE(Global::Instance().GetShareData().mRankingDataDownloadReserveFlg);
}

// The row's write secret: kept in a file of its own when the row is made and sent with every
// update; without it (the creation's answer was lost) the server refuses the update and the
// player registers anew; a data reset deletes it; a row from before secrets takes updates as ever.
TEST_P(BackendManagerTest, TheRowsWriteSecretIsKeptSentAndItsLossRegistersAnew) {
  SystemSaveData& sd = Global::Instance().GetSystemSD();
  ShareData& share = Global::Instance().GetShareData();
  MyBackendManager::Instance().UploadMyRankData(SentRow("Owner", 20));
  game->Settle();
  const int first = sd.mBackendUuid1;
  ASSERT_NE(first, 0);
  ASSERT_TRUE(game->FileExists("quilbyfardon_write_secret.json"));
  const std::string secret = RankingWriteSecret::Load(first);
  EXPECT_GE(secret.size(), 32u);
  const std::string id = RowsOf(first)[0]["objectId"];
  // nobody else may change the row
  EXPECT_EQ(client->Change(id, {{"name", "Hijacked"}, {"score", 0}}).status, 403);
  MyBackendManager::Instance().UploadMyRankData(SentRow("Owner", 25));
  game->Settle();
  EXPECT_EQ(RowsOf(first)[0]["score"], 25);
  EXPECT_EQ(sd.mSentScore, 25);

  // the secret is lost: the update is refused, the identity cleared, the score not taken as sent
  RankingWriteSecret::Delete();
  share.mRankingDataSendFailFlg = false;
  MyBackendManager::Instance().UploadMyRankData(SentRow("Owner", 30));
  game->Settle();
  EXPECT_EQ(sd.mBackendUuid1, 0);
  EXPECT_TRUE(share.mRankingDataSendFailFlg);
  EXPECT_EQ(sd.mSentScore, 25);
  EXPECT_EQ(RowsOf(first)[0]["score"], 25);
  MyBackendManager::Instance().UploadMyRankData(SentRow("Owner", 30));
  game->Settle();
  ASSERT_NE(sd.mBackendUuid1, 0);
  EXPECT_NE(sd.mBackendUuid1, first);
  EXPECT_EQ(RowsOf(sd.mBackendUuid1)[0]["score"], 30);
  EXPECT_FALSE(RankingWriteSecret::Load(sd.mBackendUuid1).empty());
  EXPECT_TRUE(RankingWriteSecret::Load(first).empty());  // the file names its identity

  // a broken file is no secret, and breaks nothing
  ASSERT_TRUE(Files::WriteAll(RankingWriteSecret::Path(), std::string("{\"uuid1\":")));
  EXPECT_TRUE(RankingWriteSecret::Load(sd.mBackendUuid1).empty());

  // the data reset deletes it with the save files
  Global::Instance().DeleteAllSaveData();
  EXPECT_FALSE(game->FileExists("quilbyfardon_write_secret.json"));

  // a row made before rows had owners, by a player of an older version: no file, and updates
  // go through as before
  const auto cfg = TestConfig();
  const auto& cls = *cfg.Class("RankingDataClass");
  server->Server().GetStore().Insert(cls,
                                     server::ParseWrite(cls, RankingRow(1900000001, 5, 0, "Old"),
                                                        true),
                                     "oldrow", BackendSignature::NowMillis());
  sd.mBackendUuid1 = 1900000001;
  sd.mBackendUuid2 = 1026122306;
  MyBackendManager::Instance().UploadMyRankData(SentRow("Old", 6));
  game->Settle();
  EXPECT_EQ(sd.mBackendUuid1, 1900000001);
  EXPECT_EQ(RowsOf(1900000001)[0]["score"], 6);
}

// The score travels with the record of its run, which the server keeps with the row (the run of
// the latest send replaces the one before). A server that re-plays runs takes the form's row of a
// real run as it was played, and refuses (422) a forged score, a missing run or a broken one:
// nothing is written, the record's sent score stays as it was, the board hears of the failure and
// the debug log says why.
TEST_P(BackendManagerTest, AnUploadCarriesItsRunAndOnlyTheRunsOwnScoreIsTaken) {
  RunRecord run;
  run.setup.seed = 77;
  run.frameMicros.assign(90, 16667);
  run.commands = {{10, RunCommand::RIGHT}};
  SystemSaveData& sd = Global::Instance().GetSystemSD();
  // the run kept with the player's row (the record's identity)
  auto storedRun = [&] {
    const json rows = RowsOf(Global::Instance().GetSystemSD().mBackendUuid1);
    if (rows.size() != 1) return std::string("rows: ") + rows.dump();
    return client
        ->Send("GET",
               "/v1/classes/RankingDataClass/" + rows[0]["objectId"].get<std::string>() + "/run")
        .raw;
  };

  for (int score : {14, 15}) {
    run.commands.push_back({static_cast<uint32_t>(score), RunCommand::HOP});
    const std::vector<uint8_t> bytes = run.Encode();
    MyBackendManager::Instance().UploadMyRankData(SentRow("Runner", score), bytes);
    game->Settle();
    EXPECT_EQ(sd.mSentScore, score);
    EXPECT_EQ(storedRun(), std::string(bytes.begin(), bytes.end())) << "send of " << score;
  }

  server::ServerConfig checking = TestConfig();
  for (server::ClassDef& c : checking.classes)
    if (c.runs) c.runs->verify = true;
  game.reset();
  client.reset();
  server = std::make_unique<ServerHarness>(db->Url(), checking);
  client = std::make_unique<TestClient>(server->Port());
  game = std::make_unique<GameSide>(server->Url());
  SystemSaveData& fresh = Global::Instance().GetSystemSD();
  fresh.mSentScore = 9;
  fresh.mPlayerName = "Before";
  fresh.mInputTypeIndex = 4;

  // A real run, and the row the form makes of it: the skins and guards of its set-up, not the
  // record's.
  PlayPlan plan;
  plan.weapon = WeaponId::ID(3);
  plan.armor = ArmorId::ID(8);
  plan.magmaGuards = 2;
  plan.browserFrames = true;
  const PlayedRun played = RunWithScore(14, plan);
  ASSERT_EQ(played.outcome.score, 14);
  const std::vector<uint8_t> bytes(played.bytes.begin(), played.bytes.end());
  ResultData result;
  result.SetScore(played.outcome.score, played.outcome.maxFloorNum, played.outcome.maxStepNum);
  result.mCoin = played.outcome.coin;
  result.mPlayTime = played.outcome.playTime;
  result.mAttackerMnsId = played.outcome.attacker;
  result.mLastMoveDir = played.outcome.lastMoveDir;
  const RankingRecordData honest =
      RankingBoard::CreateSendRecord(result, &played.record.setup, fresh, "Honest");
  RankingRecordData forged = honest;
  forged.mScore = 999;

  const size_t logged = Log::Lines().size();
  struct Refused {
    const RankingRecordData& row;
    std::vector<uint8_t> run;
  };
  // (the forged score of a real run; the honest score with no run; a run that is no whole run)
  for (const Refused& r :
       {Refused{forged, bytes}, Refused{honest, {}}, Refused{honest, run.Encode()}}) {
    fresh.mBackendUuid1 = 0;  // each a registration, which the server answers
    MyBackendManager::Instance().UploadMyRankData(r.row, r.run);
    game->Settle();
    EXPECT_EQ(fresh.mSentScore, 9);
    EXPECT_EQ(fresh.mPlayerName, "Before");
    EXPECT_TRUE(Global::Instance().GetShareData().mRankingDataSendFailFlg);
    Global::Instance().GetShareData().mRankingDataSendFailFlg = false;
    EXPECT_FALSE(Global::Instance().GetShareData().mRankingDataDownloadReserveFlg);
    EXPECT_TRUE(RowsOf(fresh.mBackendUuid1).empty());
  }
  int refusals = 0;
  for (size_t i = logged; i < Log::Lines().size(); ++i)
    if (Log::Lines()[i].find("the server refused the run") != std::string::npos) ++refusals;
  EXPECT_EQ(refusals, 3);

  // The same run sent as it was is taken and ranked.
  fresh.mBackendUuid1 = 0;
  MyBackendManager::Instance().UploadMyRankData(honest, bytes);
  game->Settle();
  EXPECT_EQ(fresh.mSentScore, 14);
  EXPECT_EQ(fresh.mPlayerName, "Honest");
  const json rows = RowsOf(fresh.mBackendUuid1);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["score"], 14);
  EXPECT_EQ(rows[0]["info"], honest.mPlayerInfo);
  EXPECT_EQ(storedRun(), played.bytes);
}

// Rows of other players; rank k has score 10 x (121 - k): 1200, 1190, ... 10 for 120 rows.
int ScoreAt(int rank) { return 10 * (121 - rank); }
// The identity carries the rank (1800000000 + k), so a test can tell from mUuid1 alone which row
// it was given, and can look one up without keeping its objectId.
void FillBoard(TestClient& c, int rows = 120) {
  for (int k = 1; k <= rows; ++k) {
    Reply r = c.Create(RankingRow(1800000000 + k, ScoreAt(k), 0, "p" + std::to_string(k)));
    ASSERT_EQ(r.status, 201) << r.raw;
  }
}

TEST_P(BackendManagerTest, TheDownloadChainFillsBothListsAroundThePlayersRank) {
  FillBoard(*client);
  SystemSaveData& sd = Global::Instance().GetSystemSD();
  // The expected starts follow from the rank, which is one more than the number of rows with a
  // higher score. The window begins 15 places before it, but not before 11, where the top ten
  // ends. Rank 5 would give -10, so 11; a score of 215 has 99 rows above it, so rank 100 and 85; a
  // score of 0 has 120 above it, so 121 and 106.
  struct Case {
    int sentScore;
    int firstAroundRank;
  };
  // rank 5 -> positions 11 to 40; rank 100 (equal to a row, or between two) -> 85 to 114; a sent
  // score of 0 is behind every row above 0 (rank 121 -> 106 to 135, of which 106 to 120 exist)
  for (Case c :
       {Case{ScoreAt(5), 11}, Case{ScoreAt(100), 85}, Case{ScoreAt(100) + 5, 85}, Case{0, 106}}) {
    sd.mSentScore = c.sentScore;
    // The previous case left this raised, so each case must lower it to prove that its own chain
    // reached the end.
    Global::Instance().GetShareData().mRankingDataDownloadFinishFlg = false;
    MyBackendManager::Instance().DownloadRankingData();
    game->Settle();
    EXPECT_TRUE(Global::Instance().GetShareData().mRankingDataDownloadFinishFlg) << c.sentScore;
    RankingRecordData row;
    RankingSaveData& top = Global::Instance().GetRankingTop10SD();
    for (int i = 0; i < 10; ++i) {
      top.GetRecordData(i, row);
      EXPECT_EQ(row.mRank, i + 1);
      EXPECT_EQ(row.mScore, ScoreAt(i + 1));
      EXPECT_EQ(row.mName, "p" + std::to_string(i + 1));
      EXPECT_EQ(row.mPlayerInfo, 1010108301);
    }
    RankingSaveData& around = Global::Instance().GetRankingAroundSD();
    for (int i = 0; i < 30; ++i) {
      around.GetRecordData(i, row);
      // In the last case i = 14 is rank 120, the final row, and slots 15 to 29 must be empty. The
      // case before it filled all thirty slots, so this also shows that old rows are cleared.
      const int rank = c.firstAroundRank + i;
      if (rank <= 120) {
        EXPECT_EQ(row.mRank, rank) << c.sentScore;
        EXPECT_EQ(row.mScore, ScoreAt(rank)) << c.sentScore;
        EXPECT_EQ(row.mUuid1, 1800000000 + rank);
      } else {
        EXPECT_EQ(row.mUuid1, 0) << "row " << i << " should be empty";
        EXPECT_EQ(row.mPlayerInfo, 0);
      }
    }
  }
  EXPECT_TRUE(game->FileExists("quilbyfardon_top10.bytes"));
  EXPECT_TRUE(game->FileExists("quilbyfardon_around.bytes"));
}

TEST_P(BackendManagerTest, AShortBoardEmptiesTheRestAndHiddenOrPenalisedRowsStayOut) {
  FillBoard(*client, 8);
  const std::string hidden = RowsOf(1800000003)[0]["objectId"];
  const std::string penalised = RowsOf(1800000005)[0]["objectId"];
  Moderate(hidden, "ng_flg", true);
  Moderate(penalised, "penalty_level", 1);
  RankingSaveData& top = Global::Instance().GetRankingTop10SD();
  RankingRecordData row;
  // The player's own level decides what is shown. At level 0 rows 1, 2, 4, 6, 7 and 8 remain; at
  // level 1 the penalised row 5 joins them, while the hidden row 3 stays out at both. Ranks are
  // counted over the rows shown, so they have no gaps.
  for (int level : {0, 1}) {
    Global::Instance().GetSystemSD().mPenaltyLevel = level;
    MyBackendManager::Instance().DownloadRankingData();
    game->Settle();
    const int shown =
        level == 0 ? 6 : 7;  // 8 rows less the hidden one, less the penalised one at level 0
    for (int i = 0; i < 10; ++i) {
      top.GetRecordData(i, row);
      if (i < shown) {
        EXPECT_EQ(row.mRank, i + 1);
        EXPECT_NE(row.mUuid1, 1800000003);
        if (level == 0) {
          EXPECT_NE(row.mUuid1, 1800000005);
        }
      } else {
        EXPECT_EQ(row.mUuid1, 0) << "level " << level << " row " << i;
      }
    }
  }
}

// A row's run comes back as the very bytes that were sent (the server stores them as sent when
// runs are not verified); a row without one, or no such row, is "not found"; and of two
// downloads asked for in turn only the latter answers.
TEST_P(BackendManagerTest, ARowsRunComesBackAsItsBytesAndOnlyTheLatestDownloadAnswers) {
  auto cfg = TestConfig();
  cfg.classes[0].runs->verify = false;
  game.reset();
  client.reset();
  server = std::make_unique<ServerHarness>(db->Url(), cfg);
  client = std::make_unique<TestClient>(server->Port());
  game = std::make_unique<GameSide>(server->Url());

  const std::string bytes("QFR\x00\x01\xff\xe3\x7f", 8);  // NUL, 0xFF: no text survives it
  json row = RankingRow(1500000001, 14, 3);
  row["run"] = Base64::Encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  ASSERT_EQ(client->Create(row).status, 201);
  ASSERT_EQ(client->Create(RankingRow(1500000002, 9, 0)).status, 201);

  ShareData& share = Global::Instance().GetShareData();
  MyBackendManager& backend = MyBackendManager::Instance();
  struct Case {
    int uuid1;
    bool found;
  };
  for (Case c : {Case{1500000001, true}, Case{1500000002, false}, Case{1599999999, false}}) {
    SCOPED_TRACE(c.uuid1);
    backend.ClearRunData();
    backend.DownloadRunData(c.uuid1, 1026122306);
    game->Settle();
    EXPECT_EQ(share.mRunDataDownloadFinishFlg, c.found);
    EXPECT_EQ(share.mRunDataNotFoundFlg, !c.found);
    EXPECT_FALSE(share.mRunDataDownloadFailFlg);
    EXPECT_EQ(backend.GetRunDataUuid1(), c.uuid1);
    EXPECT_EQ(std::string(backend.GetRunData().begin(), backend.GetRunData().end()),
              c.found ? bytes : "");
  }

  // Asked for the row with a run, then at once for one without: only the latter answers.
  backend.ClearRunData();
  backend.DownloadRunData(1500000001, 1026122306);
  backend.DownloadRunData(1500000002, 1026122306);
  game->Settle();
  EXPECT_FALSE(share.mRunDataDownloadFinishFlg);
  EXPECT_TRUE(share.mRunDataNotFoundFlg);
  EXPECT_TRUE(backend.GetRunData().empty());
  // And one forgotten before its answer sets nothing.
  backend.ClearRunData();
  backend.DownloadRunData(1500000001, 1026122306);
  backend.ClearRunData();
  game->Settle();
  EXPECT_FALSE(share.mRunDataDownloadFinishFlg || share.mRunDataNotFoundFlg ||
               share.mRunDataDownloadFailFlg);
  backend.ClearRunData();
}

// The lambda puts the store's name into the test name in place of an index. Such names may hold
// only letters, digits and underscores, which a new value must respect.
INSTANTIATE_TEST_SUITE_P(Stores, BackendManagerTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& p) { return p.param; });

// A stand-in for a broken or slow server: answers every request the way `handler` says.
class FaultyServer {
 public:
  // The pattern matches every path, for the three HTTP methods registered. Binding is done here
  // and not in the thread, so the port is known before anyone can ask for Url(). The handler runs
  // on the server's threads, so what it shares with a test needs synchronising.
  explicit FaultyServer(std::function<void(const httplib::Request&, httplib::Response&)> handler) {
    mServer.Get(".*", handler);
    mServer.Post(".*", handler);
    mServer.Put(".*", handler);
    mPort = mServer.bind_to_any_port("127.0.0.1");
    mThread = std::thread([this] { mServer.listen_after_bind(); });
  }
  // stop() makes the listening call return so that the join can finish; destroying a thread that
  // was not joined would terminate the process.
  ~FaultyServer() {
    mServer.stop();
    mThread.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(mPort); }

 private:
  httplib::Server mServer;
  int mPort = 0;
  std::thread mThread;
};

// Cached rows that a failed refresh must leave alone.
void SeedLists() {
  RankingRecordData r;
  r.InitRankingRecordData(1111111111, 1, 1, "kept", 500, 10, 5, 1010108301);
  Global::Instance().GetRankingTop10SD().SetRecordData(0, r);
  Global::Instance().GetRankingAroundSD().SetRecordData(0, r);
}

void ExpectNothingChanged(GameSide& game) {
  RankingRecordData r;
  Global::Instance().GetRankingTop10SD().GetRecordData(0, r);
  EXPECT_EQ(r.mName, "kept");
  Global::Instance().GetRankingAroundSD().GetRecordData(0, r);
  EXPECT_EQ(r.mName, "kept");
  EXPECT_FALSE(Global::Instance().GetShareData().mRankingDataDownloadReserveFlg);
  EXPECT_FALSE(Global::Instance().GetShareData().mRankingDataDownloadFinishFlg);
  // A failure must not be taken for a missing row: a successful but empty answer resets the
  // identity to 0, while an error has to leave it as it was.
  EXPECT_EQ(Global::Instance().GetSystemSD().mBackendUuid1, 1500000000);
  EXPECT_FALSE(game.FileExists("quilbyfardon_system.bytes"));
  EXPECT_FALSE(game.FileExists("quilbyfardon_top10.bytes"));
}

TEST(BackendFailureTest, DownUnwellOrSlowServersEndEveryChainSilently) {
  std::atomic<int> hits{0};
  FaultyServer broken([&](const httplib::Request&, httplib::Response& res) {
    ++hits;
    res.status = 500;
    res.set_content(R"({"code":"INTERNAL","error":"the server failed"})", "application/json");
  });
  FaultyServer slow([&](const httplib::Request&, httplib::Response& res) {
    ++hits;
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    res.set_content(R"({"results":[]})", "application/json");
  });
  // a port nobody listens on: bind one, then let it go
  int closedPort;
  {
    httplib::Server s;
    closedPort = s.bind_to_any_port("127.0.0.1");
  }
  const std::vector<std::pair<std::string, std::string>> servers = {
      {"down", "http://127.0.0.1:" + std::to_string(closedPort)},
      {"500", broken.Url()},
      {"slow", slow.Url()}};
  for (const auto& [what, url] : servers) {
    GameSide game(url, 300);
    SeedLists();
    Global::Instance().GetSystemSD().mBackendUuid1 = 1500000000;
    MyBackendManager::Instance().UploadMyRankData(SentRow("nobody", 10));
    MyBackendManager::Instance().DownloadRankingData();
    MyBackendManager::Instance().DownloadRunData(1500000001, 1026122306);
    // frames go on while the requests are out: nothing waits for the network
    for (int i = 0; i < 3; ++i) game.App().Step();
    game.Settle();
    EXPECT_EQ(BackendService::Instance().Pending(), 0) << what;
    ExpectNothingChanged(game);
    // a run that never came is a failure, not a row without a run
    const ShareData& share = Global::Instance().GetShareData();
    EXPECT_TRUE(share.mRunDataDownloadFailFlg) << what;
    EXPECT_FALSE(share.mRunDataDownloadFinishFlg || share.mRunDataNotFoundFlg) << what;
    MyBackendManager::Instance().ClearRunData();
  }
  EXPECT_GE(hits.load(), 4);
}

TEST(BackendFailureTest, RowsWithoutColumnsGetTheDefaults) {
  FaultyServer odd([](const httplib::Request& req, httplib::Response& res) {
    // The same handler serves the whole chain, so the count request needs an answer of its own
    // shape, told apart by its parameter.
    if (req.has_param("count")) res.set_content(R"({"results":[],"count":0})", "application/json");
    else
      res.set_content(R"({"results":[{"objectId":"a","score":"77","coin":2.6},{"objectId":"b"}]})",
                      "application/json");
  });
  GameSide game(odd.Url());
  MyBackendManager::Instance().DownloadRankingData();
  game.Settle();
  RankingRecordData r;
  RankingSaveData& top = Global::Instance().GetRankingTop10SD();
  top.GetRecordData(0, r);
  // The rows carry no rank; it comes from their position in the answer. Of the other values, the
  // text "77" is read as a number and 2.6 coins are rounded to 3.
  EXPECT_EQ(r.mRank, 1);
  EXPECT_EQ(r.mName, "???");
  EXPECT_EQ(r.mScore, 77);
  EXPECT_EQ(r.mCoin, 3);
  EXPECT_EQ(r.mPlayerInfo, 1000000000);
  EXPECT_EQ(r.GetWeaponId(), WeaponId::ZERO);
  EXPECT_EQ(r.GetMonsterId(), MonsterId::ZERO);
  top.GetRecordData(1, r);
  EXPECT_EQ(r.mRank, 2);
  EXPECT_EQ(r.mName, "???");
  EXPECT_EQ(r.mScore, 0);
  EXPECT_EQ(r.mPlayerInfo, 1000000000);
  top.GetRecordData(2, r);
  EXPECT_EQ(r.mUuid1, 0);
  EXPECT_TRUE(Global::Instance().GetShareData().mRankingDataDownloadFinishFlg);
}

TEST(BackendServiceTest, AnswersArriveOnTheMainThreadAtTheStartOfALaterFrame) {
  TestDatabase db("sqlite");
  ServerHarness server(db.Url());
  GameSide game(server.Url());
  const auto main = std::this_thread::get_id();
  bool answered = false;
  std::thread::id answeredOn;
  BackendService::Instance().CountAsync(BackendQuery("RankingDataClass"),
                                        [&](const auto& error, int count) {
                                          EXPECT_FALSE(error.has_value());
                                          EXPECT_EQ(count, 0);
                                          answered = true;
                                          answeredOn = std::this_thread::get_id();
                                        });
  // Waits until the answer is in but does not deliver it; the callback runs inside Step(), on the
  // thread that calls it.
  BackendService::Instance().WaitIdle(5000);
  EXPECT_FALSE(answered);  // arrived, but waits for the next frame
  game.App().Step();
  EXPECT_TRUE(answered);
  EXPECT_EQ(answeredOn, main);

  // a refused request comes back as an error with the server's code
  BackendService::Settings s;
  s.url = server.Url();
  s.applicationKey = TEST_APP_KEY;
  // The application key stays right, so the refusal comes from the signature made with the wrong
  // client key.
  s.clientKey = "wrong";
  BackendService::Instance().Configure(s);
  std::optional<BackendError> seen;
  BackendService::Instance().CountAsync(BackendQuery("RankingDataClass"),
                                        [&](const auto& error, int) { seen = error; });
  game.Settle();
  // Stays empty both when the callback never ran and when it reported no error, so this covers the
  // two and guards the accesses below.
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->status, 401);
  EXPECT_EQ(seen->code, "BAD_SIGNATURE");
}

}  // namespace
}  // namespace qf::test

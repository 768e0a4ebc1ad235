// Runs sent with scores: the record travels as base64 in the upload, is stored with its row in the
// same commit, and is served back as bytes; hostile run members are clear 4xx answers. The same
// cases on SQLite and on PostgreSQL.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>

#include "RunUpload.h"
#include "platform/services/Base64.h"
#include "support/PlayedRuns.h"
#include "support/RawConnection.h"
#include "support/ServerHarness.h"

namespace qf::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

std::string B64(const std::string& bytes) {
  return Base64::Encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Bytes a text field would mangle: NUL, 0xFF, a lone UTF-8 lead byte.
const std::string RECORD("QFR\x00\x01\xff\xe3\x7f", 8);

json WithRun(json row, const std::string& record) {
  row["run"] = B64(record);
  return row;
}

class RunStoreTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    db = std::make_unique<TestDatabase>(GetParam());
    if (!db->Ready()) GTEST_SKIP() << "no PostgreSQL cluster (run through ctest, which starts one)";
  }
  void Serve(server::ServerConfig cfg = TestConfig(),
             server::DataServer::Options opt = TestServerOptions()) {
    client.reset();
    server.reset();
    server = std::make_unique<ServerHarness>(db->Url(), cfg, opt);
    client = std::make_unique<TestClient>(server->Port());
  }
  Reply RunOf(const std::string& id) {
    return client->Send("GET", "/v1/classes/RankingDataClass/" + id + "/run",
                        "nonce=" + RandomSuffix());
  }
  Reply RunBy(const std::string& query) {
    return client->Send("GET", "/v1/classes/RankingDataClass/runs",
                        query + "&nonce=" + RandomSuffix());
  }
  int64_t Rows() {
    Reply r = client->Find({{"limit", "0"}, {"count", "1"}});
    return r.body.value("count", -1);
  }
  std::unique_ptr<TestDatabase> db;
  std::unique_ptr<ServerHarness> server;
  std::unique_ptr<TestClient> client;
};

TEST_P(RunStoreTest, TheRunIsStoredWithItsRowAndServedAsBytes) {
  Serve();
  Reply created = client->Create(WithRun(RankingRow(1300000001, 14, 3), RECORD));
  ASSERT_EQ(created.status, 201) << created.raw;
  const std::string id = created.body["objectId"];
  // the run is no column of the row
  Reply found = client->Find({{"where", R"({"uuid1":1300000001})"}});
  ASSERT_EQ(found.body["results"].size(), 1u) << found.raw;
  EXPECT_FALSE(found.body["results"][0].contains("run"));

  Reply byId = RunOf(id);
  ASSERT_EQ(byId.status, 200) << byId.raw;
  EXPECT_EQ(byId.raw, RECORD);
  Reply byIdentity = RunBy("uuid1=1300000001&uuid2=1026122306");
  ASSERT_EQ(byIdentity.status, 200) << byIdentity.raw;
  EXPECT_EQ(byIdentity.raw, RECORD);

  // a better run replaces it; a change of the name alone keeps it
  const std::string better = std::string("QFR\x00\x02", 5) + std::string(3000, '\x80');
  ASSERT_EQ(client->Change(id, WithRun({{"score", 20}}, better)).status, 200);
  EXPECT_EQ(RunOf(id).raw, better);
  ASSERT_EQ(client->Change(id, {{"name", "Fardon"}}).status, 200);
  EXPECT_EQ(RunOf(id).raw, better);
  // a result changed without its run: the row no longer shows a run it did not come from
  ASSERT_EQ(client->Change(id, {{"score", 25}}).status, 200);
  Reply gone = RunOf(id);
  EXPECT_EQ(gone.status, 404);
  EXPECT_EQ(gone.body.value("code", ""), "RUN_NOT_FOUND") << gone.raw;

  // a row without a run, no such row, no such identity, a hidden row, a question that is no
  // identity
  const std::string plain = client->Create(RankingRow(1300000002, 5, 1)).body["objectId"];
  const std::string hidden =
      client->Create(WithRun(RankingRow(1300000003, 9, 1), RECORD)).body["objectId"];
  auto& store = server->Server().GetStore();
  const auto cfg = TestConfig();
  const auto& cls = *cfg.Class("RankingDataClass");
  ASSERT_TRUE(
      store.Update(cls, hidden, {{server::ResolveColumn(cls, "ng_flg").slot, true}}, std::nullopt));
  struct Case {
    Reply reply;
    int status;
    const char* code;
  };
  const Case cases[] = {
      {RunOf(plain), 404, "RUN_NOT_FOUND"},
      {RunOf("NoSuchObject"), 404, "OBJECT_NOT_FOUND"},
      {RunOf(hidden), 404, "RUN_NOT_FOUND"},
      {RunBy("uuid1=1300000009&uuid2=1026122306"), 404, "RUN_NOT_FOUND"},
      {RunBy("uuid2=1026122306"), 400, "BAD_PARAMETER"},
      {RunBy("uuid1=13x&uuid2=1026122306"), 400, "BAD_PARAMETER"},
      {RunBy("uuid1=1300000001&uuid2=1026122306&who=1"), 400, "BAD_PARAMETER"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.reply.status, c.status) << c.reply.raw;
    EXPECT_EQ(c.reply.body.value("code", ""), c.code) << c.reply.raw;
  }
  // signed like every other read
  Reply unsigned_ = client->Send("GET", "/v1/classes/RankingDataClass/" + id + "/run", "", "",
                                 [](httplib::Headers& h) { h.erase("X-Signature"); });
  EXPECT_EQ(unsigned_.status, 401);
}

// Every broken run member is a 400 that writes nothing, and a body too large for even a run is
// refused before it is read; the server keeps answering.
TEST_P(RunStoreTest, HostileRunMembersAreClearClientErrors) {
  Serve();
  const json row = RankingRow(1300000010, 14, 3);
  auto with = [&](const json& run) {
    json r = row;
    r["run"] = run;
    return r.dump();
  };
  std::string deep = "{\"run\":";
  for (int i = 0; i < 100000; ++i) deep += '[';
  struct Case {
    const char* what;
    std::string body;
    int status;
    const char* code;
  };
  const std::vector<Case> cases = {
      {"a number", with(12), 400, "BAD_RUN"},
      {"null", with(nullptr), 400, "BAD_RUN"},
      {"an object", with({{"a", 1}}), 400, "BAD_RUN"},
      {"length not a multiple of four",
       with("QUJD"
            "RA"),
       400, "BAD_RUN"},
      {"padding inside", with("QQ==QUJD"), 400, "BAD_RUN"},
      {"bits past the last byte", with("QR=="), 400, "BAD_RUN"},
      {"URL alphabet", with("-_-_"), 400, "BAD_RUN"},
      {"a line break", with("QUJD\nRA=="), 400, "BAD_RUN"},
      {"empty", with(""), 400, "BAD_RUN"},
      {"deep JSON", deep, 400, "TOO_DEEP"},
      // without a run a body keeps the plain limit, even where a run would be allowed more
      {"a large body without a run",
       [&] {
         json r = row;
         r["name"] = std::string(20000, 'a');
         return r.dump();
       }(),
       413, "BODY_TOO_LARGE"},
  };
  for (const auto& c : cases) {
    Reply r = client->Send("POST", "/v1/classes/RankingDataClass", "", c.body);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.raw.substr(0, 200);
    EXPECT_EQ(r.body.value("code", ""), c.code) << c.what;
  }
  EXPECT_EQ(Rows(), 0);
  {
    // a declared length past the run limit: 413 at once, none of the body sent
    RawConnection c(server->Port());
    auto a =
        c.Exchange(SignedRequest(server->Port(), "POST", "/v1/classes/RankingDataClass", "", "",
                                 TEST_APP_KEY, TEST_CLIENT_KEY, "Content-Length: 700000\r\n"));
    ASSERT_TRUE(a) << "the server waited for a body it should not read";
    EXPECT_EQ(a->status, 413);
  }
  // a run near the limit is taken
  const std::string big(400000, '\x5a');
  Reply ok = client->Create(WithRun(row, big));
  ASSERT_EQ(ok.status, 201) << ok.raw;
  EXPECT_EQ(RunOf(ok.body["objectId"]).raw.size(), big.size());
  EXPECT_EQ(client->Send("GET", "/v1/health").status, 200);
}

// Where verification is required, nothing the server cannot re-play is written: no run, or a run
// the re-play refuses.
TEST_P(RunStoreTest, RequiredVerificationWritesOnlyVerifiedRuns) {
  auto cfg = TestConfig();
  cfg.classes[0].runs->verify = true;
  Serve(cfg);
  const json row = RankingRow(1300000020, 14, 3);
  Reply missing = client->Create(row);
  EXPECT_EQ(missing.status, 422);
  EXPECT_EQ(missing.body.value("code", ""), "run_missing") << missing.raw;
  // bytes that are no record are refused before anything is re-played
  Reply broken = client->Create(WithRun(row, RECORD));
  EXPECT_EQ(broken.status, 400);
  EXPECT_EQ(broken.body.value("code", ""), "BAD_RUN") << broken.raw;
  EXPECT_EQ(Rows(), 0);

  // with a re-play that answers, a matching run is written and a mismatching one is not
  auto opt = TestServerOptions();
  opt.replay = [](const server::ClassDef& cls, const server::RowValues& r, const std::string&) {
    for (const auto& cv : r)
      if (cv.slot >= 0 && cls.columns[static_cast<size_t>(cv.slot)].name == "score")
        return cv.value == 14 ? server::RunVerdict::Matches : server::RunVerdict::Mismatch;
    return server::RunVerdict::Mismatch;
  };
  Serve(cfg, opt);
  Reply forged = client->Create(WithRun(RankingRow(1300000021, 999, 3), RECORD));
  EXPECT_EQ(forged.status, 422);
  EXPECT_EQ(forged.body.value("code", ""), "run_mismatch") << forged.raw;
  Reply honest = client->Create(WithRun(RankingRow(1300000021, 14, 3), RECORD));
  ASSERT_EQ(honest.status, 201) << honest.raw;
  const std::string id = honest.body["objectId"];
  Reply forgedUpdate = client->Change(id, WithRun({{"score", 999}}, RECORD));
  EXPECT_EQ(forgedUpdate.body.value("code", ""), "run_mismatch") << forgedUpdate.raw;
  EXPECT_EQ(client->Change(id, {{"score", 14}}).body.value("code", ""), "run_missing");
  EXPECT_EQ(Rows(), 1);
  EXPECT_EQ(RunOf(id).raw, RECORD);
}

// Re-plays wait in a bounded queue on threads of their own: past it, 503 with Retry-After, and the
// connections' threads keep answering meanwhile.
TEST_P(RunStoreTest, AFullVerificationQueueAnswers503) {
  auto cfg = TestConfig();
  cfg.classes[0].runs->verify = true;
  std::mutex m;
  std::condition_variable cv;
  bool open = false;
  std::atomic<int> started{0};
  auto opt = TestServerOptions();
  opt.verifyThreads = 1;
  opt.verifyQueue = 1;
  opt.writeThreads = 4;
  // one event loop: a re-play held on it would hold every other request too
  opt.threads = 1;
  opt.replay = [&](const server::ClassDef&, const server::RowValues&, const std::string&) {
    ++started;
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return open; });
    return server::RunVerdict::Matches;
  };
  Serve(cfg, opt);
  struct Opener {  // however the test ends, the re-plays it holds finish
    std::function<void()> open;
    ~Opener() { open(); }
  } opener{[&] {
    {
      std::lock_guard lock(m);
      open = true;
    }
    cv.notify_all();
  }};
  std::vector<std::thread> senders;
  std::atomic<int> created{0};
  for (int i = 0; i < 2; ++i)
    senders.emplace_back([&, i] {
      TestClient own(server->Port());
      if (own.Create(WithRun(RankingRow(1300000030 + i, 14, 3), RECORD)).status == 201) ++created;
    });
  // one re-playing, one waiting: wait until the first has started and the second had its time
  for (int i = 0; i < 500 && started == 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(started, 1);
  std::this_thread::sleep_for(200ms);
  Reply busy = client->Create(WithRun(RankingRow(1300000039, 14, 3), RECORD));
  EXPECT_EQ(busy.status, 503) << busy.raw;
  EXPECT_EQ(busy.body.value("code", ""), "VERIFY_BUSY");
  EXPECT_EQ(busy.retryAfter, "1");
  EXPECT_EQ(client->Send("GET", "/v1/health").status, 200);
  EXPECT_EQ(client->Find({{"limit", "1"}}).status, 200);
  opener.open();
  for (auto& t : senders) t.join();
  EXPECT_EQ(created, 2);
  EXPECT_EQ(Rows(), 2);
}

// The real re-play: a real run of score 14 sent with the real key as 999 is refused and nothing is
// written; each column the run decides is checked, the player's own settings are not; the honest
// upload of the same run is taken, ranked and its run served back.
TEST_P(RunStoreTest, AForgedScoreOfARealRunIsRefused) {
  auto cfg = TestConfig();
  cfg.classes[0].runs->verify = true;
  Serve(cfg);
  PlayPlan plan;
  plan.weapon = WeaponId::ID::LONGSPEAR;
  plan.armor = ArmorId::ID::THIEFROBE;
  plan.magmaGuards = 10;  // the column keeps at most nine
  const PlayedRun run = RunWithScore(14, plan);
  ASSERT_EQ(run.outcome.score, 14) << "no seed gave a run of score 14";
  json honest = RankingRow(1300000050, 0, 0);
  PutRunColumns(honest, run, 7);
  honest["run"] = B64(run.bytes);
  ASSERT_EQ(honest["info"].get<int>() / 100 % 10, 9);

  struct Case {
    const char* what;
    std::function<void(json&)> edit;
    int status;
    const char* code;
  };
  auto info = [](json& r, int add) { r["info"] = r["info"].get<int>() + add; };
  const Case cases[] = {
      {"score 999", [](json& r) { r["score"] = 999; }, 422, "run_mismatch"},
      {"one coin more", [](json& r) { r["coin"] = r["coin"].get<int>() + 1; }, 422, "run_mismatch"},
      {"a second longer", [](json& r) { r["time"] = r["time"].get<int>() + 1; }, 422,
       "run_mismatch"},
      {"another weapon", [&](json& r) { info(r, 10000000); }, 422, "run_mismatch"},
      {"another armour", [&](json& r) { info(r, 100000); }, 422, "run_mismatch"},
      {"another end", [&](json& r) { info(r, 1000); }, 422, "run_mismatch"},
      {"fewer magma guards", [&](json& r) { info(r, -100); }, 422, "run_mismatch"},
      {"without its run", [](json& r) { r.erase("run"); }, 422, "run_missing"},
  };
  for (const auto& c : cases) {
    json forged = honest;
    c.edit(forged);
    Reply r = client->Create(forged);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.raw;
    EXPECT_EQ(r.body.value("code", ""), c.code) << c.what << ": " << r.raw;
  }
  EXPECT_EQ(Rows(), 0);

  // the input layout is the player's setting, not the run's; the honest upload ranks first
  Reply created = client->Create(honest);
  ASSERT_EQ(created.status, 201) << created.raw;
  const std::string id = created.body["objectId"];
  Reply top = client->Find({{"order", "-score,-coin,-updateDate"}, {"limit", "10"}});
  ASSERT_EQ(top.body["results"].size(), 1u) << top.raw;
  EXPECT_EQ(top.body["results"][0]["objectId"], id);
  EXPECT_EQ(top.body["results"][0]["score"], 14);
  EXPECT_EQ(RunOf(id).raw, run.bytes);

  // an update is held to its run as a creation is, and its run decides every column it owns
  json update = {{"score", 999},
                 {"coin", honest["coin"]},
                 {"time", honest["time"]},
                 {"info", honest["info"]},
                 {"run", honest["run"]}};
  EXPECT_EQ(client->Change(id, update).body.value("code", ""), "run_mismatch");
  // a stranger's update is refused on its secret before its run costs a re-play
  EXPECT_EQ(client->ChangeWithSecret(id, update, "not-the-secret").body.value("code", ""),
            "NOT_OWNER");
  update.erase("score");
  EXPECT_EQ(client->Change(id, update).body.value("code", ""), "run_mismatch");
  update["score"] = 14;
  EXPECT_EQ(client->Change(id, update).status, 200);
  EXPECT_EQ(client->Find({{"limit", "1"}}).body["results"][0]["score"], 14);
  EXPECT_EQ(Rows(), 1);
}

// Records made to hurt: each is a clear 4xx in bounded time and memory, nothing is written and
// the server goes on answering.
TEST_P(RunStoreTest, HostileRecordsAreClearClientErrors) {
  auto cfg = TestConfig();
  cfg.classes[0].runs->verify = true;
  Serve(cfg);
  const PlayedRun run = RunWithScore(14, PlayPlan{});
  ASSERT_EQ(run.outcome.score, 14);
  auto encoded = [](const RunRecord& r) {
    const std::vector<uint8_t> b = r.Encode();
    return std::string(b.begin(), b.end());
  };
  auto edited = [&](const std::function<void(RunRecord&)>& edit) {
    RunRecord r = run.record;
    edit(r);
    return encoded(r);
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // the header as the record's format lays it out: "QFRR", the format's version (two bytes),
  // ..., and the frame count, a varint, 36 bytes in for a set-up of small numbers
  std::string otherFormat = run.bytes;
  otherFormat[4] = static_cast<char>(RunRecord::FORMAT_VERSION + 1);
  std::string billion = run.bytes.substr(0, 36);
  for (uint32_t v = 1000000000; v; v >>= 7)
    billion += static_cast<char>((v & 0x7F) | (v > 0x7F ? 0x80 : 0));
  size_t countEnd = 36;
  while (static_cast<uint8_t>(run.bytes[countEnd]) & 0x80) ++countEnd;
  billion += run.bytes.substr(countEnd + 1);
  const uint32_t frames = static_cast<uint32_t>(run.record.frameMicros.size());
  struct Case {
    const char* what;
    std::string bytes;
    int status;
    const char* code;
  };
  const std::vector<Case> cases = {
      {"text", "no record at all", 400, "BAD_RUN"},
      {"cut in half", run.bytes.substr(0, run.bytes.size() / 2), 400, "BAD_RUN"},
      {"one byte short", run.bytes.substr(0, run.bytes.size() - 1), 400, "BAD_RUN"},
      {"a byte too many", run.bytes + '\0', 400, "BAD_RUN"},
      {"other rules", edited([](RunRecord& r) { r.rulesVersion += 1; }), 422, "run_version"},
      {"another format", otherFormat, 422, "run_version"},
      {"a billion frames claimed", billion, 400, "BAD_RUN"},
      {"a frame past 0.1 s",
       edited([](RunRecord& r) { r.frameMicros[3] = RunRecord::MAX_FRAME_MICROS + 1; }), 400,
       "BAD_RUN"},
      {"a frame of 71 minutes", edited([](RunRecord& r) { r.frameMicros[3] = 0xFFFFFFFFu; }), 400,
       "BAD_RUN"},
      {"a NaN clock", edited([&](RunRecord& r) { r.setup.clock.mIntervalTimer = nan; }), 400,
       "BAD_RUN"},
      {"a negative clock", edited([](RunRecord& r) { r.setup.clock.mNow = -1; }), 400, "BAD_RUN"},
      {"a huge action", edited([](RunRecord& r) { r.setup.clock.mMax = 1e30f; }), 400, "BAD_RUN"},
      {"a negative demo timer", edited([](RunRecord& r) { r.setup.demoTimeLeft = -0.5f; }), 400,
       "BAD_RUN"},
      {"a command past the last frame", edited([&](RunRecord& r) {
         r.commands.push_back({frames + 1, RunCommand::HOP});
       }),
       400, "BAD_RUN"},
      {"a command after the hero died", edited([&](RunRecord& r) {
         r.commands.push_back({frames, RunCommand::HOP});
       }),
       422, "run_mismatch"},
      {"a run that does not end",
       edited([](RunRecord& r) { r.frameMicros.resize(r.frameMicros.size() - 30); }), 422,
       "run_mismatch"},
      {"a long run of frames of one microsecond",
       edited([](RunRecord& r) { r.frameMicros.assign(RunRecord::MAX_FRAMES, 1); }), 422,
       "run_mismatch"},
  };
  for (const auto& c : cases) {
    json row = RankingRow(1300000060, 14, 0);
    PutRunColumns(row, run);
    row["run"] = B64(c.bytes);
    Reply r = client->Create(row);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.raw.substr(0, 300);
    EXPECT_EQ(r.body.value("code", ""), c.code) << c.what << ": " << r.raw.substr(0, 300);
  }
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(client->Send("GET", "/v1/health").status, 200);
}

// A database from before rows carried runs opens, gains the column, and its rows have none.
TEST_P(RunStoreTest, AnOlderDatabaseGainsTheRunColumn) {
  auto old = TestConfig();
  old.classes[0].runs.reset();
  Serve(old);
  const std::string id = client->Create(RankingRow(1300000040, 7, 1)).body["objectId"];
  const std::string secret = client->secrets[id];
  Serve();
  EXPECT_EQ(RunOf(id).body.value("code", ""), "RUN_NOT_FOUND");
  ASSERT_EQ(client->ChangeWithSecret(id, WithRun({{"score", 8}}, RECORD), secret).status, 200);
  EXPECT_EQ(RunOf(id).raw, RECORD);
}

INSTANTIATE_TEST_SUITE_P(Stores, RunStoreTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& p) { return p.param; });

TEST(RunUploadTest, Base64IsReadStrictly) {
  const struct {
    const char* text;
    std::optional<std::string> bytes;
  } cases[] = {
      {"", std::string()},
      {"QQ==", std::string("A")},
      {"QUI=", std::string("AB")},
      {"QUJD", std::string("ABC")},
      {"AP8=", std::string("\x00\xff", 2)},
      {"QR==", std::nullopt},  // bits past the byte
      {"QUJ=", std::nullopt},  // bits past the bytes
      {"QQ=", std::nullopt},   // short padding
      {"QQ", std::nullopt},    // no padding
      {"Q===", std::nullopt},  // too much padding
      {"=QQQ", std::nullopt},  // padding first
      {"QQ==QQ==", std::nullopt},
      {"QU JD", std::nullopt},
      {"QUJ_", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(server::DecodeBase64Strict(c.text), c.bytes) << c.text;
  EXPECT_EQ(server::JsonDepth(R"({"a":[1,{"b":"[[[["}],"c":"\"{"})"), 3u);
}

}  // namespace
}  // namespace qf::test

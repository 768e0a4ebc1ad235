// What the health check and the request log say, and the answer to bytes no client of ours
// sends, on SQLite and on PostgreSQL.
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>

#include "support/RawConnection.h"
#include "support/ServerHarness.h"

namespace qf::test {
namespace {

using namespace std::chrono_literals;
using server::Store;

// The real store, whose first scan for the rank index waits until the test lets it go: the
// window in which a server at ten million rows is still loading.
class GatedStore final : public Store {
 public:
  GatedStore(std::unique_ptr<Store> inner, std::shared_future<void> gate)
      : mInner(std::move(inner)), mGate(std::move(gate)) {}
  std::string Kind() const override { return mInner->Kind(); }
  void EnsureClass(const server::ClassDef& c) override { mInner->EnsureClass(c); }
  void EnsureWriteRecord() override { mInner->EnsureWriteRecord(); }
  bool RecordWrite(const std::string& signature, int64_t until) override {
    return mInner->RecordWrite(signature, until);
  }
  int64_t ForgetWritesBefore(int64_t now) override { return mInner->ForgetWritesBefore(now); }
  server::StoredObject Insert(const server::ClassDef& c, const server::RowValues& row,
                              const std::string& id, int64_t now, const std::string& ownerHash,
                              const SeenWrite* seen) override {
    return mInner->Insert(c, row, id, now, ownerHash, seen);
  }
  std::optional<StoredRun> ReadRun(const server::ClassDef& c, const std::string& id) override {
    return mInner->ReadRun(c, id);
  }
  std::optional<RowOwner> ReadOwner(const server::ClassDef& c, const std::string& id) override {
    return mInner->ReadOwner(c, id);
  }
  std::optional<server::StoredObject> Update(const server::ClassDef& c, const std::string& id,
                                             const server::RowValues& row,
                                             std::optional<int64_t> now,
                                             const SeenWrite* seen) override {
    return mInner->Update(c, id, row, now, seen);
  }
  std::vector<server::StoredObject> Find(const server::ClassDef& c, const server::Query& q,
                                         server::Lane lane) override {
    return mInner->Find(c, q, lane);
  }
  int64_t Count(const server::ClassDef& c, const server::Query& q, server::Lane lane) override {
    return mInner->Count(c, q, lane);
  }
  void SetCostlyLane(int connections, std::chrono::milliseconds timeout) override {
    mInner->SetCostlyLane(connections, timeout);
  }
  std::vector<server::StoredObject> FetchRows(const server::ClassDef& c,
                                              const std::vector<int64_t>& ids) override {
    return mInner->FetchRows(c, ids);
  }
  // the load starts here
  std::pair<int64_t, int64_t> RowIdRange(const server::ClassDef& c) override {
    mGate.wait();
    return mInner->RowIdRange(c);
  }
  void ScanRank(const server::ClassDef& c, int64_t from, int64_t to,
                const std::function<void(const server::RankRow&)>& sink) override {
    mInner->ScanRank(c, from, to, sink);
  }
  std::optional<server::RankRow> ReadRank(const server::ClassDef& c, int64_t id) override {
    return mInner->ReadRank(c, id);
  }
  void WatchChanges(std::function<void(const std::string&, int64_t)> onChange,
                    std::function<void()> onReset) override {
    mInner->WatchChanges(std::move(onChange), std::move(onReset));
  }
  void StopWatching() override { mInner->StopWatching(); }
  bool Ping() override { return mInner->Ping(); }

 private:
  std::unique_ptr<Store> mInner;
  std::shared_future<void> mGate;
};

class HealthTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    db = std::make_unique<TestDatabase>(GetParam());
    if (!db->Ready()) GTEST_SKIP() << "no PostgreSQL cluster (run through ctest, which starts one)";
  }
  std::unique_ptr<TestDatabase> db;
};

Reply Health(int port) { return TestClient(port).Send("GET", "/v1/health"); }

TEST_P(HealthTest, ThePortAnswersWhileTheIndexLoadsAndHealthSaysWhatAPlayerWouldGet) {
  std::promise<void> open;
  auto store =
      std::make_unique<GatedStore>(server::OpenStore(db->Url(), 2), open.get_future().share());
  server::DataServer server(TestConfig(), std::move(store), TestServerOptions());
  std::thread starting([&] { server.Start("127.0.0.1", 0); });
  while (server.Port() == 0) std::this_thread::sleep_for(5ms);
  const int port = server.Port();

  Reply loading = Health(port);
  EXPECT_EQ(loading.status, 503) << loading.raw;
  EXPECT_EQ(loading.body.value("status", ""), "loading") << loading.raw;
  TestClient client(port);
  Reply early = client.Find({{"limit", "1"}});
  EXPECT_EQ(early.status, 503) << early.raw;
  EXPECT_EQ(early.body.value("code", ""), "LOADING");
  EXPECT_EQ(early.retryAfter, "1");

  open.set_value();
  starting.join();
  Reply ready = Health(port);
  EXPECT_EQ(ready.status, 200);
  EXPECT_EQ(ready.raw, R"({"status":"ok"})");
  EXPECT_EQ(client.Find({{"limit", "1"}}).status, 200);

  // any part of the server that cannot serve players says so, and health shows it until it is
  // well again
  server.Health().Report("disk", server::ServerHealth::State::Degraded, "full");
  Reply degraded = Health(port);
  EXPECT_EQ(degraded.status, 503);
  EXPECT_EQ(degraded.body.value("status", ""), "degraded");
  EXPECT_EQ(degraded.body["reasons"], nlohmann::json::array({"full"})) << degraded.raw;
  server.Health().Clear("disk");
  EXPECT_EQ(Health(port).status, 200);
}

TEST_P(HealthTest, HealthIsDegradedWhileTheDatabaseIsDown) {
  if (GetParam() != "postgresql") GTEST_SKIP() << "a SQLite file cannot go away under its server";
  ServerHarness server(db->Url());
  EXPECT_EQ(Health(server.Port()).status, 200);
  // the database goes away under the running server, its sessions with it
  const auto base = PostgresUrl();
  ASSERT_TRUE(base);
  const std::string name = db->Url().substr(db->Url().rfind('/') + 1);
  ASSERT_TRUE(PgExec(*base, "DROP DATABASE " + name + " WITH (FORCE)"));
  Reply r;
  for (int i = 0; i < 100 && r.status != 503; ++i) {
    std::this_thread::sleep_for(100ms);
    r = Health(server.Port());
  }
  EXPECT_EQ(r.status, 503) << r.raw;
  EXPECT_EQ(r.body.value("status", ""), "degraded") << r.raw;
  EXPECT_EQ(r.body["reasons"], nlohmann::json::array({"the database does not answer"})) << r.raw;
}

// Whatever bytes arrive, the answer is a 4xx whose body is JSON: names that are not UTF-8 in
// the path or the query, NULs, a broken request line, a header that is not one.
TEST_P(HealthTest, AnyBytesAClientSendsGetAClientErrorWithAJsonBody) {
  ServerHarness server(db->Url());
  const int port = server.Port();
  const std::string cls = "/v1/classes/RankingDataClass";
  auto sign = [&](const std::string& method, const std::string& path, const std::string& query,
                  const std::string& body = "") {
    return SignedRequest(port, method, path, query, body, TEST_APP_KEY, TEST_CLIENT_KEY);
  };
  const std::string row = RankingRow(1500000000, 1, 1).dump();
  const std::string cases[] = {
      sign("GET", "/v1/classes/%FF", ""),
      sign("POST", "/v1/classes/%FF%FE", "", row),
      sign("PUT", cls + "/%FF", "", R"({"score":1})"),
      sign("PUT", cls + "/a%00b", "", R"({"score":1})"),
      sign("GET", cls, "%FF=1"),
      sign("GET", cls, "where=%FF"),
      sign("GET", cls, "where=%7B%22name%22%3A%22a%5Cu0000%22%7D"),
      sign("GET", cls, "where=%7B%22na%FFme%22%3A1%7D"),
      sign("GET", cls, "order=-sc%FFore"),
      sign("GET", "/v1/%FF", ""),
      "GET /v1/health HTTP/1.1\r\nHost: x\r\nBad\xff Header\r\n\r\n",
      "\x01\x02\x03 nonsense\r\n\r\n",
      std::string("GET /v1/cl\xff") + '\0' + "sses HTTP/1.1\r\nHost: x\r\n\r\n",
      "GET /v1/health HTTP/1.1\r\nHost: x\r\nContent-Length: -4\r\n\r\n",
      "POST " + cls + " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
  };
  for (const auto& request : cases) {
    RawConnection c(port);
    auto a = c.Exchange(request);
    ASSERT_TRUE(a) << "no answer to " << request;
    EXPECT_GE(a->status, 400) << request;
    EXPECT_LT(a->status, 500) << request << "\n" << a->body;
    EXPECT_FALSE(a->json.is_discarded()) << request << "\n" << a->body;
    EXPECT_TRUE(a->json.contains("code")) << request << "\n" << a->body;
  }
  EXPECT_EQ(Health(port).status, 200);
}

// One line per request, whatever the request holds: a line feed or a NUL in the path and the
// query is written as an escape, and a request that could not be read has its client address
// and its own duration.
TEST_P(HealthTest, TheLogHasOneEscapedLinePerRequest) {
  std::mutex mutex;
  std::vector<std::string> lines;
  auto opt = TestServerOptions();
  opt.log = [&](const std::string& line) {
    std::lock_guard lock(mutex);
    lines.push_back(line);
  };
  ServerHarness server(db->Url(), TestConfig(), opt);
  const int port = server.Port();
  {
    std::lock_guard lock(mutex);
    lines.clear();  // the start's own lines
  }
  const std::string forged = "/v1/classes/Ranking%0A127.0.0.1%20GET%20/v1/x%20200%200.01ms%00";
  const std::string requests[] = {
      SignedRequest(port, "GET", forged, "", "", TEST_APP_KEY, TEST_CLIENT_KEY),
      SignedRequest(port, "GET", "/v1/classes/RankingDataClass", "where=%0Aforged%0D%00", "",
                    TEST_APP_KEY, TEST_CLIENT_KEY),
      "\x01\x02 garbage\r\n\r\n",
  };
  for (const auto& r : requests) {
    RawConnection c(port, "127.0.0.3");
    ASSERT_TRUE(c.Exchange(r));
  }
  std::this_thread::sleep_for(50ms);  // the line is written as the answer leaves
  std::lock_guard lock(mutex);
  ASSERT_EQ(lines.size(), 3u);
  for (const auto& line : lines) {
    EXPECT_EQ(line.find_first_of(std::string("\n\r\0", 3)), std::string::npos) << line;
    EXPECT_NE(line.find("127.0.0.3"), std::string::npos) << line;
  }
  EXPECT_NE(lines[0].find("Ranking\\n127.0.0.1 GET"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("\\x00"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[2].rfind("- - 400 ", 0), 0u) << lines[2];
  const double ms = std::stod(lines[2].substr(8));
  EXPECT_LT(ms, 1000.0) << lines[2];  // its own time, not the last request's start
}

INSTANTIATE_TEST_SUITE_P(Stores, HealthTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& p) { return p.param; });

}  // namespace
}  // namespace qf::test

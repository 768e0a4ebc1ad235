// The server's connections under abuse, on loopback: idle and slow connections from other
// addresses, the cap per address, bodies that never end, a taken port and a full accept queue.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "HttpServer.h"
#include "support/RawConnection.h"
#include "support/ServerHarness.h"

namespace qf::test {
namespace {

using namespace std::chrono_literals;

// Four request threads, as in every server test, and short deadlines, so a test waits for them
// in seconds.
server::DataServer::Options ShortDeadlines() {
  auto opt = TestServerOptions();
  opt.http.headerTimeout = 1500ms;
  opt.http.idleTimeout = 1500ms;
  opt.http.bodyTimeout = 1500ms;
  opt.http.maxConnectionsPerAddress = 8;
  return opt;
}

std::string From(int i) { return "127.0.0." + std::to_string(i); }

class ConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db = std::make_unique<TestDatabase>("sqlite");
    server = std::make_unique<ServerHarness>(db->Url(), TestConfig(), ShortDeadlines());
    port = server->Port();
  }
  std::string Signed(const std::string& method, const std::string& path,
                     const std::string& query = "", const std::string& body = "",
                     const std::string& headers = "") {
    return SignedRequest(port, method, path, query, body, TEST_APP_KEY, TEST_CLIENT_KEY, headers);
  }
  std::unique_ptr<TestDatabase> db;
  std::unique_ptr<ServerHarness> server;
  int port = 0;
};

// Forty connections that say nothing or dribble a header line now and then, more than there are
// request threads, leave every other player's requests answered; each is closed at its deadline,
// and the server stops at once with some of them still open.
TEST_F(ConnectionTest, IdleAndSlowConnectionsLeaveTheServiceToEveryoneElse) {
  std::vector<std::unique_ptr<RawConnection>> idle, slow;
  for (int i = 0; i < 40; ++i) {
    auto c = std::make_unique<RawConnection>(port, From(2 + i / 8));
    ASSERT_TRUE(c->Open());
    if (i % 2) {
      ASSERT_TRUE(c->Send("GET /v1/health HTTP/1.1\r\n"));
      slow.push_back(std::move(c));
    } else {
      idle.push_back(std::move(c));
    }
  }
  std::atomic<bool> done{false};
  std::thread dribble([&] {
    while (!done) {
      for (auto& c : slow) c->Send("X-Slow: 1\r\n");
      std::this_thread::sleep_for(300ms);
    }
  });
  TestClient client(port);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(client.Find({{"limit", "1"}}).status, 200);
    EXPECT_EQ(client.Create(RankingRow(1300000000 + i, i, 1)).status, 201);
  }
  EXPECT_EQ(client.Send("GET", "/v1/health").status, 200);
  // the header deadline ends the slow ones however often they send, the idle ones too
  for (auto& c : slow) EXPECT_TRUE(c->ClosedWithin(4s));
  for (auto& c : idle) EXPECT_TRUE(c->ClosedWithin(4s));
  done = true;
  dribble.join();

  std::vector<std::unique_ptr<RawConnection>> open;
  for (int i = 0; i < 5; ++i) {
    open.push_back(std::make_unique<RawConnection>(port, From(20)));
    open.back()->Send("GET /v1/health HTTP/1.1\r\n");
  }
  EXPECT_EQ(client.Send("GET", "/v1/health").status, 200);
  server->Stop();  // returns, with five half requests open
  for (auto& c : open) EXPECT_TRUE(c->ClosedWithin(1s));
}

// A keep-alive connection waits for its next request without holding a thread: more quiet
// keep-alive clients than threads, and each still gets its second answer.
TEST_F(ConnectionTest, KeepAliveConnectionsHoldNoThread) {
  std::vector<std::unique_ptr<RawConnection>> clients;
  for (int i = 0; i < 12; ++i) {
    clients.push_back(std::make_unique<RawConnection>(port, From(2 + i / 4)));
    auto a = clients.back()->Exchange("GET /v1/health HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->status, 200);
  }
  for (auto& c : clients) {
    auto a = c->Exchange(
        Signed("GET", "/v1/classes/RankingDataClass", "limit=1&nonce=" + RandomSuffix()));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->status, 200) << a->body;
  }
}

// Each address may hold a few connections; more are closed at once. A trusted proxy speaks for
// many clients and has no such cap, and its X-Forwarded-For says whose rate a request counts to.
TEST(ConnectionCapTest, EachAddressHasACapAndATrustedProxySpeaksForItsClients) {
  TestDatabase db("sqlite");
  auto cfg = TestConfig();
  cfg.trustedProxies = {"127.0.0.10"};
  cfg.rateLimit = {1, 3};  // a burst of three, then one a second
  auto opt = ShortDeadlines();
  opt.http.headerTimeout = 10s;  // the quiet connections below stay until the test ends them
  ServerHarness server(db.Url(), cfg, opt);
  const int port = server.Port();

  std::vector<std::unique_ptr<RawConnection>> mine, proxied;
  for (int i = 0; i < 11; ++i) mine.push_back(std::make_unique<RawConnection>(port, From(9)));
  for (int i = 0; i < 11; ++i) proxied.push_back(std::make_unique<RawConnection>(port, From(10)));
  // accepted in the order they came: the last three are over the cap
  for (size_t i = 8; i < mine.size(); ++i) EXPECT_TRUE(mine[i]->ClosedWithin(2s)) << i;
  for (size_t i = 0; i < 8; ++i) EXPECT_FALSE(mine[i]->ClosedWithin(50ms)) << i;
  for (auto& c : proxied) EXPECT_FALSE(c->ClosedWithin(50ms));
  mine.clear();
  proxied.clear();

  auto find = [&](const std::string& from, const std::string& forwardedFor) {
    RawConnection c(port, From(std::stoi(from)));
    auto a =
        c.Exchange(SignedRequest(port, "GET", "/v1/classes/RankingDataClass",
                                 "limit=1&nonce=" + RandomSuffix(), "", TEST_APP_KEY,
                                 TEST_CLIENT_KEY, "X-Forwarded-For: " + forwardedFor + "\r\n"));
    return a ? a->status : 0;
  };
  // through the proxy: client 203.0.113.5 spends its burst, 203.0.113.6 still has its own
  for (int i = 0; i < 3; ++i) EXPECT_EQ(find("10", "203.0.113.5"), 200);
  EXPECT_EQ(find("10", "203.0.113.5"), 429);
  EXPECT_EQ(find("10", "198.51.100.1, 203.0.113.6"), 200);
  // anyone else's X-Forwarded-For is not believed: a new claim each time buys no new burst
  for (int i = 0; i < 3; ++i) EXPECT_EQ(find("11", "192.0.2." + std::to_string(i)), 200);
  EXPECT_EQ(find("11", "192.0.2.99"), 429);
}

TEST(ConnectionCapTest, TheClientAddressIsTheLastOneNoTrustedProxyAddedItself) {
  const std::vector<std::string> trusted = {"10.0.0.1", "10.0.0.2"};
  struct Case {
    const char* peer;
    const char* forwardedFor;
    const char* client;
  } cases[] = {
      {"10.0.0.1", "203.0.113.5", "203.0.113.5"},
      {"10.0.0.1", "203.0.113.5, 10.0.0.2", "203.0.113.5"},  // two proxies in a row
      {"10.0.0.1", "6.6.6.6, 203.0.113.5", "203.0.113.5"},   // the client's own claim
      {"10.0.0.1", "", "10.0.0.1"},                          // the proxy itself
      {"10.0.0.1", "203.0.113.5, junk", "10.0.0.1"},         // unreadable: the proxy
      {"192.0.2.7", "203.0.113.5", "192.0.2.7"},             // not a trusted proxy
      {"10.0.0.1", " 2001:db8::1 ", "2001:db8::1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(server::HttpServer::ClientAddress(c.peer, c.forwardedFor, trusted), c.client)
        << c.peer << " / " << c.forwardedFor;
}

// A body is read only after the header check, and never past maxBodyBytes, whether it comes with
// a Content-Length or in chunks.
TEST_F(ConnectionTest, BodiesAreReadAfterTheHeaderCheckAndNeverPastTheLimit) {
  const std::string path = "/v1/classes/RankingDataClass";
  {
    // no key: refused on the headers alone, while the body has not even started
    RawConnection c(port);
    auto a =
        c.Exchange("POST " + path + " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n");
    ASSERT_TRUE(a) << "the server waited for a body it should not read";
    EXPECT_EQ(a->status, 401);
    EXPECT_EQ(a->json.value("code", ""), "UNAUTHORIZED");
  }
  {
    // a Content-Length over the limit: 413 before any of it is sent
    RawConnection c(port);
    std::string head = Signed("POST", path, "", "", "Content-Length: 10000000\r\n");
    auto a = c.Exchange(head);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->status, 413);
    EXPECT_EQ(a->json.value("code", ""), "BODY_TOO_LARGE");
  }
  {
    // 8 MB in chunks behind good headers: 413 once the limit is passed, not after the whole
    RawConnection c(port);
    ASSERT_TRUE(c.Send(Signed("POST", path, "", "x", "Transfer-Encoding: chunked\r\n")));
    std::atomic<bool> stop{false};
    size_t sent = 0;
    std::thread sender([&] {
      const std::string chunk = "10000\r\n" + std::string(65536, 'a') + "\r\n";
      while (!stop && sent < 8u << 20 && c.Send(chunk)) sent += 65536;
    });
    auto a = c.Read(10s);
    stop = true;
    sender.join();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->status, 413);
  }
  {
    // chunks within the limit are a body like any other
    const std::string row = RankingRow(1400000000, 3, 1).dump();
    std::string chunked;
    for (size_t at = 0; at < row.size(); at += 50) {
      const std::string part = row.substr(at, 50);
      char size[16];
      std::snprintf(size, sizeof size, "%zx\r\n", part.size());
      chunked += size + part + "\r\n";
    }
    chunked += "0\r\n\r\n";
    RawConnection c(port);
    auto head = Signed("POST", path, "", row, "Transfer-Encoding: chunked\r\n");
    auto a = c.Exchange(head + chunked);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->status, 201) << a->body;
  }
  TestClient client(port);
  EXPECT_EQ(client.Send("GET", "/v1/health").status, 200);
}

// A second server on a taken port refuses to start instead of sharing it.
TEST_F(ConnectionTest, ATakenPortIsAnError) {
  TestDatabase other("sqlite");
  server::DataServer second(TestConfig(), server::OpenStore(other.Url(), 1), TestServerOptions());
  try {
    second.Start("127.0.0.1", port);
    FAIL() << "a second server started on a taken port";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(std::to_string(port)), std::string::npos) << e.what();
  }
  TestClient client(port);
  EXPECT_EQ(client.Send("GET", "/v1/health").status, 200);
}

// A thousand connects at once all complete their handshake while nothing accepts them yet: the
// kernel's queue holds them (a backlog of 5 would leave most in SYN-SENT).
TEST(ConnectionBacklogTest, AThousandConnectsAtOnceAreQueued) {
  constexpr int COUNT = 1000;
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  if (files.rlim_max < COUNT + 200) GTEST_SKIP() << "too few file descriptors allowed";
  if (files.rlim_cur < COUNT + 200) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  server::HttpServer http(server::HttpServer::Limits{});
  const int port = http.Listen("127.0.0.1", 0);
  std::vector<std::unique_ptr<RawConnection>> conns;
  for (int i = 0; i < COUNT; ++i)
    conns.push_back(std::make_unique<RawConnection>(port, From(2 + i / 100), true));
  int connected = 0;
  for (auto& c : conns) connected += c->Connected(2s);
  EXPECT_EQ(connected, COUNT);
}

// A handler that waits (a write for its commit, a costly query) runs on a work pool: the one
// event loop goes on answering its other connections meanwhile, and the waiting request is
// answered from the loop once its handler is done. A handler may also move itself there.
TEST(ConnectionPoolTest, AWaitingHandlerHoldsUpNoOtherConnectionOfItsLoop) {
  server::HttpServer::Limits limits;
  limits.threads = 1;
  limits.pools = {1, 1};
  server::HttpServer http(limits);
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  http.Post(
      "/commit",
      [&](const server::HttpRequest& req, server::HttpResponse& res) {
        gate.wait();
        res.set_content("committed on pool " + std::to_string(req.pool), "text/plain");
      },
      0);
  http.Get("/quick", [](const server::HttpRequest& req, server::HttpResponse& res) {
    res.set_content(req.pool < 0 ? "on the loop" : "elsewhere", "text/plain");
  });
  http.Get("/moves", [](const server::HttpRequest& req, server::HttpResponse& res) {
    if (req.pool < 0) {
      res.set_content("dropped", "text/plain");
      return res.RunOnPool(1);
    }
    res.set_content(req.again ? "again on the pool" : "first time", "text/plain");
  });
  // one pool's handler may hand itself on to the other
  http.Get(
      "/hops",
      [](const server::HttpRequest& req, server::HttpResponse& res) {
        if (req.pool == 1) return res.RunOnPool(0);
        res.set_content("on pool " + std::to_string(req.pool), "text/plain");
      },
      1);
  const int port = http.Listen("127.0.0.1", 0);
  http.Start();

  RawConnection writer(port);
  ASSERT_TRUE(writer.Send("POST /commit HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n"));
  std::this_thread::sleep_for(100ms);  // the handler is waiting now
  RawConnection reader(port);
  for (const char* path : {"/quick", "/moves"}) {
    auto a = reader.Exchange(std::string("GET ") + path + " HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(a) << path;
    EXPECT_EQ(a->status, 200);
    EXPECT_EQ(a->body, path == std::string("/quick") ? "on the loop" : "again on the pool");
  }
  release.set_value();
  auto committed = writer.Read(5s);
  ASSERT_TRUE(committed);
  EXPECT_EQ(committed->body, "committed on pool 0");
  // and the writer's connection is kept alive for its next request
  auto next = writer.Exchange("GET /quick HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_TRUE(next);
  EXPECT_EQ(next->body, "on the loop");
  auto hopped = writer.Exchange("GET /hops HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_TRUE(hopped);
  EXPECT_EQ(hopped->body, "on pool 0");
  http.Stop();
}

}  // namespace
}  // namespace qf::test

// Queries the rank index cannot answer, on a ranking large enough that SQL has to step over every
// row: they get a time limit, a few places of their own and a budget per address, and however
// many arrive the ranking chain and the player's look-up are answered beside them.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <thread>

#include "support/ServerHarness.h"

namespace qf::test {
namespace {

constexpr int ROWS = 100000;
const std::string RANK_ORDER = "-score,-coin,-updateDate";
const std::string FILTER = R"({"ng_flg":false,"penalty_level":{"$lte":0}})";

// The shape that starved the ranking: the ranking order without the visibility filter, deep.
std::map<std::string, std::string> CostlyPage() {
  return {{"order", RANK_ORDER}, {"skip", std::to_string(ROWS - 1000)}, {"limit", "100"}};
}

class CostlyQueriesTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    db = std::make_unique<TestDatabase>(GetParam());
    if (!db->Ready()) GTEST_SKIP() << "no PostgreSQL cluster (run through ctest, which starts one)";
    const auto cfg = TestConfig();
    server::OpenStore(db->Url(), 1)->EnsureClass(*cfg.Class("RankingDataClass"));
    ASSERT_TRUE(FillRanking(db->Url(), ROWS));
  }
  std::unique_ptr<TestDatabase> db;
};

TEST_P(CostlyQueriesTest, ACostlyQueryStopsAtItsTimeLimit) {
  auto cfg = TestConfig();
  cfg.costlyQueries.timeoutMs = 1;
  ServerHarness server(db->Url(), cfg);
  TestClient client(server.Port());
  for (const auto& query :
       {CostlyPage(), std::map<std::string, std::string>{{"where", R"({"score":{"$gte":0}})"},
                                                         {"limit", "0"},
                                                         {"count", "1"}}}) {
    Reply r = client.Find(query);
    EXPECT_EQ(r.status, 503) << r.raw;
    EXPECT_EQ(r.body.value("code", ""), "QUERY_TIMEOUT") << r.raw;
    EXPECT_FALSE(r.retryAfter.empty());
  }
  // the ranking itself and the player's look-up do not go through the costly lane
  EXPECT_EQ(
      client.Find({{"where", FILTER}, {"order", RANK_ORDER}, {"skip", "50000"}, {"limit", "30"}})
          .status,
      200);
  Reply me = client.Find({{"where", R"({"uuid1":1000000007,"uuid2":1026122306})"}});
  ASSERT_EQ(me.status, 200) << me.raw;
  EXPECT_EQ(me.body["results"].size(), 1u);
}

TEST_P(CostlyQueriesTest, AFloodOfCostlyQueriesLeavesTheRankingChainAlone) {
  auto cfg = TestConfig();
  cfg.costlyQueries.connections = 1;
  cfg.costlyQueries.waiting = 1;
  cfg.costlyQueries.waitMs = 20;
  // well inside the test client's 10 s read time, so that on a slow machine a long costly query
  // still ends in an answer (a 503 QUERY_TIMEOUT) rather than a client that gave up
  cfg.costlyQueries.timeoutMs = 4000;
  cfg.costlyQueries.budgetBurstMs = 200;
  cfg.costlyQueries.budgetMsPerSecond = 1;
  auto options = TestServerOptions();
  options.threads = 16;
  ServerHarness server(db->Url(), cfg, options);

  std::atomic<bool> stop{false};
  std::mutex seenMutex;
  std::set<std::pair<int, std::string>> seen;  // (status, code) of the costly answers
  std::string retryAfter;
  std::vector<std::thread> attackers;
  for (int t = 0; t < 8; ++t)
    attackers.emplace_back([&] {
      TestClient c(server.Port());
      for (int i = 0; i < 200 && !stop; ++i) {
        Reply r = c.Find(CostlyPage());
        std::lock_guard lock(seenMutex);
        seen.insert(
            {r.status, r.body.is_object() ? r.body.value("code", "") : r.raw.substr(0, 80)});
        if (r.status == 429) retryAfter = r.retryAfter;
      }
    });
  auto seenBoth = [&] {
    std::lock_guard lock(seenMutex);
    return seen.count({503, "BUSY"}) && seen.count({429, "QUERY_BUDGET_SPENT"});
  };

  TestClient player(server.Port());
  int chains = 0;
  for (; chains < 400 && (chains < 20 || !seenBoth()); ++chains) {
    Reply top = player.Find({{"where", FILTER}, {"order", RANK_ORDER}, {"limit", "10"}});
    ASSERT_EQ(top.status, 200) << top.raw;
    Reply rank = player.Find(
        {{"where", R"({"ng_flg":false,"penalty_level":{"$lte":0},"score":{"$gt":100}})"},
         {"limit", "0"},
         {"count", "1"}});
    ASSERT_EQ(rank.status, 200) << rank.raw;
    const int start = std::max(rank.body.value("count", 0) + 1 - 16, 10);
    Reply around = player.Find({{"where", FILTER},
                                {"order", RANK_ORDER},
                                {"skip", std::to_string(start)},
                                {"limit", "30"}});
    ASSERT_EQ(around.status, 200) << around.raw;
    EXPECT_EQ(around.body["results"].size(), 30u);
    Reply me = player.Find({{"where", R"({"uuid1":1000000042,"uuid2":1026122306})"}});
    ASSERT_EQ(me.status, 200) << me.raw;
  }
  stop = true;
  for (auto& a : attackers) a.join();
  EXPECT_TRUE(seenBoth()) << "after " << chains << " chains";
  for (const auto& [status, code] : seen)
    EXPECT_TRUE(status == 200 || (status == 503 && (code == "BUSY" || code == "QUERY_TIMEOUT")) ||
                (status == 429 && code == "QUERY_BUDGET_SPENT"))
        << status << " " << code;
  EXPECT_GE(std::atoi(retryAfter.c_str()), 1);
}

INSTANTIATE_TEST_SUITE_P(Stores, CostlyQueriesTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& p) { return p.param; });

}  // namespace
}  // namespace qf::test

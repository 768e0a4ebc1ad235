// A moderator's change (the admin tool, straight into the database) reaches a running server's
// rank index as a change of that one row: no reload of the ranking, no copy of it per level.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>

#include "support/ServerHarness.h"

namespace qf::test {
namespace {

constexpr int ROWS = 20000;

class ModerationTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    db = std::make_unique<TestDatabase>(GetParam());
    if (!db->Ready()) GTEST_SKIP() << "no PostgreSQL cluster (run through ctest, which starts one)";
    server::OpenStore(db->Url(), 1)->EnsureClass(*cfg.Class("RankingDataClass"));
    ASSERT_TRUE(FillRanking(db->Url(), ROWS));
    server = std::make_unique<ServerHarness>(db->Url());
    client = std::make_unique<TestClient>(server->Port());
  }
  int64_t Count(int level) {
    return client
        ->Find({{"where",
                 R"({"ng_flg":false,"penalty_level":{"$lte":)" + std::to_string(level) + "}}"},
                {"limit", "0"},
                {"count", "1"}})
        .body.value("count", int64_t{-1});
  }
  int64_t WaitForCount(int level, int64_t expected) {
    for (int i = 0; i < 100 && Count(level) != expected; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return Count(level);
  }
  void Moderate(const std::string& objectId, const std::string& column, const nlohmann::json& v) {
    auto admin = server::OpenStore(db->Url(), 1);
    const auto& cls = *cfg.Class("RankingDataClass");
    ASSERT_TRUE(
        admin->Update(cls, objectId, {{server::ResolveColumn(cls, column).slot, v}}, std::nullopt));
  }
  server::ServerConfig cfg = TestConfig();
  std::unique_ptr<TestDatabase> db;
  std::unique_ptr<ServerHarness> server;
  std::unique_ptr<TestClient> client;
};

TEST_P(ModerationTest, AModeratorsChangeMovesOneRowOfTheIndex) {
  // FillRanking: every hundredth row hidden, every fiftieth from the seventh on at level 1
  const int64_t level0 = Count(0), level1 = Count(1);
  ASSERT_EQ(level1, ROWS - ROWS / 100);
  ASSERT_EQ(level0, level1 - ROWS / 50);
  server::RankIndex& index = *server->Server().Index("RankingDataClass");
  const size_t bytes = index.Bytes();
  const int loads = server->Server().FullLoads();

  Moderate("bench5", "ng_flg", true);
  EXPECT_EQ(WaitForCount(0, level0 - 1), level0 - 1);
  // a level nobody had before: the row moves to it, and only a board of that level shows it
  Moderate("bench6", "penalty_level", 7);
  EXPECT_EQ(WaitForCount(0, level0 - 2), level0 - 2);
  EXPECT_EQ(Count(6), level1 - 2);  // bench5 is still hidden
  EXPECT_EQ(Count(7), level1 - 1);
  Moderate("bench5", "ng_flg", false);
  EXPECT_EQ(WaitForCount(0, level0 - 1), level0 - 1);

  EXPECT_EQ(server->Server().FullLoads(), loads) << "the ranking was loaded again";
  EXPECT_LT(index.Bytes(), bytes + bytes / 100) << "the index grew by a copy of the ranking";
}

TEST_P(ModerationTest, APenaltyLevelOutsideZeroToNineIsAOneLineError) {
  const std::string program = BinaryDir() + "/quilbyfardon-server";
  const std::string config = SourceDir() + "/server/quilbyfardon-server.json";
  for (const char* level : {"10", "-1", "99999999999"}) {
    FILE* p = popen((program + " admin --db " + db->Url() + " --config " + config +
                     " set-penalty bench3 " + level + " 2>&1 >/dev/null")
                        .c_str(),
                    "r");
    ASSERT_TRUE(p);
    std::string err;
    std::array<char, 512> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) err.append(buf.data(), n);
    const int status = pclose(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << level;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("0 to 9"), std::string::npos) << err;
  }
  EXPECT_EQ(Count(9), ROWS - ROWS / 100);
}

INSTANTIATE_TEST_SUITE_P(Stores, ModerationTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& p) { return p.param; });

}  // namespace
}  // namespace qf::test

// The SQLite store commits the writes that arrive together in one transaction, keeps its
// prepared statements, and copies its write-ahead log back into the database on a thread of its
// own (uploads never do it).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <thread>

#include "support/ServerHarness.h"

namespace qf::test {
namespace {

// The log's checkpoint sequence number: it moves each time the log starts over from the front.
uint32_t LogGeneration(const std::filesystem::path& wal) {
  std::ifstream in(wal, std::ios::binary);
  unsigned char h[16] = {};
  in.read(reinterpret_cast<char*>(h), sizeof h);
  return (uint32_t{h[12]} << 24) | (uint32_t{h[13]} << 16) | (uint32_t{h[14]} << 8) | h[15];
}

// A fresh SQLite file with the ranking class.
class SqliteStoreTest : public ::testing::Test {
 protected:
  std::unique_ptr<server::Store> Open(int connections) {
    auto store = server::OpenStore(db.Url(), connections);
    store->EnsureClass(cls);
    return store;
  }
  // Row n, as the game would create it, under the object id given.
  void Create(server::Store& store, const std::string& id, int n, int score, int coin) {
    store.Insert(cls, server::ParseWrite(cls, RankingRow(1000000000 + n, score, coin), true), id,
                 BackendSignature::NowMillis());
  }
  int Slot(const char* column) { return server::ResolveColumn(cls, column).slot; }

  TestDatabase db{"sqlite"};
  const server::ServerConfig cfg = TestConfig();
  const server::ClassDef& cls = *cfg.Class("RankingDataClass");
};

TEST_F(SqliteStoreTest, TheLogStartsOverWhileUploadsGoOn) {
  auto store = Open(2);
  auto write = [&](int i) { Create(*store, "row" + std::to_string(i), i, i % 100, 1); };
  for (int i = 0; i < 50; ++i) write(i);
  const auto wal = db.Dir() / "ranking.db-wal";
  const uint32_t first = LogGeneration(wal);
  bool restarted = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (int i = 50; !restarted && std::chrono::steady_clock::now() < deadline; ++i) {
    write(i);
    restarted = LogGeneration(wal) != first;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(restarted) << "the log was never copied back, so it would grow without end";
}

// Writes from many threads at once share their commits; one that fails (an object id taken
// twice) fails alone, and every other write is there, also for a reader that comes later.
TEST_F(SqliteStoreTest, WritesCommittedTogetherStillSucceedOrFailOneByOne) {
  const int score = Slot("score");
  {
    auto store = Open(2);
    std::atomic<int> failed{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < 8; ++t)
      writers.emplace_back([&, t] {
        for (int i = 0; i < 25; ++i) {
          const int n = t * 25 + i;
          // thread 3 takes thread 2's ids a second time
          const std::string id = "row" + std::to_string(t == 3 ? n - 25 : n);
          try {
            Create(*store, id, n, n % 10, 1);
          } catch (const std::exception&) {
            ++failed;
          }
          if (t != 3) {
            auto changed = store->Update(cls, id, {{score, n}}, BackendSignature::NowMillis());
            EXPECT_TRUE(changed && changed->values[static_cast<size_t>(score)] == n) << id;
          }
        }
      });
    for (auto& w : writers) w.join();
    EXPECT_EQ(failed.load(), 25);
  }
  auto reopened = Open(1);
  server::Query all;
  all.limit = 1000;
  EXPECT_EQ(reopened->Count(cls, all), 175);
  for (const auto& o : reopened->Find(cls, all)) {
    const int n = std::stoi(o.objectId.substr(3));
    EXPECT_EQ(o.values[static_cast<size_t>(score)], n) << o.objectId;
    // threads 2 and 3 raced for rows 50 to 74: either may have made them
    const int uuid1 = o.values[static_cast<size_t>(Slot("uuid1"))];
    EXPECT_TRUE(uuid1 == 1000000000 + n || (n >= 50 && n < 75 && uuid1 == 1000000025 + n))
        << o.objectId;
  }
}

// More query shapes than a connection keeps prepared: the ones past the limit are prepared for
// one use, and every answer stays what it was the first time.
TEST_F(SqliteStoreTest, MoreQueryShapesThanTheStatementCacheHoldAnswerAlike) {
  auto store = Open(1);
  for (int i = 0; i < 40; ++i) Create(*store, "row" + std::to_string(i), i, i % 7, i % 3);
  std::vector<server::Query> shapes;
  for (const char* column :
       {"score", "coin", "uuid1", "time", "total_play_num", "version_code", "info"})
    for (auto op : {server::Op::Eq, server::Op::Ne, server::Op::Gt, server::Op::Gte, server::Op::Lt,
                    server::Op::Lte})
      for (const char* by : {"score", "coin", "uuid1", "updateDate"}) {
        server::Query q;
        q.where.push_back({server::ResolveColumn(cls, column), op, 2});
        q.order.emplace_back(server::ResolveColumn(cls, by), op == server::Op::Gt);
        q.limit = 50;
        shapes.push_back(q);
      }
  ASSERT_GT(shapes.size(), 150u);
  auto answer = [&](const server::Query& q) {
    std::string ids;
    for (const auto& o : store->Find(cls, q)) ids += o.objectId + ",";
    return ids + std::to_string(store->Count(cls, q));
  };
  std::vector<std::string> first;
  for (const auto& q : shapes) first.push_back(answer(q));
  for (size_t i = 0; i < shapes.size(); ++i) EXPECT_EQ(answer(shapes[i]), first[i]) << i;
  // and they are right: scores are i % 7 for i below 40
  EXPECT_EQ(store->Count(cls, shapes[0]), 6);   // score == 2
  EXPECT_EQ(store->Count(cls, shapes[8]), 22);  // score > 2
}

}  // namespace
}  // namespace qf::test

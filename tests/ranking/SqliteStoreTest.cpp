// The SQLite store copies its write-ahead log back into the database on a thread of its own
// (uploads never do it), so the log must still start over while players keep uploading.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <thread>

#include "ServerHarness.h"

namespace qf::test {
namespace {

// The log's checkpoint sequence number: it moves each time the log starts over from the front.
uint32_t LogGeneration(const std::filesystem::path& wal) {
  std::ifstream in(wal, std::ios::binary);
  unsigned char h[16] = {};
  in.read(reinterpret_cast<char*>(h), sizeof h);
  return (uint32_t{h[12]} << 24) | (uint32_t{h[13]} << 16) | (uint32_t{h[14]} << 8) | h[15];
}

TEST(SqliteStoreTest, TheLogStartsOverWhileUploadsGoOn) {
  TestDatabase db("sqlite");
  const auto cfg = TestConfig();
  const auto& cls = *cfg.Class("RankingDataClass");
  auto store = server::OpenStore(db.Url(), 2);
  store->EnsureClass(cls);
  auto write = [&](int i) {
    const server::RowValues row = server::ParseWrite(cls, RankingRow(1000000000 + i, i % 100, 1), true);
    store->Insert(cls, row, "row" + std::to_string(i), BackendSignature::NowMillis());
  };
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

}  // namespace
}  // namespace qf::test

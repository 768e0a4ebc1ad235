// The row cache serves a row only while no write can have reached it since it was read.
#include <gtest/gtest.h>

#include <optional>

#include "RowCache.h"

namespace qf::server {
namespace {

std::optional<std::string> One(RowCache& cache, int64_t id) {
  std::vector<RowCache::Text> found;
  cache.Lookup({id}, found);
  if (!found[0]) return std::nullopt;
  return *found[0];
}

TEST(RowCacheTest, ARowIsServedOnlyWhileNothingChangedItSinceItWasRead) {
  RowCache cache(100);
  std::vector<RowCache::Text> found;

  // read, stored, served
  auto t = cache.Lookup({1, 2}, found);
  EXPECT_FALSE(found[0] || found[1]);
  cache.Store(t, 0, 1, "one");
  cache.Store(t, 1, 2, "two");
  EXPECT_EQ(One(cache, 1), "one");
  EXPECT_EQ(One(cache, 2), "two");

  // a write after the store drops it
  cache.Changed(1);
  EXPECT_FALSE(One(cache, 1));
  EXPECT_EQ(One(cache, 2), "two");

  // read before a write, stored after it: never served
  t = cache.Lookup({1}, found);
  cache.Changed(1);
  cache.Store(t, 0, 1, "old one");
  EXPECT_FALSE(One(cache, 1));

  // the same across a reload of everything
  t = cache.Lookup({3}, found);
  cache.Reset();
  cache.Store(t, 0, 3, "old three");
  EXPECT_FALSE(One(cache, 3));
  EXPECT_FALSE(One(cache, 2));
}

TEST(RowCacheTest, StaysWithinItsCapacityAndKeepsTheRowsStoredLast) {
  RowCache cache(10);
  std::vector<RowCache::Text> found;
  for (int64_t id = 0; id < 100; ++id) {
    auto t = cache.Lookup({id}, found);
    cache.Store(t, 0, id, std::to_string(id));
  }
  EXPECT_EQ(cache.Size(), 10u);
  EXPECT_EQ(One(cache, 99), "99");
  EXPECT_FALSE(One(cache, 0));

  // one row changed and stored again, over and over: the bookkeeping stays small and the
  // row stays
  for (int i = 0; i < 1000; ++i) {
    cache.Changed(5);
    auto t = cache.Lookup({5}, found);
    cache.Store(t, 0, 5, "five");
  }
  EXPECT_LE(cache.Size(), 10u);
  EXPECT_EQ(One(cache, 5), "five");
}

}  // namespace
}  // namespace qf::server

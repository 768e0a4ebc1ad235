// The order-statistic index against a plain sorted list, through inserts, moves, hiding and
// penalty levels that appear late, at sizes where its nodes split and merge.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>

#include "RankIndex.h"
#include "support/ServerHarness.h"

namespace qf::test {
namespace {

using server::Op;
using server::RankIndex;
using server::RankRow;

// Every count and a few pages of the index, at every level, against the rows sorted by hand.
void ExpectSameAs(const RankIndex& index, const std::map<int64_t, RankRow>& rows) {
  for (int64_t level : {-1, 0, 1, 2, 3, 9}) {
    std::vector<RankRow> visible;
    for (const auto& [id, row] : rows)
      if (!row.hidden && row.level <= level) visible.push_back(row);
    std::sort(visible.begin(), visible.end(), [](const RankRow& a, const RankRow& b) {
      return std::make_tuple(-a.order[0], -a.order[1], -a.order[2], a.rowId) <
             std::make_tuple(-b.order[0], -b.order[1], -b.order[2], b.rowId);
    });
    RankIndex::Plan plan;
    plan.usable = true;
    plan.maxLevel = level;
    ASSERT_EQ(index.Count(plan), static_cast<int64_t>(visible.size())) << "level " << level;
    for (int64_t s : {-1, 0, 17, 49, 60}) {
      for (Op op : {Op::Gt, Op::Gte, Op::Lt, Op::Lte, Op::Eq}) {
        plan.first = std::make_pair(op, s);
        int64_t expected = std::count_if(visible.begin(), visible.end(), [&](const RankRow& v) {
          switch (op) {
            case Op::Gt: return v.order[0] > s;
            case Op::Gte: return v.order[0] >= s;
            case Op::Lt: return v.order[0] < s;
            case Op::Lte: return v.order[0] <= s;
            default: return v.order[0] == s;
          }
        });
        ASSERT_EQ(index.Count(plan), expected) << "level " << level << " score " << s;
      }
    }
    plan.first.reset();
    const auto n = static_cast<int64_t>(visible.size());
    for (int64_t skip : {int64_t{0}, int64_t{1}, int64_t{10}, n / 3, n / 2, n - 5, n, n + 3}) {
      if (skip < 0) continue;
      auto page = index.Page(plan, skip, 30);
      std::vector<int64_t> expected;
      for (size_t i = static_cast<size_t>(skip); i < visible.size() && expected.size() < 30; ++i)
        expected.push_back(visible[i].rowId);
      ASSERT_EQ(page, expected) << "level " << level << " skip " << skip;
    }
  }
}

TEST(RankIndexTest, CountsAndPagesMatchASortedListThroughEveryKindOfChange) {
  const auto cfg = TestConfig();
  const auto& cls = *cfg.Class("RankingDataClass");
  // a few hundred rows fit in a handful of leaves; thousands need inner nodes that split, and
  // hiding most of them again makes the nodes merge back
  for (int ids : {400, 6000}) {
    RankIndex index(cls);
    std::map<int64_t, RankRow> rows;
    std::mt19937 rng(42);
    int64_t clock = 1000;
    const int steps = ids * 8;
    for (int step = 0; step < steps; ++step) {
      RankRow r;
      r.rowId = 1 + static_cast<int64_t>(rng() % static_cast<unsigned>(ids));
      r.order = {static_cast<int64_t>(rng() % 50), static_cast<int64_t>(rng() % 4),
                 clock + static_cast<int64_t>(rng() % 3)};
      // late in the run most rows are hidden: the tree shrinks
      r.hidden = rng() % 10 < (step > steps * 3 / 4 ? 9u : 1u);
      r.level = step < steps / 2 ? 0 : static_cast<int64_t>(rng() % 4);  // levels 1 to 3 late
      r.updateDate = ++clock;
      index.Apply(r);
      rows[r.rowId] = r;
      if (step % (steps / 6) != steps / 6 - 1) continue;
      ExpectSameAs(index, rows);
      if (HasFatalFailure()) return;
    }
    EXPECT_EQ(index.Size(), rows.size());
    // an echo of an older write does not move a row back
    RankRow newest = rows.begin()->second;
    RankRow older = newest;
    older.updateDate -= 1;
    older.order[0] = 999;
    older.hidden = false;
    index.Apply(older);
    RankIndex::Plan all;
    all.usable = true;
    all.first = std::make_pair(Op::Eq, int64_t{999});
    EXPECT_EQ(index.Count(all), 0);
  }
}

// What a loader builds from slices read in parallel answers like rows applied one by one, and
// takes writes afterwards like any other index.
TEST(RankIndexTest, ALoadInParallelSlicesMatchesRowsAppliedOneByOne) {
  const auto cfg = TestConfig();
  const auto& cls = *cfg.Class("RankingDataClass");
  std::map<int64_t, RankRow> rows;
  std::mt19937 rng(7);
  const int64_t maxId = 20000;
  for (int64_t id = 1; id <= maxId; ++id) {
    if (rng() % 7 == 0) continue;  // ids left free by deleted rows
    RankRow r;
    r.rowId = id;
    r.order = {static_cast<int64_t>(rng() % 300), static_cast<int64_t>(rng() % 5),
               static_cast<int64_t>(rng() % 1000)};
    r.hidden = rng() % 20 == 0;
    r.level = rng() % 5 == 0 ? static_cast<int64_t>(rng() % 3) : 0;
    r.updateDate = 100;
    rows[id] = r;
  }
  RankIndex index(cls);
  const int slices = 4;
  {
    RankIndex::Loader loader(index, maxId, slices);
    std::vector<std::thread> threads;
    for (int s = 0; s < slices; ++s)
      threads.emplace_back([&, s] {
        for (const auto& [id, row] : rows)
          if (id % slices == s) loader.Add(s, row);
        loader.EndSlice(s);
      });
    for (auto& t : threads) t.join();
    loader.Finish();
  }
  EXPECT_EQ(index.Size(), rows.size());
  ExpectSameAs(index, rows);
  for (int i = 0; i < 3000; ++i) {
    auto it = rows.find(1 + static_cast<int64_t>(rng() % static_cast<unsigned>(maxId)));
    RankRow r = it != rows.end() ? it->second : RankRow{};
    if (r.rowId == 0) r.rowId = maxId + 1 + i;  // a new row beyond the loaded ids
    r.order[0] = static_cast<int64_t>(rng() % 300);
    r.hidden = rng() % 3 == 0;
    r.updateDate = 200 + i;
    index.Apply(r);
    rows[r.rowId] = r;
  }
  ExpectSameAs(index, rows);
}

// A moderator's level outside the buckets, stored by hand in the database, leaves the queries
// the buckets cannot tell apart to SQL instead of answering them wrongly.
TEST(RankIndexTest, LevelsOutsideTheBucketsAreLeftToSql) {
  const auto cfg = TestConfig();
  const auto& cls = *cfg.Class("RankingDataClass");
  RankIndex index(cls);
  const std::string filter9 = R"({"ng_flg":false,"penalty_level":{"$lte":9}})";
  const std::string filter12 = R"({"ng_flg":false,"penalty_level":{"$lte":12}})";
  const std::string filterNeg = R"({"ng_flg":false,"penalty_level":{"$lte":-1}})";
  const std::string zero = "0", one = "1";
  auto plan = [&](const std::string& where) {
    return index.PlanFor(
        server::ParseQuery(cls, &where, nullptr, nullptr, &zero, &one, cfg.maxLimit));
  };
  index.Apply({1, {10, 0, 0}, false, 0, 1});
  index.Apply({2, {20, 0, 0}, false, 9, 1});
  EXPECT_TRUE(plan(filter12).usable);
  EXPECT_EQ(index.Count(plan(filter12)), 2);
  EXPECT_TRUE(plan(filterNeg).usable);
  EXPECT_EQ(index.Count(plan(filterNeg)), 0);
  index.Apply({3, {30, 0, 0}, false, 15, 1});
  index.Apply({4, {40, 0, 0}, false, -3, 1});
  EXPECT_EQ(index.Count(plan(filter9)), 3);
  EXPECT_FALSE(plan(filter12).usable);
  EXPECT_FALSE(plan(filterNeg).usable);
  index.Apply({3, {30, 0, 0}, false, 1, 2});
  index.Apply({4, {40, 0, 0}, true, -3, 2});
  EXPECT_TRUE(plan(filter12).usable);
  EXPECT_TRUE(plan(filterNeg).usable);
}

}  // namespace
}  // namespace qf::test

// The order-statistic index against a plain sorted list, through inserts, moves, hiding and
// penalty levels that appear late.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "RankIndex.h"
#include "support/ServerHarness.h"

namespace qf::test {
namespace {

using server::Op;
using server::RankIndex;
using server::RankRow;

// Checks the index by brute force: the same random rows go into RankIndex and into a plain map,
// and at intervals the visible rows are filtered and sorted from the map and compared with Count
// and Page. The seed is fixed, so a failure repeats. The last part applies a write with an older
// date and expects it to be ignored.
TEST(RankIndexTest, CountsAndPagesMatchASortedListThroughEveryKindOfChange) {
  const auto cfg = TestConfig();
  const auto& cls = *cfg.Class("RankingDataClass");
  RankIndex index(cls);
  std::map<int64_t, RankRow> rows;
  std::mt19937 rng(42);
  int64_t clock = 1000;
  for (int step = 0; step < 3000; ++step) {
    RankRow r;
    r.rowId = 1 + static_cast<int64_t>(rng() % 400);
    // Small ranges force many ties, so the later keys and finally rowId often decide the order.
    r.order = {static_cast<int64_t>(rng() % 50), static_cast<int64_t>(rng() % 4),
               clock + static_cast<int64_t>(rng() % 3)};
    r.hidden = rng() % 10 == 0;
    r.level = step < 1500 ? 0 : static_cast<int64_t>(rng() % 4);  // levels 1 to 3 turn up late
    // Grows with each step, so each Apply is newer than what the index holds for that row and must
    // replace it.
    r.updateDate = ++clock;
    index.Apply(r);
    rows[r.rowId] = r;
    // Checks fall at steps 499, 999 and 1499 with level 0 alone, then three times with the late
    // levels mixed in.
    if (step % 500 != 499) continue;
    // Level -1 must show no rows, and 9 lies above the levels in use.
    for (int64_t level : {-1, 0, 1, 2, 3, 9}) {
      std::vector<RankRow> visible;
      for (const auto& [id, row] : rows)
        if (!row.hidden && row.level <= level) visible.push_back(row);
      std::sort(visible.begin(), visible.end(), [](const RankRow& a, const RankRow& b) {
        // Negated keys sort high to low, while rowId breaks ties low to high.
        return std::make_tuple(-a.order[0], -a.order[1], -a.order[2], a.rowId) <
               std::make_tuple(-b.order[0], -b.order[1], -b.order[2], b.rowId);
      });
      RankIndex::Plan plan;
      plan.usable = true;
      plan.maxLevel = level;
      ASSERT_EQ(index.Count(plan), static_cast<int64_t>(visible.size()));
      // Scores run from 0 to 49, so -1 and 60 test both outer sides.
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
      // A score condition left in the plan would narrow the pages too.
      plan.first.reset();
      for (int64_t skip : {0, 1, 10, 150, 399}) {
        auto page = index.Page(plan, skip, 30);
        std::vector<int64_t> expected;
        for (size_t i = static_cast<size_t>(skip); i < visible.size() && expected.size() < 30; ++i)
          expected.push_back(visible[i].rowId);
        ASSERT_EQ(page, expected) << "level " << level << " skip " << skip;
      }
    }
  }
  // an echo of an older write does not move a row back
  RankRow newest = rows.begin()->second;
  RankRow older = newest;
  older.updateDate -= 1;
  // No random score reaches 999, so one match would mean the old write got in.
  older.order[0] = 999;
  index.Apply(older);
  RankIndex::Plan all;
  all.usable = true;
  all.first = std::make_pair(Op::Eq, int64_t{999});
  EXPECT_EQ(index.Count(all), 0);
}

}  // namespace
}  // namespace qf::test

#pragma once
// The ranking order of a class kept in memory as order-statistic trees, so that "how many rows
// lie above this score" and "the rows from position N on" cost O(log n) at any rank, where SQL
// pays for every row it steps over. One tree per penalty level L holds the visible rows of level
// L and below: levels are few, and a query "level <= n" is then one tree.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <vector>

#include "ClassConfig.h"
#include "RankRow.h"
#include "Request.h"

namespace qf::server {

struct StoredObject;

class RankIndex {
 public:
  RankIndex(const ClassDef& cls);
  ~RankIndex();

  // How a query is answered here, if it can be: the level bound and the condition on the first
  // order column (count only).
  struct Plan {
    bool usable = false;
    std::optional<int64_t> maxLevel;
    std::optional<std::pair<Op, int64_t>> first;
  };
  Plan PlanFor(const Query& q) const;

  int64_t Count(const Plan& p) const;
  std::vector<int64_t> Page(const Plan& p, int64_t skip, int limit) const;

  // Inserts or moves a row; an older state than the one held (by update time) is ignored.
  void Apply(const RankRow& row);
  RankRow FromObject(const StoredObject& obj) const;
  void Clear();
  size_t Size() const;
  // Swaps in the contents of another index (after a rebuild in the background).
  void TakeFrom(RankIndex& other);

 private:
  struct Key {
    int64_t a, b, c, id;
    bool operator<(const Key& o) const {
      if (a != o.a) return a < o.a;
      if (b != o.b) return b < o.b;
      if (c != o.c) return c < o.c;
      return id < o.id;
    }
  };
  struct Entry {
    bool present = false;
    bool hidden = false;
    int64_t level = 0;
    int64_t updateDate = 0;
    Key key{};
  };
  struct Tree;

  Key MakeKey(const RankRow& row) const;
  void InsertKey(const Key& k, int64_t level);
  void EraseKey(const Key& k, int64_t level);
  const Tree* TreeFor(const std::optional<int64_t>& maxLevel) const;

  std::vector<OrderKey> mOrder;
  std::vector<int> mOrderSlots;  // column slot per order key, -2 createDate, -3 updateDate
  int mHiddenSlot = -1, mLevelSlot = -1;
  std::string mHiddenName, mLevelName;

  mutable std::shared_mutex mMutex;
  std::vector<Entry> mEntries;  // by row id
  size_t mSize = 0;
  std::map<int64_t, std::unique_ptr<Tree>> mTrees;
};

}  // namespace qf::server

/*
 * Answers counts and pages of a ranking from memory. Apply keeps the latest state of each row by
 * row id and puts the key of a visible row into every tree at or above its level; FromObject makes
 * the row it takes from a stored object. PlanFor decides whether a query fits, and Count and Page
 * expect a usable plan, from which TreeFor picks one tree. Readers share the mutex and writers
 * take it alone; TreeFor, InsertKey and EraseKey rely on the caller's lock.
 */
#include "RankIndex.h"

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <limits>
#include <mutex>

#include "Store.h"

namespace qf::server {

struct RankIndex::Tree {
  __gnu_pbds::tree<Key, __gnu_pbds::null_type, std::less<Key>, __gnu_pbds::rb_tree_tag,
                   __gnu_pbds::tree_order_statistics_node_update>
      set;
};

namespace {
constexpr int64_t LOWEST = std::numeric_limits<int64_t>::min();
constexpr int64_t HIGHEST = std::numeric_limits<int64_t>::max();
}  // namespace

RankIndex::RankIndex(const ClassDef& cls) {
  const RankIndexDef& def = *cls.rankIndex;
  mOrder = def.order;
  // ResolveColumn gives both dates slot -1, so they get markers of their own for FromObject to
  // tell apart.
  for (const auto& k : mOrder) {
    if (k.column == CREATE_DATE) mOrderSlots.push_back(-2);
    else if (k.column == UPDATE_DATE) mOrderSlots.push_back(-3);
    else mOrderSlots.push_back(ResolveColumn(cls, k.column).slot);
  }
  mHiddenSlot = ResolveColumn(cls, def.hidden).slot;
  mLevelSlot = ResolveColumn(cls, def.level).slot;
  mHiddenName = def.hidden;
  mLevelName = def.level;
}

RankIndex::~RankIndex() = default;

RankRow RankIndex::FromObject(const StoredObject& obj) const {
  RankRow r;
  r.rowId = obj.rowId;
  for (size_t i = 0; i < mOrderSlots.size(); ++i) {
    int slot = mOrderSlots[i];
    if (slot == -2) r.order[i] = obj.createDate;
    else if (slot == -3) r.order[i] = obj.updateDate;
    else {
      const auto& v = obj.values[static_cast<size_t>(slot)];
      r.order[i] = v.is_number_integer() ? v.get<int64_t>() : 0;
    }
  }
  const auto& h = obj.values[static_cast<size_t>(mHiddenSlot)];
  const auto& l = obj.values[static_cast<size_t>(mLevelSlot)];
  r.hidden = h.is_boolean() && h.get<bool>();
  r.level = l.is_number_integer() ? l.get<int64_t>() : 0;
  r.updateDate = obj.updateDate;
  return r;
}

// Negating descending values lets one ascending tree serve both directions: 100 becomes -100 and
// sorts before -80. Unused parts stay 0, and the row id breaks ties, so two rows never share a
// key.
RankIndex::Key RankIndex::MakeKey(const RankRow& row) const {
  int64_t v[3] = {0, 0, 0};
  for (size_t i = 0; i < mOrder.size(); ++i)
    v[i] = mOrder[i].descending ? -row.order[i] : row.order[i];
  return {v[0], v[1], v[2], row.rowId};
}

const RankIndex::Tree* RankIndex::TreeFor(const std::optional<int64_t>& maxLevel) const {
  if (mTrees.empty()) return nullptr;
  if (!maxLevel) return mTrees.rbegin()->second.get();
  // With trees for levels 0, 2 and 5 and a bound of 3, this finds 5 and steps back to 2, which
  // holds the same rows a tree for 3 would. A bound below the lowest level matches nothing.
  auto it = mTrees.upper_bound(*maxLevel);
  if (it == mTrees.begin()) return nullptr;
  return std::prev(it)->second.get();
}

// Gives an unusable plan for any condition the trees cannot express. Hidden rows are in no tree,
// so the query must ask for hidden = false.
RankIndex::Plan RankIndex::PlanFor(const Query& q) const {
  Plan p;
  bool hiddenFalse = false;
  for (const auto& c : q.where) {
    if (c.column.name == mHiddenName) {
      if (c.op != Op::Eq || !c.value.is_boolean() || c.value.get<bool>()) return {};
      hiddenFalse = true;
    } else if (c.column.name == mLevelName) {
      int64_t bound;
      const int64_t v = c.value.get<int64_t>();
      if (c.op == Op::Lte) bound = v;
      else if (c.op == Op::Lt) bound = v == LOWEST ? LOWEST : v - 1;
      else return {};
      // Several level conditions narrow to the smallest bound.
      p.maxLevel = p.maxLevel ? std::min(*p.maxLevel, bound) : bound;
    } else if (c.column.name == mOrder[0].column && !p.first && c.op != Op::Ne) {
      p.first = std::make_pair(c.op, c.value.get<int64_t>());
    } else {
      return {};
    }
  }
  if (!hiddenFalse) return {};
  if (q.limit > 0) {
    // a page must be asked for in exactly our order, over the whole (filtered) ranking
    if (p.first || q.order.size() != mOrder.size()) return {};
    for (size_t i = 0; i < mOrder.size(); ++i)
      if (q.order[i].first.name != mOrder[i].column || q.order[i].second != mOrder[i].descending)
        return {};
  }
  p.usable = true;
  return p;
}

int64_t RankIndex::Count(const Plan& p) const {
  std::shared_lock lock(mMutex);
  const Tree* t = TreeFor(p.maxLevel);
  if (!t) return 0;
  const auto total = static_cast<int64_t>(t->set.size());
  if (!p.first) return total;
  // Rewrite the condition on the stored value x as a range of the key's first part n.
  const bool desc = mOrder[0].descending;
  // Descending, the stored values 100, 80, 50 have keys -100, -80, -50: x > 80 turns into n < -80,
  // and below(-80) gives 1.
  auto [op, v] = *p.first;
  const int64_t n = desc ? -v : v;
  if (desc) {
    switch (op) {  // x > v  <=>  -x < -v, and so on
      case Op::Gt: op = Op::Lt; break;
      case Op::Gte: op = Op::Lte; break;
      case Op::Lt: op = Op::Gt; break;
      case Op::Lte: op = Op::Gte; break;
      default: break;
    }
  }
  // order_of_key counts the keys less than this one; the LOWEST parts put it ahead of the keys
  // that start with bound.
  auto below = [&](int64_t bound) {  // keys whose first part is < bound
    return static_cast<int64_t>(t->set.order_of_key(Key{bound, LOWEST, LOWEST, LOWEST}));
  };
  auto atMost = [&](int64_t bound) { return bound == HIGHEST ? total : below(bound + 1); };
  switch (op) {
    case Op::Lt: return below(n);
    case Op::Lte: return atMost(n);
    case Op::Gt: return total - atMost(n);
    case Op::Gte: return total - below(n);
    case Op::Eq: return atMost(n) - below(n);
    case Op::Ne: break;
  }
  return total;
}

std::vector<int64_t> RankIndex::Page(const Plan& p, int64_t skip, int limit) const {
  std::vector<int64_t> ids;
  std::shared_lock lock(mMutex);
  const Tree* t = TreeFor(p.maxLevel);
  if (!t || skip >= static_cast<int64_t>(t->set.size())) return ids;
  auto it = t->set.find_by_order(static_cast<size_t>(skip));
  for (int i = 0; i < limit && it != t->set.end(); ++i, ++it) ids.push_back(it->id);
  return ids;
}

void RankIndex::InsertKey(const Key& k, int64_t level) {
  if (!mTrees.count(level)) {
    // a level nobody had before: its tree starts as everything visible at or below it
    auto tree = std::make_unique<Tree>();
    // Apply has already updated this row's entry, so it is skipped here and added by the loop
    // below.
    for (const Entry& e : mEntries)
      if (e.present && !e.hidden && e.level <= level && e.key.id != k.id) tree->set.insert(e.key);
    mTrees.emplace(level, std::move(tree));
  }
  for (auto it = mTrees.lower_bound(level); it != mTrees.end(); ++it) it->second->set.insert(k);
}

void RankIndex::EraseKey(const Key& k, int64_t level) {
  for (auto it = mTrees.lower_bound(level); it != mTrees.end(); ++it) it->second->set.erase(k);
}

void RankIndex::Apply(const RankRow& row) {
  if (row.rowId <= 0) return;
  std::unique_lock lock(mMutex);
  const auto id = static_cast<size_t>(row.rowId);
  // Row ids index the vector directly; growing by half keeps ascending ids from resizing it each
  // time.
  if (id >= mEntries.size()) mEntries.resize(std::max(id + 1, mEntries.size() * 3 / 2 + 16));
  Entry& e = mEntries[id];
  if (e.present) {
    if (row.updateDate < e.updateDate) return;  // a late echo of an older write
    // Needs the old key and level, so it must run before the entry is overwritten.
    if (!e.hidden) EraseKey(e.key, e.level);
  } else {
    ++mSize;
  }
  e.present = true;
  e.hidden = row.hidden;
  e.level = row.level;
  e.updateDate = row.updateDate;
  e.key = MakeKey(row);
  if (!e.hidden) InsertKey(e.key, e.level);
}

void RankIndex::Clear() {
  std::unique_lock lock(mMutex);
  mEntries.clear();
  mTrees.clear();
  mSize = 0;
}

size_t RankIndex::Size() const {
  std::shared_lock lock(mMutex);
  return mSize;
}

void RankIndex::TakeFrom(RankIndex& other) {
  // scoped_lock takes both mutexes without deadlock. Only rows and trees move, so both indexes
  // must be built for the same class.
  std::scoped_lock lock(mMutex, other.mMutex);
  mEntries.swap(other.mEntries);
  mTrees.swap(other.mTrees);
  std::swap(mSize, other.mSize);
}

}  // namespace qf::server

/*
 * Keeps the shown rows of a class sorted in a counted B+tree and answers counts and pages from it
 * by position. PlanFor decides whether a query can be answered here, and Count or Page then walks
 * the tree with that plan. Apply takes single changes: a table by row id gives the row's state,
 * update time and leaf, the old key is erased, the new one inserted, and splits and merges keep
 * the parents' counts right. A Loader instead builds the whole tree bottom up from sorted slices.
 * Queries share mMutex and changes hold it alone; the tree helpers take no lock and rely on their
 * caller's.
 */
#include "RankIndex.h"

#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <queue>

#include "Store.h"

namespace qf::server {

namespace {
// Smallest value of a key part: put in the trailing parts, it makes a key that sorts before all
// real keys sharing the same first part.
constexpr int64_t LOWEST = std::numeric_limits<int64_t>::min();
constexpr int64_t HIGHEST = std::numeric_limits<int64_t>::max();
// Stands for "no node" in leaf links and in the root of an empty tree.
constexpr uint32_t NONE = std::numeric_limits<uint32_t>::max();

// A node holds up to 63 entries and splits when the 64th arrives; a load fills 62, as close to
// full as leaves a write before the first split. Nodes below a quarter full merge with a
// neighbour.
constexpr int LEAF_MAX = 64;
constexpr int INNER_MAX = 64;
constexpr int LOAD_FILL = 62;

// The high bits of a row id pick the block and the low 16 the place in it: id 200000 is block 3,
// offset 3392.
constexpr int CHUNK_BITS = 16;
constexpr size_t CHUNK_ROWS = size_t{1} << CHUNK_BITS;

// a row's state
constexpr uint8_t ABSENT = 0, HIDDEN = 1, SHOWN = 2, BELOW_ZERO = 4;
}  // namespace

// Entries 0 to n - 1 are sorted by key, and bucket[x] belongs to keys[x], so both arrays must be
// shifted together.
struct RankIndex::Leaf {
  uint32_t n = 0;
  uint32_t prev = NONE, next = NONE;
  Key keys[LEAF_MAX];
  uint8_t bucket[LEAF_MAX];
};

// Child i holds the keys from low[i] up to, not including, low[i + 1]; low[0] is never read.
struct RankIndex::Inner {
  uint32_t n = 0;
  Key low[INNER_MAX];
  uint32_t child[INNER_MAX];
  Counts cnt[INNER_MAX];
};

// What the index keeps of every row id, 65,536 ids a block, so that growing never copies.
struct RankIndex::Chunk {
  // Meaningful only while the row is SHOWN; a hidden row leaves a stale number here.
  uint32_t leaf[CHUNK_ROWS];
  int64_t updated[CHUNK_ROWS];
  uint8_t state[CHUNK_ROWS];
};

// The inner nodes passed on the way down from the root, and the child slot taken in each.
struct RankIndex::Path {
  uint32_t inner[32];
  int slot[32];
};

namespace {

// Finds the last child whose lower bound is not above k. The search starts at low[1], so a key
// below all bounds gets child 0. With bounds 10 and 20 in low[1] and low[2], key 5 gives 0 and key
// 20 gives 2.
template <class Node>
int ChildSlot(const Node& in, const auto& k) {
  return static_cast<int>(std::upper_bound(in.low + 1, in.low + in.n, k) - in.low) - 1;
}

template <class A>
void AddCounts(A& into, const A& from) {
  for (size_t b = 0; b < into.size(); ++b) into[b] += from[b];
}

}  // namespace

// Needs cls.rankIndex to be set, with one to three order columns: PlanFor and Count read
// mOrder[0], and a key has room for three.
RankIndex::RankIndex(const ClassDef& cls) : mRoot(NONE), mFirstLeaf(NONE) {
  const RankIndexDef& def = *cls.rankIndex;
  mOrder = def.order;
  for (const auto& k : mOrder) {
    // The two dates are fields of the object itself and not entries of its values, so they get
    // negative markers in place of a slot.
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
      // A null or non-integer value ranks as 0.
      r.order[i] = v.is_number_integer() ? v.get<int64_t>() : 0;
    }
  }
  const auto& h = obj.values[static_cast<size_t>(mHiddenSlot)];
  const auto& l = obj.values[static_cast<size_t>(mLevelSlot)];
  // Anything but a boolean true counts as shown.
  r.hidden = h.is_boolean() && h.get<bool>();
  r.level = l.is_number_integer() ? l.get<int64_t>() : 0;
  r.updateDate = obj.updateDate;
  return r;
}

// Negates descending columns so that the tree only ever sorts upwards. Score 500 descending, then
// date 7 ascending, for row 42 gives {-500, 7, 0, 42}. Unused parts stay 0 and compare equal, and
// the row id at the end makes each key unique.
RankIndex::Key RankIndex::MakeKey(const RankRow& row) const {
  int64_t v[3] = {0, 0, 0};
  for (size_t i = 0; i < mOrder.size(); ++i)
    v[i] = mOrder[i].descending ? -row.order[i] : row.order[i];
  return {v[0], v[1], v[2], row.rowId};
}

int RankIndex::BucketOf(int64_t level) {
  if (level < 0) return 0;
  if (level > MAX_LEVEL) return BUCKETS - 1;
  return static_cast<int>(level);
}

// Picks the cumulative bucket that answers "level <= maxLevel" exactly. It reads the live counts,
// so the caller must hold the lock.
int RankIndex::BucketFor(const std::optional<int64_t>& maxLevel) const {
  if (!maxLevel) return BUCKETS - 1;
  // Rows below 0 share bucket 0 with level 0 and cannot be told apart there. If there are none the
  // answer is empty (-1), otherwise the tree cannot tell (-2).
  if (*maxLevel < 0) return mBelowZero == 0 ? -1 : -2;
  if (*maxLevel <= MAX_LEVEL) return static_cast<int>(*maxLevel);
  // Rows above MAX_LEVEL share one bucket. A bound of 12 is exact only when that bucket is empty,
  // that is, when the last two cumulative counts are equal.
  return mAll[BUCKETS - 1] == mAll[BUCKETS - 2] ? BUCKETS - 1 : -2;
}

// Accepts only conditions the tree can answer exactly; any other returns a default Plan, whose
// usable is false.
RankIndex::Plan RankIndex::PlanFor(const Query& q) const {
  Plan p;
  bool hiddenFalse = false;
  for (const auto& c : q.where) {
    if (c.column.name == mHiddenName) {
      // The tree holds no hidden rows, so only "hidden = false" fits it.
      if (c.op != Op::Eq || !c.value.is_boolean() || c.value.get<bool>()) return {};
      hiddenFalse = true;
    } else if (c.column.name == mLevelName) {
      int64_t bound;
      const int64_t v = c.value.get<int64_t>();
      if (c.op == Op::Lte) bound = v;
      else if (c.op == Op::Lt) bound = v == LOWEST ? LOWEST : v - 1;
      else return {};
      // Several bounds combine to the tightest: "< 3" with "<= 5" gives 2.
      p.maxLevel = p.maxLevel ? std::min(*p.maxLevel, bound) : bound;
    } else if (c.column.name == mOrder[0].column && !p.first && c.op != Op::Ne) {
      // Only one condition on the first order column is taken. A second one, such as the other end
      // of a range, falls to the branch below and refuses the plan.
      p.first = std::make_pair(c.op, c.value.get<int64_t>());
    } else {
      return {};
    }
  }
  // Without this condition the query also wants hidden rows, which the tree lacks.
  if (!hiddenFalse) return {};
  // A limit above 0 asks for a page; otherwise the plan serves a count, for which the order does
  // not matter.
  if (q.limit > 0) {
    // a page must be asked for in exactly our order, over the whole (filtered) ranking
    if (p.first || q.order.size() != mOrder.size()) return {};
    for (size_t i = 0; i < mOrder.size(); ++i)
      if (q.order[i].first.name != mOrder[i].column || q.order[i].second != mOrder[i].descending)
        return {};
  }
  {
    std::shared_lock lock(mMutex);
    if (BucketFor(p.maxLevel) == -2) return {};  // levels outside the buckets: SQL knows
  }
  p.usable = true;
  return p;
}

// ---- the tree ----

RankIndex::Chunk& RankIndex::ChunkOf(int64_t rowId) {
  // New blocks are zeroed, so their rows start as ABSENT. The id must not be negative.
  const auto c = static_cast<size_t>(rowId) >> CHUNK_BITS;
  while (mChunks.size() <= c) mChunks.push_back(std::make_unique<Chunk>());
  return *mChunks[c];
}

// Makes all blocks up to maxRowId at once, so that the loader's threads can write to them without
// mChunks growing under them.
void RankIndex::Reserve(int64_t maxRowId) {
  if (maxRowId > 0) ChunkOf(maxRowId);
}

// Returns an index and not a pointer. Each node is its own allocation, so references to other
// nodes stay valid when mLeaves grows.
uint32_t RankIndex::NewLeaf() {
  if (!mFreeLeaves.empty()) {
    const uint32_t i = mFreeLeaves.back();
    mFreeLeaves.pop_back();
    mLeaves[i] = std::make_unique<Leaf>();
    return i;
  }
  mLeaves.push_back(std::make_unique<Leaf>());
  return static_cast<uint32_t>(mLeaves.size() - 1);
}

uint32_t RankIndex::NewInner() {
  if (!mFreeInners.empty()) {
    const uint32_t i = mFreeInners.back();
    mFreeInners.pop_back();
    mInners[i] = std::make_unique<Inner>();
    return i;
  }
  mInners.push_back(std::make_unique<Inner>());
  return static_cast<uint32_t>(mInners.size() - 1);
}

// The caller must already have taken the leaf out of its parent and the leaf chain, since the
// index may be handed out again by the next NewLeaf.
void RankIndex::FreeLeaf(uint32_t leaf) {
  mLeaves[leaf].reset();
  mFreeLeaves.push_back(leaf);
}

void RankIndex::FreeInner(uint32_t inner) {
  mInners[inner].reset();
  mFreeInners.push_back(inner);
}

// Counts the entries by bucket, then sums upwards. Buckets 0, 0 and 2 give 2, 0, 1 and then 2, 2,
// 3, with 3 in all higher places.
RankIndex::Counts RankIndex::LeafCounts(const Leaf& leaf) const {
  Counts c{};
  for (uint32_t x = 0; x < leaf.n; ++x) ++c[leaf.bucket[x]];
  for (int b = 1; b < BUCKETS; ++b) c[static_cast<size_t>(b)] += c[static_cast<size_t>(b - 1)];
  return c;
}

// Sums of cumulative counts are cumulative too, so no second pass is needed.
RankIndex::Counts RankIndex::InnerCounts(const Inner& inner) const {
  Counts c{};
  for (uint32_t i = 0; i < inner.n; ++i) AddCounts(c, inner.cnt[i]);
  return c;
}

// Adds a key that must not be in the tree yet; Apply erases a row's old key first.
void RankIndex::Insert(const Key& k, int bucket) {
  if (mRoot == NONE) {
    mRoot = mFirstLeaf = NewLeaf();
    mHeight = 0;
  }
  Path path;
  uint32_t node = mRoot;
  for (int d = 0; d < mHeight; ++d) {
    Inner& in = *mInners[node];
    const int i = ChildSlot(in, k);
    path.inner[d] = node;
    path.slot[d] = i;
    // Counts are cumulative, so a row in bucket 3 raises places 3 and up. Doing this on the way
    // down leaves the ancestors correct even if a split below stops before reaching them.
    for (int b = bucket; b < BUCKETS; ++b) ++in.cnt[i][static_cast<size_t>(b)];
    node = in.child[i];
  }
  Leaf& lf = *mLeaves[node];
  const auto pos = static_cast<uint32_t>(std::lower_bound(lf.keys, lf.keys + lf.n, k) - lf.keys);
  // There is always room: a leaf at rest has at most 63 entries, and the 64th is split off before
  // Insert returns.
  std::memmove(lf.keys + pos + 1, lf.keys + pos, (lf.n - pos) * sizeof(Key));
  std::memmove(lf.bucket + pos + 1, lf.bucket + pos, lf.n - pos);
  lf.keys[pos] = k;
  lf.bucket[pos] = static_cast<uint8_t>(bucket);
  ++lf.n;
  // Must follow every move of a key, because Erase finds the row's leaf through this table.
  ChunkOf(k.id).leaf[static_cast<size_t>(k.id) & (CHUNK_ROWS - 1)] = node;
  for (int b = bucket; b < BUCKETS; ++b) ++mAll[static_cast<size_t>(b)];
  if (lf.n == LEAF_MAX) SplitLeaf(path, node);
}

// Moves the upper half, 32 of 64 entries, to a new leaf on the right, links it into the chain and
// points the moved rows at it. Its first key becomes the bound between the two in the parent.
void RankIndex::SplitLeaf(Path& path, uint32_t leaf) {
  const uint32_t r = NewLeaf();
  Leaf& L = *mLeaves[leaf];
  Leaf& R = *mLeaves[r];
  const uint32_t half = L.n / 2;
  R.n = L.n - half;
  std::memcpy(R.keys, L.keys + half, R.n * sizeof(Key));
  std::memcpy(R.bucket, L.bucket + half, R.n);
  L.n = half;
  R.next = L.next;
  R.prev = leaf;
  if (L.next != NONE) mLeaves[L.next]->prev = r;
  L.next = r;
  for (uint32_t x = 0; x < R.n; ++x)
    ChunkOf(R.keys[x].id).leaf[static_cast<size_t>(R.keys[x].id) & (CHUNK_ROWS - 1)] = r;
  InsertChild(path, mHeight - 1, LeafCounts(L), R.keys[0], r, LeafCounts(R));
}

// Puts `child` right of the child slot taken at `depth`, whose own counts become leftCounts;
// depth -1 grows the tree by a new root.
void RankIndex::InsertChild(Path& path, int depth, const Counts& leftCounts, const Key& low,
                            uint32_t child, const Counts& rightCounts) {
  // The split node was the root, so the old root becomes child 0 of a new one.
  if (depth < 0) {
    const uint32_t root = NewInner();
    Inner& in = *mInners[root];
    in.n = 2;
    in.child[0] = mRoot;
    in.low[0] = Key{LOWEST, LOWEST, LOWEST, LOWEST};
    in.cnt[0] = leftCounts;
    in.child[1] = child;
    in.low[1] = low;
    in.cnt[1] = rightCounts;
    mRoot = root;
    ++mHeight;
    return;
  }
  const uint32_t node = path.inner[depth];
  Inner& in = *mInners[node];
  const auto i = static_cast<uint32_t>(path.slot[depth]);
  // Children right of slot i move up one place to make room at i + 1.
  const uint32_t moved = in.n - i - 1;
  std::memmove(in.low + i + 2, in.low + i + 1, moved * sizeof(Key));
  std::memmove(in.child + i + 2, in.child + i + 1, moved * sizeof(uint32_t));
  std::memmove(in.cnt + i + 2, in.cnt + i + 1, moved * sizeof(Counts));
  in.low[i + 1] = low;
  in.child[i + 1] = child;
  in.cnt[i + 1] = rightCounts;
  // Replaces a count that still covered both halves.
  in.cnt[i] = leftCounts;
  ++in.n;
  if (in.n < INNER_MAX) return;
  // The reference `in` survives this call: the vector may grow, but the node stays where it is.
  const uint32_t r = NewInner();
  Inner& R = *mInners[r];
  const uint32_t half = in.n / 2;
  R.n = in.n - half;
  std::memcpy(R.low, in.low + half, R.n * sizeof(Key));
  std::memcpy(R.child, in.child + half, R.n * sizeof(uint32_t));
  std::memcpy(R.cnt, in.cnt + half, R.n * sizeof(Counts));
  in.n = half;
  // R.low[0] came from the middle of the old node, so it is a true bound and can separate the
  // halves one level up.
  InsertChild(path, depth - 1, InnerCounts(in), R.low[0], r, InnerCounts(R));
}

// Removes a shown row by id alone. Its new values may differ from those it was stored with, so the
// old key and bucket are read from the leaf and then used to walk down from the root, lowering
// counts and recording the path for Rebalance.
void RankIndex::Erase(int64_t rowId) {
  const size_t off = static_cast<size_t>(rowId) & (CHUNK_ROWS - 1);
  const uint32_t leaf = ChunkOf(rowId).leaf[off];
  Leaf& lf = *mLeaves[leaf];
  uint32_t x = 0;
  while (x < lf.n && lf.keys[x].id != rowId) ++x;
  if (x == lf.n) return;  // cannot happen while the per-row table and the tree agree
  const Key k = lf.keys[x];
  const int bucket = lf.bucket[x];
  Path path;
  uint32_t node = mRoot;
  for (int d = 0; d < mHeight; ++d) {
    Inner& in = *mInners[node];
    const int i = ChildSlot(in, k);
    path.inner[d] = node;
    path.slot[d] = i;
    for (int b = bucket; b < BUCKETS; ++b) --in.cnt[i][static_cast<size_t>(b)];
    node = in.child[i];
  }
  std::memmove(lf.keys + x, lf.keys + x + 1, (lf.n - x - 1) * sizeof(Key));
  std::memmove(lf.bucket + x, lf.bucket + x + 1, lf.n - x - 1);
  --lf.n;
  for (int b = bucket; b < BUCKETS; ++b) --mAll[static_cast<size_t>(b)];
  Rebalance(path, leaf);
}

// A leaf below a quarter full joins a neighbour under the same parent when both fit in one; the
// parents then do the same, and a root left with one child gives way to it.
void RankIndex::Rebalance(Path& path, uint32_t leaf) {
  // A leaf that is the root may shrink to nothing; the tree then keeps one empty leaf.
  if (mHeight == 0 || mLeaves[leaf]->n >= LEAF_MAX / 4) return;
  {
    Inner& par = *mInners[path.inner[mHeight - 1]];
    const int i = path.slot[mHeight - 1];
    int li, ri;
    // Prefers the right neighbour and takes the left one only for the last child. The left node of
    // the pair survives in both cases.
    if (i + 1 < static_cast<int>(par.n)) li = i, ri = i + 1;
    else if (i > 0) li = i - 1, ri = i;
    else return;
    const uint32_t l = par.child[li], r = par.child[ri];
    Leaf& L = *mLeaves[l];
    Leaf& R = *mLeaves[r];
    // The joined leaf must stay below 64 entries, the size that calls for a split. 15 and 48 join
    // to 63, while 15 and 49 stay apart.
    if (L.n + R.n >= LEAF_MAX) return;
    std::memcpy(L.keys + L.n, R.keys, R.n * sizeof(Key));
    std::memcpy(L.bucket + L.n, R.bucket, R.n);
    for (uint32_t x = 0; x < R.n; ++x)
      ChunkOf(R.keys[x].id).leaf[static_cast<size_t>(R.keys[x].id) & (CHUNK_ROWS - 1)] = l;
    L.n += R.n;
    L.next = R.next;
    if (R.next != NONE) mLeaves[R.next]->prev = l;
    // Must come before the slots shift, while ri still names the right node's counts.
    AddCounts(par.cnt[li], par.cnt[ri]);
    const auto moved = par.n - static_cast<uint32_t>(ri) - 1;
    std::memmove(par.low + ri, par.low + ri + 1, moved * sizeof(Key));
    std::memmove(par.child + ri, par.child + ri + 1, moved * sizeof(uint32_t));
    std::memmove(par.cnt + ri, par.cnt + ri + 1, moved * sizeof(Counts));
    --par.n;
    FreeLeaf(r);
  }
  // Only a parent that has just lost a child can have become too small, so the walk up ends at the
  // first level that does not merge.
  for (int depth = mHeight - 1; depth > 0; --depth) {
    Inner& in = *mInners[path.inner[depth]];
    if (in.n >= INNER_MAX / 4) return;
    Inner& par = *mInners[path.inner[depth - 1]];
    const int i = path.slot[depth - 1];
    int li, ri;
    if (i + 1 < static_cast<int>(par.n)) li = i, ri = i + 1;
    else if (i > 0) li = i - 1, ri = i;
    else return;
    const uint32_t l = par.child[li], r = par.child[ri];
    Inner& L = *mInners[l];
    Inner& R = *mInners[r];
    if (L.n + R.n >= INNER_MAX) return;
    std::memcpy(L.low + L.n, R.low, R.n * sizeof(Key));
    // The parent's bound for R takes its place, because this slot is no longer a first one and
    // ChildSlot will read it.
    L.low[L.n] = par.low[ri];  // R's own first bound is never kept up to date
    std::memcpy(L.child + L.n, R.child, R.n * sizeof(uint32_t));
    std::memcpy(L.cnt + L.n, R.cnt, R.n * sizeof(Counts));
    L.n += R.n;
    AddCounts(par.cnt[li], par.cnt[ri]);
    const auto moved = par.n - static_cast<uint32_t>(ri) - 1;
    std::memmove(par.low + ri, par.low + ri + 1, moved * sizeof(Key));
    std::memmove(par.child + ri, par.child + ri + 1, moved * sizeof(uint32_t));
    std::memmove(par.cnt + ri, par.cnt + ri + 1, moved * sizeof(Counts));
    --par.n;
    FreeInner(r);
  }
  // Without this, each walk from the root would pass a level that decides nothing.
  while (mHeight > 0 && mInners[mRoot]->n == 1) {
    const uint32_t old = mRoot;
    mRoot = mInners[old]->child[0];
    FreeInner(old);
    --mHeight;
  }
}

// Counts the rows of this bucket or below whose key is less than k. It adds whole children left of
// the path from their stored counts and examines single entries only in the last leaf.
int64_t RankIndex::CountBelow(const Key& k, int bucket) const {
  if (mRoot == NONE) return 0;
  const auto b = static_cast<size_t>(bucket);
  int64_t n = 0;
  uint32_t node = mRoot;
  for (int d = 0; d < mHeight; ++d) {
    const Inner& in = *mInners[node];
    const int i = ChildSlot(in, k);
    for (int j = 0; j < i; ++j) n += in.cnt[j][b];
    node = in.child[i];
  }
  const Leaf& lf = *mLeaves[node];
  const auto pos = static_cast<uint32_t>(std::lower_bound(lf.keys, lf.keys + lf.n, k) - lf.keys);
  for (uint32_t x = 0; x < pos; ++x)
    if (lf.bucket[x] <= bucket) ++n;
  return n;
}

// Turns the condition on the first column into at most two walks of the tree, or none when there
// is no condition.
int64_t RankIndex::Count(const Plan& p) const {
  std::shared_lock lock(mMutex);
  int bucket = BucketFor(p.maxLevel);
  if (bucket == -2) bucket = *p.maxLevel < 0 ? -1 : BUCKETS - 1;  // changed since the plan
  if (bucket < 0) return 0;
  const int64_t total = mAll[static_cast<size_t>(bucket)];
  if (!p.first) return total;
  // Rewrite the condition on the stored value x as a range of the key's first part n.
  const bool desc = mOrder[0].descending;
  auto [op, v] = *p.first;
  // Keys hold descending columns negated, so the bound is negated and the comparison flipped: x >
  // 100 becomes n < -100.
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
  auto below = [&](int64_t bound) {  // keys whose first part is < bound
    // The lowest values in the other parts put this key before all rows whose first part equals
    // bound, so those are left out.
    return CountBelow(Key{bound, LOWEST, LOWEST, LOWEST}, bucket);
  };
  // Integers let "<= bound" be counted as "< bound + 1"; at the highest value that would overflow,
  // and all rows qualify anyway.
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

// Returns up to limit row ids from position skip on, counting only rows within the level bound. A
// skip past the end gives an empty list.
std::vector<int64_t> RankIndex::Page(const Plan& p, int64_t skip, int limit) const {
  std::vector<int64_t> ids;
  std::shared_lock lock(mMutex);
  int bucket = BucketFor(p.maxLevel);
  if (bucket == -2) bucket = *p.maxLevel < 0 ? -1 : BUCKETS - 1;
  if (bucket < 0 || mRoot == NONE || skip < 0 || limit <= 0) return ids;
  const auto b = static_cast<size_t>(bucket);
  if (skip >= static_cast<int64_t>(mAll[b])) return ids;
  auto s = static_cast<uint64_t>(skip);
  uint32_t node = mRoot;
  for (int d = 0; d < mHeight; ++d) {
    const Inner& in = *mInners[node];
    uint32_t i = 0;
    while (i + 1 < in.n && s >= in.cnt[i][b]) s -= in.cnt[i++][b];
    node = in.child[i];
  }
  ids.reserve(static_cast<size_t>(limit));
  // Goes on along the leaf chain, so a page may span several leaves without going back to the
  // root.
  for (; node != NONE && static_cast<int>(ids.size()) < limit; node = mLeaves[node]->next) {
    const Leaf& lf = *mLeaves[node];
    for (uint32_t x = 0; x < lf.n && static_cast<int>(ids.size()) < limit; ++x) {
      if (lf.bucket[x] > bucket) continue;
      // What is left of skip is used up on matching rows only, the same rows the counts were made
      // of.
      if (s > 0) --s;
      else ids.push_back(lf.keys[x].id);
    }
  }
  return ids;
}

// Brings the index to the given state of one row. Rows with an id of 0 or below are ignored.
void RankIndex::Apply(const RankRow& row) {
  if (row.rowId <= 0) return;
  std::unique_lock lock(mMutex);
  Chunk& c = ChunkOf(row.rowId);
  const size_t off = static_cast<size_t>(row.rowId) & (CHUNK_ROWS - 1);
  const uint8_t state = c.state[off];
  if (state != ABSENT) {
    // Equal times are applied, so a write with the same update time as the last replaces it.
    if (row.updateDate < c.updated[off]) return;  // a late echo of an older write
    if (state & SHOWN) {
      // Must run before the state is overwritten and the new key inserted: the table holds one
      // leaf per row, and Insert would overwrite it.
      Erase(row.rowId);
      // Bucket 0 does not show whether the level was negative, so the state bit remembers it.
      if (state & BELOW_ZERO) --mBelowZero;
    }
  } else {
    ++mSize;
  }
  c.updated[off] = row.updateDate;
  // A hidden row keeps its update time and its place in mSize, so an older write arriving later
  // cannot show it again.
  if (row.hidden) {
    c.state[off] = HIDDEN;
    return;
  }
  c.state[off] = static_cast<uint8_t>(SHOWN | (row.level < 0 ? BELOW_ZERO : 0));
  if (row.level < 0) ++mBelowZero;
  Insert(MakeKey(row), BucketOf(row.level));
}

// Empties the contents but keeps the column setup. The caller must hold the lock alone.
void RankIndex::Reset() {
  mChunks.clear();
  mLeaves.clear();
  mInners.clear();
  mFreeLeaves.clear();
  mFreeInners.clear();
  mRoot = mFirstLeaf = NONE;
  mHeight = 0;
  mSize = 0;
  mBelowZero = 0;
  mAll = {};
}

void RankIndex::Clear() {
  std::unique_lock lock(mMutex);
  Reset();
}

size_t RankIndex::Size() const {
  std::shared_lock lock(mMutex);
  return mSize;
}

size_t RankIndex::Bytes() const {
  std::shared_lock lock(mMutex);
  // Freed nodes leave empty places in the vectors, so they are subtracted from the nodes counted
  // at full size.
  return mChunks.size() * sizeof(Chunk) + (mLeaves.size() - mFreeLeaves.size()) * sizeof(Leaf) +
         (mInners.size() - mFreeInners.size()) * sizeof(Inner) +
         (mLeaves.capacity() + mInners.capacity()) * sizeof(void*) +
         (mFreeLeaves.capacity() + mFreeInners.capacity() + mChunks.capacity()) * sizeof(uint32_t);
}

// Both indexes must be built for the same class, since the order and the column slots are not
// swapped. They must be two different objects, as both mutexes are locked; scoped_lock does that
// without deadlock.
void RankIndex::TakeFrom(RankIndex& other) {
  std::scoped_lock lock(mMutex, other.mMutex);
  mChunks.swap(other.mChunks);
  mLeaves.swap(other.mLeaves);
  mInners.swap(other.mInners);
  mFreeLeaves.swap(other.mFreeLeaves);
  mFreeInners.swap(other.mFreeInners);
  std::swap(mRoot, other.mRoot);
  std::swap(mFirstLeaf, other.mFirstLeaf);
  std::swap(mHeight, other.mHeight);
  std::swap(mSize, other.mSize);
  std::swap(mBelowZero, other.mBelowZero);
  std::swap(mAll, other.mAll);
}

// ---- loading ----

struct RankIndex::Loader::Part {
  struct Item {
    Key key;
    int bucket;
    bool operator<(const Item& o) const { return key < o.key; }
  };
  // Each slice has its own items and counters, so threads add without sharing them; Finish sums
  // them up.
  std::vector<Item> items;
  size_t rows = 0;
  int64_t belowZero = 0;
};

RankIndex::Loader::Loader(RankIndex& index, int64_t maxRowId, int slices)
    : mIndex(index), mMaxRowId(maxRowId) {
  // The lock is held only for this setup, not for the whole load.
  std::unique_lock lock(mIndex.mMutex);
  mIndex.Reset();
  mIndex.Reserve(maxRowId);
  for (int i = 0; i < std::max(slices, 1); ++i) mParts.push_back(std::make_unique<Part>());
}

RankIndex::Loader::~Loader() = default;

void RankIndex::Loader::Reserve(int slice, size_t rows) {
  mParts[static_cast<size_t>(slice)]->items.reserve(rows);
}

void RankIndex::Loader::Add(int slice, const RankRow& row) {
  if (row.rowId <= 0 || row.rowId > mMaxRowId) return;  // the caller reads those again
  Part& part = *mParts[static_cast<size_t>(slice)];
  // the blocks exist already and no two slices share a row: no lock is needed
  Chunk& c = *mIndex.mChunks[static_cast<size_t>(row.rowId) >> CHUNK_BITS];
  const size_t off = static_cast<size_t>(row.rowId) & (CHUNK_ROWS - 1);
  // The first state seen of a row is kept, so an id met twice is neither counted nor placed twice.
  if (c.state[off] != ABSENT) return;
  ++part.rows;
  c.updated[off] = row.updateDate;
  if (row.hidden) {
    c.state[off] = HIDDEN;
    return;
  }
  c.state[off] = static_cast<uint8_t>(SHOWN | (row.level < 0 ? BELOW_ZERO : 0));
  if (row.level < 0) ++part.belowZero;
  part.items.push_back({mIndex.MakeKey(row), BucketOf(row.level)});
}

void RankIndex::Loader::EndSlice(int slice) {
  auto& items = mParts[static_cast<size_t>(slice)]->items;
  // Finish merges the slices by their heads and relies on each being sorted.
  std::sort(items.begin(), items.end());
}

// Runs once, after all EndSlice calls, and holds the lock throughout. It discards the slices, so
// nothing can be added afterwards.
void RankIndex::Loader::Finish() {
  RankIndex& ix = mIndex;
  std::unique_lock lock(ix.mMutex);
  size_t total = 0;
  for (const auto& part : mParts) {
    total += part->items.size();
    ix.mSize += part->rows;
    ix.mBelowZero += part->belowZero;
  }
  // With no shown rows the root stays NONE; hidden rows are already counted in mSize.
  if (total == 0) {
    mParts.clear();
    return;
  }
  // the leaves, filled evenly in key order from a merge of the sorted slices
  const size_t leaves = (total + LOAD_FILL - 1) / LOAD_FILL;
  using Cursor = std::pair<Part::Item*, Part::Item*>;
  // A priority queue puts its greatest element on top, so the comparison is reversed to bring up
  // the smallest key.
  auto later = [](const Cursor& x, const Cursor& y) { return *y.first < *x.first; };
  std::priority_queue<Cursor, std::vector<Cursor>, decltype(later)> heads(later);
  for (auto& part : mParts)
    if (!part->items.empty())
      heads.push({part->items.data(), part->items.data() + part->items.size()});
  struct Made {
    uint32_t node;
    Key low;
    Counts counts;
  };
  std::vector<Made> level;
  level.reserve(leaves);
  uint32_t prev = NONE;
  for (size_t l = 0; l < leaves; ++l) {
    // Spreads the rows so that leaves differ by at most one: 125 rows need 3 leaves and give 42,
    // 42 and 41, where filling to 62 would leave a last leaf of one row.
    const size_t fill = total / leaves + (l < total % leaves ? 1 : 0);
    const uint32_t node = ix.NewLeaf();
    Leaf& lf = *ix.mLeaves[node];
    for (size_t x = 0; x < fill; ++x) {
      Cursor c = heads.top();
      heads.pop();
      lf.keys[x] = c.first->key;
      lf.bucket[x] = static_cast<uint8_t>(c.first->bucket);
      const auto id = static_cast<size_t>(c.first->key.id);
      ix.mChunks[id >> CHUNK_BITS]->leaf[id & (CHUNK_ROWS - 1)] = node;
      if (++c.first != c.second) heads.push(c);
    }
    lf.n = static_cast<uint32_t>(fill);
    lf.prev = prev;
    if (prev != NONE) ix.mLeaves[prev]->next = node;
    prev = node;
    level.push_back({node, lf.keys[0], ix.LeafCounts(lf)});
  }
  mParts.clear();  // the sorted copies go before the inner levels are made
  ix.mFirstLeaf = level.front().node;
  for (const Made& m : level) AddCounts(ix.mAll, m.counts);
  int height = 0;
  // Each round groups the nodes of one level under new parents until one node is left. 100 leaves
  // give two inner nodes of 50 and then a root, so the height is 2.
  while (level.size() > 1) {
    const size_t groups = (level.size() + LOAD_FILL - 1) / LOAD_FILL;
    std::vector<Made> up;
    up.reserve(groups);
    size_t at = 0;
    for (size_t g = 0; g < groups; ++g) {
      const size_t fill = level.size() / groups + (g < level.size() % groups ? 1 : 0);
      const uint32_t node = ix.NewInner();
      Inner& in = *ix.mInners[node];
      for (size_t x = 0; x < fill; ++x, ++at) {
        // Sets low[0] as well, although searches skip it, because it is passed up as this node's
        // bound in its parent.
        in.low[x] = level[at].low;
        in.child[x] = level[at].node;
        in.cnt[x] = level[at].counts;
      }
      in.n = static_cast<uint32_t>(fill);
      up.push_back({node, in.low[0], ix.InnerCounts(in)});
    }
    level.swap(up);
    ++height;
  }
  // With a single leaf the loop above never ran, so that leaf is the root and the height is 0.
  ix.mRoot = level.front().node;
  ix.mHeight = height;
  // the sorted slices were large and made on other threads: give their memory back now, or the
  // process keeps it as free space of those threads' heaps
  malloc_trim(0);
}

}  // namespace qf::server

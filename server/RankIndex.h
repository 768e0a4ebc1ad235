#pragma once
// The ranking order of a class kept in memory as one counted B+tree, so that "how many rows lie
// above this score" and "the rows from position N on" cost O(log n) at any rank, where SQL pays
// for every row it steps over. The tree holds the visible rows once; every child slot of an inner
// node keeps, per penalty level, how many rows of that level or below lie under it, so a query
// "level <= n" walks the same tree as any other and a moderator's change moves one row.
//
// Penalty levels run from 0 to MAX_LEVEL. A row stored with a level above it is kept in a bucket
// of its own, one below 0 with level 0 (and remembered): a query the buckets cannot answer
// exactly is left to SQL (PlanFor says so).
#include <array>
#include <cstdint>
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
  static constexpr int64_t MAX_LEVEL = 9;

  explicit RankIndex(const ClassDef& cls);
  ~RankIndex();
  RankIndex(const RankIndex&) = delete;
  RankIndex& operator=(const RankIndex&) = delete;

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

  // Inserts, moves, hides or shows a row; an older state than the one held (by update time) is
  // ignored.
  void Apply(const RankRow& row);
  RankRow FromObject(const StoredObject& obj) const;
  void Clear();
  size_t Size() const;
  // The memory the index holds: its nodes and its table of row ids.
  size_t Bytes() const;
  // Swaps in the contents of another index (after a rebuild in the background).
  void TakeFrom(RankIndex& other);

  // Fills an empty index from rows read in slices by several threads at once: each slice is
  // added from one thread (slices from different threads at the same time), then Finish sorts
  // the slices and lays the tree out in full leaves. Row ids must not exceed maxRowId.
  class Loader {
   public:
    Loader(RankIndex& index, int64_t maxRowId, int slices);
    ~Loader();
    // Room for a slice's rows, asked before they come: no slice grows by copies.
    void Reserve(int slice, size_t rows);
    void Add(int slice, const RankRow& row);
    void EndSlice(int slice);  // sorts what the slice added; on the slice's thread
    void Finish();             // after every slice has ended
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

   private:
    struct Part;
    RankIndex& mIndex;
    int64_t mMaxRowId;
    std::vector<std::unique_ptr<Part>> mParts;
  };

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
  static constexpr int BUCKETS = static_cast<int>(MAX_LEVEL) + 2;  // 0..MAX_LEVEL, above
  using Counts = std::array<uint32_t, BUCKETS>;                    // [b]: rows of bucket b or below
  struct Leaf;
  struct Inner;
  struct Chunk;
  struct Path;

  Key MakeKey(const RankRow& row) const;
  static int BucketOf(int64_t level);
  int BucketFor(const std::optional<int64_t>& maxLevel) const;  // -1: none; -2: ask SQL

  // per row: where its key lies, its update time, whether it is there and shown
  Chunk& ChunkOf(int64_t rowId);
  void Reserve(int64_t maxRowId);

  uint32_t NewLeaf();
  uint32_t NewInner();
  void FreeLeaf(uint32_t leaf);
  void FreeInner(uint32_t inner);
  Counts LeafCounts(const Leaf& leaf) const;
  Counts InnerCounts(const Inner& inner) const;
  void Insert(const Key& k, int bucket);
  void Erase(int64_t rowId);
  void SplitLeaf(Path& path, uint32_t leaf);
  void InsertChild(Path& path, int depth, const Counts& leftCounts, const Key& low, uint32_t child,
                   const Counts& rightCounts);
  void Rebalance(Path& path, uint32_t leaf);
  int64_t CountBelow(const Key& k, int bucket) const;
  void Reset();

  std::vector<OrderKey> mOrder;
  std::vector<int> mOrderSlots;  // column slot per order key, -2 createDate, -3 updateDate
  int mHiddenSlot = -1, mLevelSlot = -1;
  std::string mHiddenName, mLevelName;

  mutable std::shared_mutex mMutex;
  std::vector<std::unique_ptr<Chunk>> mChunks;
  size_t mSize = 0;        // rows known, shown or hidden
  int64_t mBelowZero = 0;  // shown rows whose level is below 0
  Counts mAll{};           // shown rows by bucket, over the whole tree
  std::vector<std::unique_ptr<Leaf>> mLeaves;
  std::vector<std::unique_ptr<Inner>> mInners;
  std::vector<uint32_t> mFreeLeaves, mFreeInners;
  uint32_t mRoot;
  int mHeight = 0;  // 0: the root is a leaf
  uint32_t mFirstLeaf;
};

}  // namespace qf::server

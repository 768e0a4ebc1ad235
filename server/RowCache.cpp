/*
 * Lookup hands out the counters as they stand before the database is read, Store compares them
 * again afterwards, and a Changed or Reset in between makes that read worthless. One mutex covers
 * the counters, the map and the eviction queue, so they stay in step.
 */
#include "RowCache.h"

namespace qf::server {

RowCache::RowCache(size_t capacity) : mCapacity(capacity), mGenerations(STRIPES, 0) {}

RowCache::Ticket RowCache::Lookup(const std::vector<int64_t>& rowIds, std::vector<Text>& found) {
  Ticket t;
  found.assign(rowIds.size(), nullptr);
  t.generations.resize(rowIds.size());
  std::lock_guard lock(mMutex);
  t.epoch = mEpoch;
  for (size_t i = 0; i < rowIds.size(); ++i) {
    const uint64_t g = mGenerations[Stripe(rowIds[i])];
    t.generations[i] = g;
    auto it = mRows.find(rowIds[i]);
    if (it != mRows.end() && it->second.epoch == mEpoch && it->second.generation == g)
      found[i] = it->second.json;
  }
  return t;
}

void RowCache::Store(const Ticket& ticket, size_t i, int64_t rowId, Text json) {
  if (mCapacity == 0 || i >= ticket.generations.size()) return;
  std::lock_guard lock(mMutex);
  // already out of date: storing it would only push a good entry out
  if (ticket.epoch != mEpoch || ticket.generations[i] != mGenerations[Stripe(rowId)]) return;
  const uint64_t stored = ++mStored;
  mRows.insert_or_assign(rowId,
                         Entry{std::move(json), ticket.epoch, ticket.generations[i], stored});
  mOrder.emplace_back(rowId, stored);
  // Rows leave in the order they were stored, whatever their use since. The second bound stops
  // mOrder from growing when one row is stored repeatedly: at capacity 2 its fifth pair makes 5 >
  // 4, and the front pair goes while the row stays, since its stored number is newer.
  while ((mRows.size() > mCapacity || mOrder.size() > 2 * mCapacity) && !mOrder.empty()) {
    auto [id, when] = mOrder.front();
    mOrder.pop_front();
    auto it = mRows.find(id);
    if (it != mRows.end() && it->second.stored == when) mRows.erase(it);
  }
}

void RowCache::Changed(int64_t rowId) {
  std::lock_guard lock(mMutex);
  ++mGenerations[Stripe(rowId)];
  mRows.erase(rowId);  // its place in mOrder is skipped when it comes round
}

void RowCache::Reset() {
  std::lock_guard lock(mMutex);
  ++mEpoch;
  mRows.clear();
  mOrder.clear();
}

size_t RowCache::Size() {
  std::lock_guard lock(mMutex);
  return mRows.size();
}

}  // namespace qf::server

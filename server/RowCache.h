#pragma once
// The answers' text of recently read rows of a ranked class, so that the top of the board and
// the pages players open again and again are served without a trip to the database.
//
// A cached row is served only while nothing may have changed it: every write this instance
// makes or hears of moves its stripe's generation on, a reload of everything moves the epoch
// on, and an entry remembers both as they were *before* its row was read. A row read while it
// was being written can therefore be stored, but never served.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace qf::server {

class RowCache {
 public:
  explicit RowCache(size_t capacity = 50000);

  // A row's answer text, shared: a lookup hands out the text itself, never a copy of it.
  using Text = std::shared_ptr<const std::string>;

  // Taken before reading rows from the database, handed back with what was read.
  struct Ticket {
    uint64_t epoch = 0;
    std::vector<uint64_t> generations;  // one per row asked for
  };
  // Fills found[i] for every cached and current row of rowIds; the ticket covers all of them.
  Ticket Lookup(const std::vector<int64_t>& rowIds, std::vector<Text>& found);
  // Keeps what was read; i is the row's place in the Lookup that gave the ticket.
  void Store(const Ticket& ticket, size_t i, int64_t rowId, Text json);
  void Store(const Ticket& ticket, size_t i, int64_t rowId, std::string json) {
    Store(ticket, i, rowId, std::make_shared<const std::string>(std::move(json)));
  }

  void Changed(int64_t rowId);  // after the write is committed
  void Reset();                 // when any row may have changed
  size_t Size();

 private:
  // a write makes the cached rows of its stripe read again: with a million stripes (8 MB) that
  // is hardly ever another cached row
  static constexpr size_t STRIPES = 1 << 20;
  struct Entry {
    Text json;
    uint64_t epoch, generation, stored;
  };
  static size_t Stripe(int64_t rowId) {
    return static_cast<size_t>(static_cast<uint64_t>(rowId) % STRIPES);
  }

  size_t mCapacity;
  std::mutex mMutex;
  uint64_t mEpoch = 0;
  std::vector<uint64_t> mGenerations;
  std::unordered_map<int64_t, Entry> mRows;
  // (row, when stored), oldest first; a pair whose entry was dropped or stored again is skipped
  std::deque<std::pair<int64_t, uint64_t>> mOrder;
  uint64_t mStored = 0;
};

}  // namespace qf::server

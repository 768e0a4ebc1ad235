#pragma once
#include <array>
#include <cstdint>

namespace qf::server {

// What the rank index keeps of one row: its order values (as stored, not yet flipped for
// descending order), whether the moderators hid it, its penalty level and its update time.
struct RankRow {
  int64_t rowId = 0;
  std::array<int64_t, 3> order{};
  bool hidden = false;
  int64_t level = 0;
  int64_t updateDate = 0;
};

}  // namespace qf::server

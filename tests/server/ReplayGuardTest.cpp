// The memory of accepted signatures: replays are caught within the window, signatures are
// forgotten once their timestamp has left it, and a flood fills a bounded memory without ever
// turning into refusals.
#include <gtest/gtest.h>

#include "ReplayGuard.h"

namespace qf::server {
namespace {

using V = ReplayGuard::Verdict;

TEST(ReplayGuardTest, CatchesReplaysAndForgetsWhatLeftTheWindow) {
  ReplayGuard guard(1000);
  // timestamps out of order, as clients' clocks are
  EXPECT_EQ(guard.Check("a", 5000, 5000), V::Fresh);
  EXPECT_EQ(guard.Check("b", 4500, 5000), V::Fresh);
  EXPECT_EQ(guard.Check("c", 5900, 5000), V::Fresh);
  EXPECT_EQ(guard.Check("a", 5000, 5400), V::Replayed);
  EXPECT_EQ(guard.Check("b", 4500, 5400), V::Replayed);
  EXPECT_EQ(guard.Check("c", 5900, 6500), V::Replayed);
  EXPECT_GT(guard.MemoryBytes(), 0u);
  // long after, everything is gone: the memory of a new minute only
  const size_t one = guard.MemoryBytes();
  EXPECT_EQ(guard.Check("f", 200000, 200000), V::Fresh);
  EXPECT_LE(guard.MemoryBytes(), one);
  EXPECT_EQ(guard.Check("a", 200000, 200000), V::Fresh);  // another timestamp, another request
  EXPECT_FALSE(guard.Saturated(200000));
}

// 100,000 distinct requests a second for three seconds, into a memory of 1 MiB: the memory never
// grows past its bound, no fresh request is refused as a replay (the filters allow a chance of
// a few in ten million; more than one here is a fault), every remembered one is still caught,
// and once the memory is full requests are let through unremembered instead of refused.
TEST(ReplayGuardTest, AFloodStaysWithinItsMemoryAndIsNeverRefused) {
  ReplayGuard::Limits limits;
  limits.memoryBytes = size_t{1} << 20;
  limits.firstFilterEntries = 1024;
  limits.largestFilterEntries = 16384;
  const int64_t window = 60'000;
  ReplayGuard guard(window, limits);
  const int64_t start = 1'800'000'000'000;
  int fresh = 0, refused = 0, unremembered = 0;
  std::vector<std::pair<std::string, int64_t>> remembered;
  for (int i = 0; i < 300'000; ++i) {
    const int64_t now = start + i / 100;  // 100 a millisecond
    const std::string sig = "sig-" + std::to_string(i);
    switch (guard.Check(sig, now, now)) {
      case V::Fresh:
        ++fresh;
        if (i % 997 == 0) remembered.emplace_back(sig, now);
        break;
      case V::Replayed: ++refused; break;
      case V::Unremembered: ++unremembered; break;
    }
    ASSERT_LE(guard.MemoryBytes(), limits.memoryBytes);
  }
  EXPECT_LE(refused, 1);
  EXPECT_GT(fresh, 150'000);  // 1 MiB holds about 200,000 signatures at 5 bytes each
  EXPECT_GT(unremembered, 0);
  const int64_t end = start + 3000;
  EXPECT_TRUE(guard.Saturated(end));
  for (const auto& [sig, ts] : remembered) EXPECT_EQ(guard.Check(sig, ts, end), V::Replayed);
  // when the flood's minutes have left the window, the memory is free again
  const int64_t later = end + 2 * window + 60'000;
  EXPECT_EQ(guard.Check("after", later, later), V::Fresh);
  EXPECT_LT(guard.MemoryBytes(), limits.memoryBytes / 8);
  EXPECT_FALSE(guard.Saturated(later));
}

}  // namespace
}  // namespace qf::server

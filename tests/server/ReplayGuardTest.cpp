// The memory of accepted signatures: replays are caught within the window, and signatures are
// forgotten once their timestamp has left it, whatever order they came in.
#include <gtest/gtest.h>

#include "ReplayGuard.h"

namespace qf::server {
namespace {

using V = ReplayGuard::Verdict;

TEST(ReplayGuardTest, CatchesReplaysAndForgetsWhatLeftTheWindow) {
  ReplayGuard guard(1000, 3);
  // timestamps out of order, as clients' clocks are
  EXPECT_EQ(guard.Check("a", 5000, 5000), V::Fresh);
  EXPECT_EQ(guard.Check("b", 4500, 5000), V::Fresh);
  EXPECT_EQ(guard.Check("c", 5900, 5000), V::Fresh);
  EXPECT_EQ(guard.Check("d", 5000, 5000), V::Full);  // nothing has left the window yet
  EXPECT_EQ(guard.Check("a", 5000, 5400), V::Replayed);
  // b (until 5500) and a (until 6000) are forgotten, c (until 6900) is not
  EXPECT_EQ(guard.Check("e", 6000, 6001), V::Fresh);
  EXPECT_EQ(guard.Size(), 2u);
  EXPECT_EQ(guard.Check("c", 5900, 6001), V::Replayed);
  // long after, everything is gone
  EXPECT_EQ(guard.Check("f", 100000, 100000), V::Fresh);
  EXPECT_EQ(guard.Size(), 1u);
}

}  // namespace
}  // namespace qf::server

// The engine's random numbers: the same draws from the same seed on every build of the game.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "platform/core/Random.h"

namespace qf {
namespace {

std::vector<int> Draws(uint64_t seed, int min, int maxExclusive, int n = 6) {
  Random::Seed(seed);
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(Random::Range(min, maxExclusive));
  return out;
}

// The first draws the game has always made from these seeds: a tower, a skin or an identity
// drawn from a seed must come out the same on the desktop and in the browser.
TEST(RandomTest, IntegerRangesGiveThePinnedDrawsOfEachSeed) {
  struct Case {
    uint64_t seed;
    int min, max;
    std::vector<int> draws;
  } cases[] = {
      {0, 0, 1, {0, 0, 0, 0, 0, 0}},
      {0, 5, 6, {5, 5, 5, 5, 5, 5}},
      {0, 0, 2, {0, 1, 0, 1, 1, 0}},
      {1, -1, 1, {-1, -1, -1, -1, -1, 0}},
      {0, 0, 13, {2, 12, 0, 7, 7, 0}},
      {1, 1, 37, {5, 5, 17, 1, 13, 33}},
      {20261223, 23, 41, {30, 27, 36, 40, 26, 26}},
      {20261223, 0, 3, {1, 0, 2, 2, 0, 0}},
      {4294967295u, -50, -10, {-42, -17, -17, -30, -39, -36}},
      {0,
       1000000000,
       2000000000,
       {1159793363, 1992145209, 1039569025, 1597494662, 1542284969, 1057159791}},
      {1,
       -2000000000,
       2000000000,
       {-1464493424, -1454371855, -195140385, -1915903087, -596407545, 1645432191}},
      {20261223,
       INT_MIN,
       INT_MAX,
       {-455644370, -1106449960, 1107636994, 1911603553, -1379289189, -1313741372}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Draws(c.seed, c.min, c.max), c.draws)
        << "seed " << c.seed << " [" << c.min << ", " << c.max << ")";

  // a one-wide range still takes its draw from the generator; an empty one takes none
  Random::Seed(7);
  Random::Range(0, 1);
  Random::Range(3, 3);
  Random::Range(9, 2);
  const int second = Random::Range(0, 1000);
  Random::Seed(7);
  Random::Range(0, 1000);
  EXPECT_EQ(Random::Range(0, 1000), second);
  EXPECT_EQ(Random::Range(3, 3), 3);
  EXPECT_EQ(Random::Range(9, 2), 9);

  // integers and fractions drawn in turn keep their order in the one generator
  Random::Seed(7);
  const int ints[] = {7, 1, 1, 8, 2, 7, 3, 8};
  const float fractions[] = {0.949301183f, 0.891913176f, 0.0550931096f, 0.900710464f,
                             0.717905641f, 0.596188724f, 0.308528662f,  0.304005146f};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(Random::Range(0, 10), ints[i]) << i;
    EXPECT_EQ(Random::Value(), fractions[i]) << i;
  }
}

#if defined(__GLIBCXX__)
// On the desktop's standard library, every range draws exactly what its uniform distribution
// drew over the same generator, which the towers were built with before.
TEST(RandomTest, IntegerRangesMatchTheDesktopLibrarysDistribution) {
  std::mt19937_64 pick(99);
  std::uniform_int_distribution<int> anyInt(INT_MIN, INT_MAX);
  for (int round = 0; round < 2000; ++round) {
    int64_t a = anyInt(pick), b = anyInt(pick);
    if (round % 3 == 0) b = a + static_cast<int64_t>(pick() % 64) + 1;  // narrow ones too
    if (b < a) std::swap(a, b);
    if (a == b || b > INT_MAX) continue;
    const uint64_t seed = pick();
    std::mt19937_64 reference(seed);
    std::uniform_int_distribution<int> d(static_cast<int>(a), static_cast<int>(b - 1));
    Random::Seed(seed);
    for (int i = 0; i < 8; ++i)
      ASSERT_EQ(Random::Range(static_cast<int>(a), static_cast<int>(b)), d(reference))
          << a << " " << b;
  }
}
#endif

}  // namespace
}  // namespace qf

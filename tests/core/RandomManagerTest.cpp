/*
 * Checks the shared random generator: repeatable runs from a fixed seed, seeding from the clock,
 * draws with a seed of their own, and the bounds of the integer, float and long ranges. The tests
 * all use one singleton whose state carries over, so they choose a seed before drawing. The order
 * of draws matters too, because each plain draw moves the same stream forward.
 */
#include "core/RandomManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <vector>

namespace qf {
namespace {

std::vector<float> Draws(int n) {
  std::vector<float> values;
  for (int i = 0; i < n; ++i) values.push_back(RandomManager::Instance().GetRand());
  return values;
}

TEST(RandomManagerTest, FixedSeedRepeatsTheRun) {
  RandomManager& random = RandomManager::Instance();
  EXPECT_EQ(&random, &RandomManager::Instance());
  random.SetFixedSeed(42);
  EXPECT_TRUE(random.IsFixedSeed());
  const std::vector<float> first = Draws(100);
  // The integer comes from the same stream as the floats, so it repeats only after the same 100
  // draws.
  const int firstInt = random.GetIntRand(0, 1000000);
  random.SetFixedSeed(42);
  EXPECT_EQ(Draws(100), first);
  EXPECT_EQ(random.GetIntRand(0, 1000000), firstInt);
  random.SetFixedSeed(43);
  EXPECT_NE(Draws(100), first);
}

TEST(RandomManagerTest, ClockSeeding) {
  RandomManager& random = RandomManager::Instance();
  random.SetFixedSeed(1);
  random.UseClockSeed();
  EXPECT_FALSE(random.IsFixedSeed());
  const std::vector<float> first = Draws(5);
  // Two reseeds within one second still differ by the reseed counter.
  random.UseClockSeed();
  EXPECT_NE(Draws(5), first);

  std::tm newYear{};  // 1 January, 00:00:00
  // The seed is the day of the year counted from 1, times 86400, plus the second of the day and
  // the counter: 86400 + 0 + 1.
  EXPECT_EQ(RandomManager::CalcClockSeed(newYear, 1), 86401);
  std::tm lastSecond{};
  lastSecond.tm_yday = 365;  // 31 December of a leap year
  lastSecond.tm_hour = 23;
  lastSecond.tm_min = 59;
  lastSecond.tm_sec = 59;
  // The largest case gives 31718798, which fits an int.
  EXPECT_EQ(RandomManager::CalcClockSeed(lastSecond, 9999), 366 * 86400 + 86399 + 9999);
}

// A seeded draw disturbs the shared generator, so the next plain draw first reseeds it with the
// fixed seed plus a counter.
TEST(RandomManagerTest, SeededDrawsRepeatAndTheNextDrawReseeds) {
  RandomManager& random = RandomManager::Instance();
  // What a generator reseeded after a seeded draw gives: seed 100 plus the reseed counter 1.
  random.SetFixedSeed(101);
  const std::vector<float> afterReseed = Draws(10);

  random.SetFixedSeed(100);
  const float seeded = random.GetRandBySeed(7);
  EXPECT_EQ(random.GetRandBySeed(7), seeded);
  // Two seeded draws in a row cause one reseed, not two: 100 + 1 matches the run from 101.
  EXPECT_EQ(Draws(10), afterReseed);

  random.SetFixedSeed(100);
  const int seededInt = random.GetIntRandBySeed(0, 1000, 7);
  const float seededFloat = random.GetFloatRandBySeed(-1.0f, 1.0f, 7);
  EXPECT_EQ(random.GetIntRandBySeed(0, 1000, 7), seededInt);
  EXPECT_EQ(random.GetFloatRandBySeed(-1.0f, 1.0f, 7), seededFloat);
  EXPECT_GE(seededFloat, -1.0f);
  EXPECT_LT(seededFloat, 1.0f);

  // The reseed counter runs 1 ... 9999 and wraps to 0.
  random.SetFixedSeed(0);
  const std::vector<float> fromZero = Draws(5);
  // Setting the seed also restarts the counter, which the count to 9999 relies on.
  random.SetFixedSeed(0);
  for (int i = 1; i <= 9999; ++i) {
    random.GetRandBySeed(i);
    // CheckSeed carries out the pending reseed, so the counter moves once per pass.
    random.CheckSeed();
  }
  // This leaves the 10000th reseed pending. Draws triggers it with counter 0, so the seed is 0 + 0
  // again.
  random.GetRandBySeed(1);
  EXPECT_EQ(Draws(5), fromZero);
}

TEST(RandomManagerTest, IntegerRangeExcludesItsUpperBound) {
  RandomManager& random = RandomManager::Instance();
  random.SetFixedSeed(9);
  std::map<int, int> counts;
  constexpr int DRAWS = 180000;
  for (int i = 0; i < DRAWS; ++i) ++counts[random.GetIntRand(23, 41)];
  EXPECT_EQ(counts.size(), 18u);
  EXPECT_EQ(counts.begin()->first, 23);
  EXPECT_EQ(counts.rbegin()->first, 40);
  // Each of the 18 values is expected 10000 times with a standard deviation near 97, so 500 leaves
  // ample room.
  for (auto [value, n] : counts) EXPECT_NEAR(n, DRAWS / 18, 500) << value;

  // An empty or reversed range gives the lower bound argument.
  EXPECT_EQ(random.GetIntRand(5, 5), 5);
  EXPECT_EQ(random.GetIntRand(5, 2), 5);
  for (int i = 0; i < 1000; ++i) {
    const int uuid = random.GetIntRand(1000000000, 2000000000);
    ASSERT_GE(uuid, 1000000000);
    ASSERT_LT(uuid, 2000000000);
    // This span is wider than an int can hold, so the width must be computed in a larger or
    // unsigned type.
    const int wide = random.GetIntRand(INT_MIN, INT_MAX);
    ASSERT_LT(wide, INT_MAX);
  }
}

TEST(RandomManagerTest, FloatAndLongRanges) {
  RandomManager& random = RandomManager::Instance();
  random.SetFixedSeed(10);
  double sum = 0;
  int truncatedToZero = 0;
  constexpr int DRAWS = 100000;
  for (int i = 0; i < DRAWS; ++i) {
    const float unit = random.GetRand();
    ASSERT_GE(unit, 0.0f);
    ASSERT_LT(unit, 1.0f);
    sum += unit;
    const float f = random.GetFloatRand(-2.0f, 3.0f);
    ASSERT_GE(f, -2.0f);
    ASSERT_LT(f, 3.0f);
    // With the bounds reversed the first argument is still the one that can occur: 3 is included
    // and -2 is not.
    const float backwards = random.GetFloatRand(3.0f, -2.0f);
    ASSERT_GT(backwards, -2.0f);
    ASSERT_LE(backwards, 3.0f);
    const long l = random.GetLongRand(-5, 5);
    ASSERT_GE(l, -5);
    ASSERT_LE(l, 5);
    // Truncation toward zero: every value of (-1, 1) gives 0.
    if (random.GetLongRand(-1, 1) == 0) ++truncatedToZero;
  }
  EXPECT_NEAR(sum / DRAWS, 0.5, 0.01);
  // The end -1 can itself come up, so a few misses are allowed.
  EXPECT_GE(truncatedToZero, DRAWS - 5);
  EXPECT_EQ(random.GetFloatRand(2.5f, 2.5f), 2.5f);
  // The ends of the long range do not fit a float; the result stays in range.
  for (int i = 0; i < 1000; ++i) random.GetLongRand(LONG_MIN, LONG_MAX);
  // As a float LONG_MAX rounds up to a value beyond the long range, so the result has to be
  // clamped.
  EXPECT_EQ(random.GetLongRand(LONG_MAX, LONG_MAX), LONG_MAX);
}

}  // namespace
}  // namespace qf

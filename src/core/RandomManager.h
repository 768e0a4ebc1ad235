#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>

namespace qf {

// The game's one random-number service: every random draw of the game goes through it, on the
// engine's uniform generator (platform/Random.h).
// It seeds itself from the local clock at the first draw after start-up and never again, unless a
// seeded draw asked for a reproducible value, after which the next ordinary draw reseeds.
// A scripted or test run may fix the seed instead (SetFixedSeed); the clock stays the default.
class RandomManager {
 public:
  static RandomManager& Instance();

  // A uniform value in [0, 1).
  float GetRand();
  // min <= value < max (min when the range is empty).
  int GetIntRand(int min, int max);
  // A float drawn between min and max (both taken as floats), truncated toward zero.
  long GetLongRand(long min, long max);
  // A value between min and max: min <= value < max (max < value <= min when given backwards).
  float GetFloatRand(float min, float max);

  // Draws from a generator seeded with `seed`; the next ordinary draw reseeds.
  float GetRandBySeed(int seed);
  int GetIntRandBySeed(int min, int max, int seed);
  float GetFloatRandBySeed(float min, float max, int seed);

  // Seeds the generator when it has to be (once after start, and after a seeded draw).
  void CheckSeed();

  // Fixes the seed for reproducible runs (the command line's --seed N): the generator is seeded
  // with `seed` now, and a later reseed uses seed + the reseed counter instead of the clock.
  void SetFixedSeed(int seed);
  // Back to the default: seed from the clock at the next draw.
  void UseClockSeed();
  bool IsFixedSeed() const { return mFixedSeed.has_value(); }

  // The clock seed: day of the year (1 to 366) x 86400 + hour x 3600 + minute x 60 + second +
  // seedOpt.
  static int CalcClockSeed(const std::tm& localTime, int seedOpt);

 private:
  RandomManager() = default;

  static void SeedGenerator(int seed);
  static float NextFloat(float min, float max);  // no seed check

  static std::unique_ptr<RandomManager> mInstance;

  bool mSeedResetFlg = true;
  int mSeedOpt = 0;
  std::optional<int> mFixedSeed;
};

}  // namespace qf

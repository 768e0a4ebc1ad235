#pragma once
// The uniform random generator. Seeded from the clock unless the app was started with --seed,
// in which case SeedFromClock() uses that seed instead, so scripted runs repeat exactly.
#include <cstdint>

namespace qf {

class Random {
 public:
  static void Seed(uint64_t seed);
  static void SeedFromClock();
  static bool IsSeeded();
  static float Value();                      // [0, 1)
  static float Range(float min, float max);  // [min, max)
  static int Range(int min, int maxExclusive);
  // A fixed seed from the command line (what SeedFromClock then uses).
  static void SetFixedSeed(uint64_t seed);
  static void ClearFixedSeed();
};

}  // namespace qf

/*
 * Every draw comes from one process-wide 64-bit Mersenne Twister. If nothing has seeded it yet,
 * the first draw does so through SeedFromClock(), where a fixed seed takes precedence over the
 * clock. An explicit Seed() ignores the fixed seed.
 */
#include "platform/core/Random.h"

#include <chrono>
#include <optional>
#include <random>

namespace qf {

namespace {
std::mt19937_64& Gen() {
  static std::mt19937_64 gen(0);
  return gen;
}
bool gSeeded = false;
std::optional<uint64_t> gFixed;
}  // namespace

void Random::Seed(uint64_t seed) {
  Gen().seed(seed);
  gSeeded = true;
}

void Random::SeedFromClock() {
  if (gFixed) {
    Seed(*gFixed);
    return;
  }
  Seed(uint64_t(std::chrono::system_clock::now().time_since_epoch().count()));
}

bool Random::IsSeeded() { return gSeeded; }

float Random::Value() {
  if (!gSeeded) SeedFromClock();
  // 24 random bits: every float in [0, 1) on a uniform grid, never 1.
  return float(Gen()() >> 40) / float(1 << 24);
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

int Random::Range(int min, int maxExclusive) {
  // An empty range returns min without drawing, so the numbers that follow do not shift.
  if (maxExclusive <= min) return min;
  if (!gSeeded) SeedFromClock();
  std::uniform_int_distribution<int> d(min, maxExclusive - 1);
  return d(Gen());
}

// Does not reseed by itself: a running sequence continues until the next SeedFromClock().
void Random::SetFixedSeed(uint64_t seed) { gFixed = seed; }
void Random::ClearFixedSeed() { gFixed.reset(); }

}  // namespace qf

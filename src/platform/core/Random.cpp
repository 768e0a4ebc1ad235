#include "platform/core/Random.h"

#include <chrono>
#include <optional>
#include <random>

namespace qf {

namespace {
// The Mersenne Twister is the same number for number in every standard library; the integer
// ranges drawn from it are our own (below), so a seeded tower is the same on every build.
std::mt19937_64& Gen() {
  static std::mt19937_64 gen(0);
  return gen;
}
bool gSeeded = false;
std::optional<uint64_t> gFixed;

// The full 128-bit product of two 64-bit numbers, from 32-bit halves (no 128-bit type needed).
void Multiply64(uint64_t a, uint64_t b, uint64_t& high, uint64_t& low) {
  const uint64_t aLo = a & 0xffffffffu, aHi = a >> 32;
  const uint64_t bLo = b & 0xffffffffu, bHi = b >> 32;
  const uint64_t ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
  const uint64_t mid = (ll >> 32) + (lh & 0xffffffffu) + (hl & 0xffffffffu);
  low = (mid << 32) | (ll & 0xffffffffu);
  high = hh + (lh >> 32) + (hl >> 32) + (mid >> 32);
}

// A uniform number in [0, span) for 1 <= span: the generator's 64 bits times span, keeping the
// high word, with the few low words that would favour some results drawn again (Lemire's
// nearly divisionless method). The desktop build's standard library drew its ranges exactly so,
// so a seed still builds the tower it always built; the browser's library draws differently.
uint64_t Below(uint64_t span) {
  uint64_t high, low;
  Multiply64(Gen()(), span, high, low);
  if (low < span) {
    const uint64_t threshold = (0 - span) % span;
    while (low < threshold) Multiply64(Gen()(), span, high, low);
  }
  return high;
}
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
  if (maxExclusive <= min) return min;
  if (!gSeeded) SeedFromClock();
  // The width in 64 bits (up to 2^32 - 1, never zero); a one-wide range still takes a draw.
  const uint64_t span = uint64_t(int64_t(maxExclusive) - int64_t(min));
  return int(int64_t(min) + int64_t(Below(span)));
}

// Does not reseed by itself: a running sequence continues until the next SeedFromClock().
void Random::SetFixedSeed(uint64_t seed) { gFixed = seed; }
void Random::ClearFixedSeed() { gFixed.reset(); }

}  // namespace qf

#pragma once
// The random stream of one run: every draw that decides a run (the floors' lottery, the
// monsters' starting turns, a slime's hit points) comes from it, and nothing else does. It is a
// plain value seeded from the run's set-up, so a run re-played anywhere (another thread, the
// server, the browser) draws the same numbers: the generator is PCG32 (a 64-bit linear
// congruential state, 32-bit permuted output), the integer ranges are Lemire's multiply-and-shift
// with rejection, and a float is 24 drawn bits on a uniform grid. No float arithmetic decides a
// draw.
#include <cstdint>

namespace qf {

class RunRandom {
 public:
  RunRandom() : RunRandom(0) {}
  explicit RunRandom(uint64_t seed) {
    mState = 0;
    Next();
    mState += seed;
    Next();
  }

  // 32 uniform bits.
  uint32_t Next() {
    const uint64_t old = mState;
    mState = old * MULTIPLIER + INCREMENT;
    const auto xorShifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<uint32_t>(old >> 59u);
    return (xorShifted >> rot) | (xorShifted << ((32u - rot) & 31u));
  }

  // A uniform value in [0, 1): 24 bits, every float of the grid equally likely, never 1.
  float Value() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }

  // min <= value < max; an empty or one-wide range is min and takes no draw.
  int Range(int min, int maxExclusive) {
    if (static_cast<int64_t>(maxExclusive) - min <= 1) return min;
    const auto span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - min);
    return static_cast<int>(static_cast<int64_t>(min) + Below(span));
  }

  uint64_t State() const { return mState; }
  bool operator==(const RunRandom&) const = default;

 private:
  static constexpr uint64_t MULTIPLIER = 6364136223846793005ull;
  static constexpr uint64_t INCREMENT = 1442695040888963407ull;

  // A uniform number in [0, span) for 2 <= span: the high word of 32 drawn bits times span, the
  // few low words that would favour some results drawn again.
  uint32_t Below(uint32_t span) {
    uint64_t m = static_cast<uint64_t>(Next()) * span;
    auto low = static_cast<uint32_t>(m);
    if (low < span) {
      const uint32_t threshold = (0u - span) % span;
      while (low < threshold) {
        m = static_cast<uint64_t>(Next()) * span;
        low = static_cast<uint32_t>(m);
      }
    }
    return static_cast<uint32_t>(m >> 32);
  }

  uint64_t mState;
};

}  // namespace qf

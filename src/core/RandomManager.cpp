#include "core/RandomManager.h"

#include <climits>
#include <cmath>

#include "platform/core/Random.h"

namespace qf {

std::unique_ptr<RandomManager> RandomManager::mInstance;

RandomManager& RandomManager::Instance() {
  if (!mInstance) mInstance.reset(new RandomManager());
  return *mInstance;
}

float RandomManager::GetRand() {
  CheckSeed();
  return Random::Value();
}

int RandomManager::GetIntRand(int min, int max) {
  CheckSeed();
  return Random::Range(min, max);
}

long RandomManager::GetLongRand(long min, long max) {
  CheckSeed();
  const float value = NextFloat(static_cast<float>(min), static_cast<float>(max));
  // Far ends of the long range do not survive the float trip; keep the cast defined. The edge
  // is 2^63 where long has 64 bits and 2^31 where it has 32 (the browser's build).
  constexpr float LONG_EDGE = -static_cast<float>(LONG_MIN);
  if (!(value < LONG_EDGE)) return LONG_MAX;
  if (value < -LONG_EDGE) return LONG_MIN;
  return static_cast<long>(value);
}

float RandomManager::GetFloatRand(float min, float max) {
  CheckSeed();
  return NextFloat(min, max);
}

float RandomManager::GetRandBySeed(int seed) {
  SeedGenerator(seed);
  mSeedResetFlg = true;
  return Random::Value();
}

int RandomManager::GetIntRandBySeed(int min, int max, int seed) {
  SeedGenerator(seed);
  mSeedResetFlg = true;
  return Random::Range(min, max);
}

float RandomManager::GetFloatRandBySeed(float min, float max, int seed) {
  SeedGenerator(seed);
  mSeedResetFlg = true;
  return NextFloat(min, max);
}

void RandomManager::CheckSeed() {
  if (!mSeedResetFlg) return;
  // The counter runs 1, 2, ... 9999, 0, 1, ... so two reseeds within a second still differ.
  mSeedOpt = (mSeedOpt + 1 >= 10000) ? 0 : mSeedOpt + 1;
  if (mFixedSeed) {
    // After SetFixedSeed(7) and one seeded draw, the next ordinary draw seeds with 8. Unsigned
    // addition wraps instead of overflowing.
    SeedGenerator(
        static_cast<int>(static_cast<uint32_t>(*mFixedSeed) + static_cast<uint32_t>(mSeedOpt)));
  } else {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    SeedGenerator(CalcClockSeed(local, mSeedOpt));
  }
  mSeedResetFlg = false;
}

void RandomManager::SetFixedSeed(int seed) {
  mFixedSeed = seed;
  mSeedOpt = 0;
  SeedGenerator(seed);
  // The flag stays down, so the first ordinary draw continues from the given seed itself rather
  // than from seed + 1.
  mSeedResetFlg = false;
}

void RandomManager::UseClockSeed() {
  mFixedSeed.reset();
  mSeedResetFlg = true;
}

int RandomManager::CalcClockSeed(const std::tm& localTime, int seedOpt) {
  // 1 January, 00:00:10 with seedOpt 1 gives 86400 + 10 + 1 = 86411.
  return (localTime.tm_yday + 1) * 86400 + localTime.tm_hour * 3600 + localTime.tm_min * 60 +
         localTime.tm_sec + seedOpt;
}

void RandomManager::SeedGenerator(int seed) { Random::Seed(static_cast<uint32_t>(seed)); }

float RandomManager::NextFloat(float min, float max) {
  if (!(min < max) && !(max < min)) return min;  // empty range (or not a number)
  const float value = Random::Range(min, max);
  // Rounding may land on max itself; the range stays half-open, also when given backwards.
  if (min < max) return value < max ? value : std::nextafter(max, min);
  // Drawn from 5 down to 2, a value of exactly 2 becomes the next float above 2.
  return value > max ? value : std::nextafter(max, min);
}

}  // namespace qf

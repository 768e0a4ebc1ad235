/*
 * Refills a bucket from the time since its last use, capped at the burst, and takes one token per
 * allowed request; a refused one takes nothing.
 */
#include "RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace qf::server {

bool RateLimiter::Allow(const std::string& key, int64_t now, int& retryAfterSeconds) {
  std::lock_guard lock(mMutex);
  if (now >= mNextPrune) {
    // a bucket that has filled up again says nothing a new one would not
    for (auto it = mBuckets.begin(); it != mBuckets.end();)
      it = (it->second.tokens + (now - it->second.last) / 1000.0 * mRate >= mBurst)
               ? mBuckets.erase(it)
               : std::next(it);
    mNextPrune = now + 60'000;
  }
  auto [it, fresh] = mBuckets.try_emplace(key, Bucket{mBurst, now});
  Bucket& b = it->second;
  if (!fresh) {
    b.tokens = std::min(mBurst, b.tokens + std::max<int64_t>(0, now - b.last) / 1000.0 * mRate);
    b.last = now;
  }
  if (b.tokens >= 1.0) {
    b.tokens -= 1.0;
    return true;
  }
  // With 0.25 tokens at 0.5 per second, 0.75 / 0.5 = 1.5 rounds up to 2 seconds.
  retryAfterSeconds =
      std::max(1, static_cast<int>(std::ceil((1.0 - b.tokens) / std::max(mRate, 1e-9))));
  return false;
}

}  // namespace qf::server

#pragma once
// A token bucket per application and address: a steady rate with a burst on top.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace qf::server {

class RateLimiter {
 public:
  RateLimiter(double perSecond, double burst) : mRate(perSecond), mBurst(burst) {}
  // True when the request may go on; otherwise retryAfterSeconds says when a token is back.
  bool Allow(const std::string& key, int64_t nowMillis, int& retryAfterSeconds);

 private:
  struct Bucket {
    double tokens;
    int64_t last;
  };
  double mRate, mBurst;
  std::mutex mMutex;
  std::unordered_map<std::string, Bucket> mBuckets;
  int64_t mNextPrune = 0;
};

}  // namespace qf::server

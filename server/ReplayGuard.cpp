#include "ReplayGuard.h"

#include <functional>

namespace qf::server {

void ReplayGuard::Prune(int64_t now) {
  for (auto it = mSeen.begin(); it != mSeen.end();)
    it = it->second < now ? mSeen.erase(it) : std::next(it);
  mNextPrune = now + 10'000;
}

ReplayGuard::Verdict ReplayGuard::Check(const std::string& signature, int64_t timestamp, int64_t now) {
  std::lock_guard lock(mMutex);
  if (now >= mNextPrune || mSeen.size() >= mCapacity) Prune(now);
  const uint64_t key = std::hash<std::string>{}(signature);
  auto it = mSeen.find(key);
  if (it != mSeen.end() && it->second >= now) return Verdict::Replayed;
  if (mSeen.size() >= mCapacity) return Verdict::Full;
  // accepted while |now - timestamp| <= window, so it must be remembered until timestamp + window
  mSeen[key] = timestamp + mWindow;
  return Verdict::Fresh;
}

size_t ReplayGuard::Size() {
  std::lock_guard lock(mMutex);
  return mSeen.size();
}

}  // namespace qf::server

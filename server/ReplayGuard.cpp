/*
 * Drops expired entries before each check, then refuses a signature still held; at capacity it
 * answers Full and stores nothing rather than forget a live entry.
 */
#include "ReplayGuard.h"

#include <functional>

namespace qf::server {

void ReplayGuard::Prune(int64_t now) {
  // Strictly earlier: timestamp 1000 with window 300 is still held at 1300, where Check counts it
  // as replayed, and goes at 1301.
  while (!mDue.empty() && mDue.top().first < now) {
    auto it = mSeen.find(mDue.top().second);
    if (it != mSeen.end() && it->second == mDue.top().first) mSeen.erase(it);
    mDue.pop();
  }
}

ReplayGuard::Verdict ReplayGuard::Check(const std::string& signature, int64_t timestamp,
                                        int64_t now) {
  std::lock_guard lock(mMutex);
  Prune(now);
  const uint64_t key = std::hash<std::string>{}(signature);
  auto it = mSeen.find(key);
  if (it != mSeen.end() && it->second >= now) return Verdict::Replayed;
  if (mSeen.size() >= mCapacity) return Verdict::Full;
  // accepted while |now - timestamp| <= window, so it must be remembered until timestamp + window
  const int64_t until = timestamp + mWindow;
  mSeen[key] = until;
  mDue.emplace(until, key);
  return Verdict::Fresh;
}

size_t ReplayGuard::Size() {
  std::lock_guard lock(mMutex);
  return mSeen.size();
}

}  // namespace qf::server

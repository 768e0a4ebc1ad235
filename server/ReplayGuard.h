#pragma once
// Remembers every accepted signature until its timestamp leaves the window, so that a request
// copied off the wire is refused when sent again.
#include <cstdint>
#include <mutex>
#include <queue>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qf::server {

class ReplayGuard {
 public:
  explicit ReplayGuard(int64_t windowMillis, size_t capacity = 8'000'000)
      : mWindow(windowMillis), mCapacity(capacity) {}
  enum class Verdict { Fresh, Replayed, Full };
  // timestamp: the request's own; now: the server's clock.
  Verdict Check(const std::string& signature, int64_t timestamp, int64_t now);
  size_t Size();

 private:
  void Prune(int64_t now);
  int64_t mWindow;
  size_t mCapacity;
  std::mutex mMutex;
  // a 64-bit digest of the signature -> when it can be forgotten; signatures are HMACs nobody
  // can aim without the key, so a digest collision is as unlikely as a forged signature
  std::unordered_map<uint64_t, int64_t> mSeen;
  // (when it can be forgotten, digest), soonest first: forgetting costs only what is forgotten,
  // never a walk over millions of signatures while every request waits
  using Due = std::pair<int64_t, uint64_t>;
  std::priority_queue<Due, std::vector<Due>, std::greater<>> mDue;
};

}  // namespace qf::server

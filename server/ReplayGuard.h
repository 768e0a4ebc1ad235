#pragma once
// Remembers the signatures of accepted requests until their timestamp leaves the window, so that
// a request copied off the wire is refused when sent again, in memory that stays bounded at any
// request rate.
//
// Signatures are filed by the minute of their own timestamp: a copy carries the same timestamp,
// so a request is checked against one minute only, and a minute is dropped whole once every
// timestamp in it is out of the window. A minute is a chain of Bloom filters (40 bits and 28
// probes an entry, each filter at most 4.5e-9 false "seen"), grown as the minute fills. With the
// default 256 MiB a minute holds at most 58 filters, so a fresh request is taken for a replay
// with a chance below 3 in 10 million. When the memory is used up, requests are still served but
// no longer remembered (`Unremembered`), and `Saturated` says so until a minute has passed:
// a flood slows nobody's requests into refusals.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qf::server {

class ReplayGuard {
 public:
  struct Limits {
    size_t memoryBytes = size_t{256} << 20;
    int64_t bucketMillis = 60'000;
    size_t firstFilterEntries = size_t{1} << 14;  // each next filter of a minute twice as large
    size_t largestFilterEntries = size_t{1} << 20;
  };
  static constexpr int BITS_PER_ENTRY = 40;
  static constexpr int PROBES = 28;

  explicit ReplayGuard(int64_t windowMillis) : ReplayGuard(windowMillis, Limits{}) {}
  ReplayGuard(int64_t windowMillis, Limits limits);

  enum class Verdict { Fresh, Replayed, Unremembered };
  // timestamp: the request's own; now: the server's clock.
  Verdict Check(const std::string& signature, int64_t timestamp, int64_t now);
  size_t MemoryBytes();
  // True while a request of the last minute could not be remembered.
  bool Saturated(int64_t now);

 private:
  struct Filter {
    std::vector<uint64_t> words;
    size_t entries = 0, capacity = 0;
    uint64_t bits = 0;
  };
  struct Minute {
    std::vector<std::unique_ptr<Filter>> filters;
  };
  void Prune(int64_t now);
  std::array<uint64_t, 3> Hash(const std::string& signature) const;

  int64_t mWindow;
  Limits mLimits;
  std::array<uint64_t, 6> mKey{};  // keys of the hash: nobody outside can aim at our bits
  std::mutex mMutex;
  std::map<int64_t, Minute> mMinutes;  // by timestamp ÷ bucket width
  size_t mBytes = 0;
  int64_t mSaturatedUntil = -1;
};

}  // namespace qf::server

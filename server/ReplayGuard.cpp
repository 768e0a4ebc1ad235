#include "ReplayGuard.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace qf::server {

namespace {

constexpr uint64_t Rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

// SipHash-2-4: a keyed hash, so the bits a signature sets cannot be worked out from outside.
uint64_t SipHash(uint64_t k0, uint64_t k1, const std::string& in) {
  uint64_t v0 = 0x736f6d6570736575ULL ^ k0, v1 = 0x646f72616e646f6dULL ^ k1;
  uint64_t v2 = 0x6c7967656e657261ULL ^ k0, v3 = 0x7465646279746573ULL ^ k1;
  auto round = [&] {
    v0 += v1;
    v1 = Rotl(v1, 13) ^ v0;
    v0 = Rotl(v0, 32);
    v2 += v3;
    v3 = Rotl(v3, 16) ^ v2;
    v0 += v3;
    v3 = Rotl(v3, 21) ^ v0;
    v2 += v1;
    v1 = Rotl(v1, 17) ^ v2;
    v2 = Rotl(v2, 32);
  };
  const size_t n = in.size();
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t m;
    std::memcpy(&m, p + i, 8);
    v3 ^= m;
    round();
    round();
    v0 ^= m;
  }
  uint64_t last = static_cast<uint64_t>(n) << 56;
  for (size_t j = 0; i + j < n; ++j) last |= static_cast<uint64_t>(p[i + j]) << (8 * j);
  v3 ^= last;
  round();
  round();
  v0 ^= last;
  v2 ^= 0xff;
  for (int r = 0; r < 4; ++r) round();
  return v0 ^ v1 ^ v2 ^ v3;
}

// The bits of one signature in a filter of `bits` bits, by enhanced triple hashing: every probe
// lands on a bit of its own whatever the hashes are, and two signatures share all their bits only
// when three hashes agree (with two, a small filter would let about n / bits² of all signatures
// through as "seen", far above the filter's own rate).
class Probes {
 public:
  Probes(const std::array<uint64_t, 3>& h, uint64_t bits)
      : mX(h[0] % bits), mY(h[1] % bits), mZ(h[2] % bits), mBits(bits) {}
  uint64_t Next() {
    const uint64_t bit = mX;
    mX = Add(mX, mY);
    mY = Add(mY, mZ);
    mZ = Add(mZ, ++mI % mBits);
    return bit;
  }

 private:
  uint64_t Add(uint64_t a, uint64_t b) const {
    const uint64_t s = a + b;
    return s >= mBits ? s - mBits : s;
  }
  uint64_t mX, mY, mZ, mBits, mI = 0;
};

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

ReplayGuard::ReplayGuard(int64_t windowMillis, Limits limits)
    : mWindow(windowMillis), mLimits(limits) {
  std::random_device rd;
  for (auto& k : mKey) k = (static_cast<uint64_t>(rd()) << 32) ^ rd();
}

std::array<uint64_t, 3> ReplayGuard::Hash(const std::string& signature) const {
  return {SipHash(mKey[0], mKey[1], signature), SipHash(mKey[2], mKey[3], signature),
          SipHash(mKey[4], mKey[5], signature)};
}

void ReplayGuard::Prune(int64_t now) {
  // a minute goes once its last timestamp + window has passed
  while (!mMinutes.empty()) {
    auto it = mMinutes.begin();
    const int64_t lastTimestamp = (it->first + 1) * mLimits.bucketMillis - 1;
    if (lastTimestamp + mWindow >= now) break;
    for (const auto& f : it->second.filters) mBytes -= f->words.size() * sizeof(uint64_t);
    mMinutes.erase(it);
  }
}

ReplayGuard::Verdict ReplayGuard::Check(const std::string& signature, int64_t timestamp,
                                        int64_t now) {
  const auto h = Hash(signature);
  std::lock_guard lock(mMutex);
  Prune(now);
  Minute& minute = mMinutes[FloorDiv(timestamp, mLimits.bucketMillis)];
  for (const auto& f : minute.filters) {
    bool all = true;
    Probes probes(h, f->bits);
    for (int i = 0; i < PROBES && all; ++i) {
      const uint64_t bit = probes.Next();
      all = (f->words[bit >> 6] >> (bit & 63)) & 1;
    }
    if (all) return Verdict::Replayed;
  }
  if (minute.filters.empty() || minute.filters.back()->entries >= minute.filters.back()->capacity) {
    const size_t capacity = minute.filters.empty() ? mLimits.firstFilterEntries
                                                   : std::min(mLimits.largestFilterEntries,
                                                              minute.filters.back()->capacity * 2);
    const uint64_t bits = static_cast<uint64_t>(capacity) * BITS_PER_ENTRY;
    const size_t bytes = static_cast<size_t>((bits + 63) / 64) * sizeof(uint64_t);
    if (mBytes + bytes > mLimits.memoryBytes) {
      mSaturatedUntil = now + mLimits.bucketMillis;
      return Verdict::Unremembered;
    }
    auto f = std::make_unique<Filter>();
    f->words.assign((bits + 63) / 64, 0);
    f->capacity = capacity;
    f->bits = bits;
    mBytes += bytes;
    minute.filters.push_back(std::move(f));
  }
  Filter& f = *minute.filters.back();
  Probes probes(h, f.bits);
  for (int i = 0; i < PROBES; ++i) {
    const uint64_t bit = probes.Next();
    f.words[bit >> 6] |= uint64_t{1} << (bit & 63);
  }
  ++f.entries;
  return Verdict::Fresh;
}

size_t ReplayGuard::MemoryBytes() {
  std::lock_guard lock(mMutex);
  return mBytes;
}

bool ReplayGuard::Saturated(int64_t now) {
  std::lock_guard lock(mMutex);
  return now < mSaturatedUntil;
}

}  // namespace qf::server

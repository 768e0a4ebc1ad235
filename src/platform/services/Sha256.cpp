/*
 * Computes SHA-256 over data given in pieces of whatever size. Update hands full 64-byte blocks to
 * Block, which mixes them into mState, and keeps the remainder in mBuffer for the next call.
 * Finish sends the padding through Update too, writes out mState and resets the object; Of and
 * HexOf do all this for a single piece.
 */
#include "platform/services/Sha256.h"

#include <algorithm>
#include <cstring>

namespace qf {

namespace {

constexpr uint32_t K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// n must be 1 to 31: with 0 the left shift would be by 32, which is undefined.
constexpr uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

}  // namespace

Sha256::Sha256() { Reset(); }

void Sha256::Reset() {
  mState = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
            0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  mBuffered = 0;
  mLength = 0;
}

void Sha256::Block(const uint8_t* p) {
  uint32_t w[64];
  // Reads big-endian words. The casts come before the shifts because a plain byte would be
  // promoted to a signed int.
  for (int i = 0; i < 16; ++i)
    w[i] = uint32_t(p[4 * i]) << 24 | uint32_t(p[4 * i + 1]) << 16 | uint32_t(p[4 * i + 2]) << 8 |
           uint32_t(p[4 * i + 3]);
  for (int i = 16; i < 64; ++i) {
    const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = mState[0], b = mState[1], c = mState[2], d = mState[3];
  uint32_t e = mState[4], f = mState[5], g = mState[6], h = mState[7];
  for (int i = 0; i < 64; ++i) {
    const uint32_t t1 =
        h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i];
    const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  mState[0] += a;
  mState[1] += b;
  mState[2] += c;
  mState[3] += d;
  mState[4] += e;
  mState[5] += f;
  mState[6] += g;
  mState[7] += h;
}

// Between calls mBuffered stays below 64. With 10 bytes waiting and 150 given, 54 complete the
// waiting block, 64 are hashed straight from the input and 32 are kept.
void Sha256::Update(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  mLength += size;
  if (mBuffered > 0) {
    const size_t take = std::min(size, BLOCK_SIZE - mBuffered);
    std::memcpy(mBuffer.data() + mBuffered, p, take);
    mBuffered += take;
    p += take;
    size -= take;
    if (mBuffered < BLOCK_SIZE) return;
    Block(mBuffer.data());
    mBuffered = 0;
  }
  for (; size >= BLOCK_SIZE; p += BLOCK_SIZE, size -= BLOCK_SIZE) Block(p);
  if (size > 0) {
    std::memcpy(mBuffer.data(), p, size);
    mBuffered = size;
  }
}

Sha256::Digest Sha256::Finish() {
  // Taken before the padding goes in, since Update adds that to mLength as well.
  const uint64_t bits = mLength * 8;
  // a one bit, zeros up to 56 bytes into a block, then the length in bits, big-endian
  uint8_t tail[BLOCK_SIZE + 8] = {0x80};
  // The total always ends on a block boundary: 3 waiting bytes get 53 + 8, making 64, while 60 get
  // 60 + 8, making 128, because the length no longer fits in the first block. The largest pad is
  // 64, at 56 waiting bytes, which just fits tail.
  const size_t pad = mBuffered < 56 ? 56 - mBuffered : 120 - mBuffered;
  for (int i = 0; i < 8; ++i) tail[pad + i] = uint8_t(bits >> (56 - 8 * i));
  Update(tail, pad + 8);
  Digest out;
  // Shifts give big-endian output whatever the machine's byte order.
  for (size_t i = 0; i < 8; ++i) {
    out[4 * i] = uint8_t(mState[i] >> 24);
    out[4 * i + 1] = uint8_t(mState[i] >> 16);
    out[4 * i + 2] = uint8_t(mState[i] >> 8);
    out[4 * i + 3] = uint8_t(mState[i]);
  }
  Reset();
  return out;
}

Sha256::Digest Sha256::Of(std::string_view data) {
  Sha256 h;
  h.Update(data);
  return h.Finish();
}

std::string Sha256::Hex(const uint8_t* data, size_t size) {
  static const char* hex = "0123456789abcdef";
  std::string out(2 * size, '0');
  for (size_t i = 0; i < size; ++i) {
    out[2 * i] = hex[data[i] >> 4];
    out[2 * i + 1] = hex[data[i] & 15];
  }
  return out;
}

std::string Sha256::HexOf(std::string_view data) {
  const Digest d = Of(data);
  return Hex(d.data(), d.size());
}

}  // namespace qf

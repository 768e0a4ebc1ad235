/*
 * Signs a message with two nested hashes, the inner over the key block xored with 0x36 and the
 * message, the outer over the block xored with 0x5c and the inner digest, and compares byte
 * strings without stopping early.
 */
#include "platform/services/Hmac.h"

namespace qf {

Sha256::Digest Hmac::Sha256Of(std::string_view key, std::string_view message) {
  // a key longer than a block is first hashed; a shorter one is padded with zeros
  uint8_t block[Sha256::BLOCK_SIZE] = {};
  if (key.size() > Sha256::BLOCK_SIZE) {
    const Sha256::Digest d = Sha256::Of(key);
    for (size_t i = 0; i < d.size(); ++i) block[i] = d[i];
  } else {
    for (size_t i = 0; i < key.size(); ++i) block[i] = static_cast<uint8_t>(key[i]);
  }
  uint8_t pad[Sha256::BLOCK_SIZE];
  for (size_t i = 0; i < Sha256::BLOCK_SIZE; ++i) pad[i] = block[i] ^ 0x36;
  Sha256 inner;
  inner.Update(pad, sizeof pad);
  inner.Update(message);
  const Sha256::Digest innerDigest = inner.Finish();
  for (size_t i = 0; i < Sha256::BLOCK_SIZE; ++i) pad[i] = block[i] ^ 0x5c;
  Sha256 outer;
  outer.Update(pad, sizeof pad);
  outer.Update(innerDigest.data(), innerDigest.size());
  return outer.Finish();
}

bool Hmac::EqualInConstantTime(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Gathers the differing bits of all positions instead of returning at the first one; volatile
  // keeps the compiler from cutting the loop short. Strings of unequal length have already
  // returned.
  volatile unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i)
    diff = diff | static_cast<unsigned char>(static_cast<unsigned char>(a[i]) ^
                                             static_cast<unsigned char>(b[i]));
  return diff == 0;
}

}  // namespace qf

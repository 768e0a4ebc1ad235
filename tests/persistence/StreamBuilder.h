/*
 * Each method appends to the public byte vector and returns the builder, so a chain of calls reads
 * in stream order. Nothing is checked, so ids, counts and a left-out End can be as wrong as a test
 * needs.
 */
#pragma once

// Builds binary object streams byte by byte, for streams our writer never makes.

#include <cstdint>
#include <string>
#include <vector>

namespace qf::test {

class StreamBuilder {
 public:
  StreamBuilder& U8(uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  StreamBuilder& I32(int32_t v) {
    for (int k = 0; k < 4; ++k)
      bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
    return *this;
  }
  StreamBuilder& Str(const std::string& s) {
    size_t n = s.size();
    // Seven bits a byte, lowest first, with the high bit set while more follow: 300 becomes 0xAC
    // 0x02. Length 0 still writes one byte.
    do {
      uint8_t b = n & 0x7F;
      n >>= 7;
      if (n) b |= 0x80;
      bytes.push_back(b);
    } while (n);
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  StreamBuilder& Header(int32_t rootId = 1) { return U8(0).I32(rootId).I32(-1).I32(1).I32(0); }
  StreamBuilder& Library(int32_t id, const std::string& name) { return U8(12).I32(id).Str(name); }
  StreamBuilder& String(int32_t id, const std::string& s) { return U8(6).I32(id).Str(s); }
  StreamBuilder& Ref(int32_t id) { return U8(9).I32(id); }
  StreamBuilder& Null() { return U8(10); }
  StreamBuilder& End() { return U8(11); }

  std::vector<uint8_t> bytes;
};

}  // namespace qf::test

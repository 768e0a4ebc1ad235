#pragma once
// SHA-256 in plain C++, the same on every build of the game (desktop and browser): what the
// ranking's request signatures are made of.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qf {

class Sha256 {
 public:
  static constexpr size_t DIGEST_SIZE = 32;
  static constexpr size_t BLOCK_SIZE = 64;
  using Digest = std::array<uint8_t, DIGEST_SIZE>;

  Sha256();
  void Update(const void* data, size_t size);
  void Update(std::string_view data) { Update(data.data(), data.size()); }
  // The digest of everything given so far; the object then starts afresh.
  Digest Finish();

  static Digest Of(std::string_view data);
  static std::string HexOf(std::string_view data);  // lower-case hex
  static std::string Hex(const uint8_t* data, size_t size);

 private:
  void Reset();
  void Block(const uint8_t* block);

  std::array<uint32_t, 8> mState{};
  std::array<uint8_t, BLOCK_SIZE> mBuffer{};
  size_t mBuffered = 0;
  uint64_t mLength = 0;  // bytes given so far
};

}  // namespace qf

/*
 * Turns bytes into Base64 text: both public methods run one encoder and differ in the last two
 * characters of the alphabet and in whether '=' fills up the final group.
 */
#include "platform/services/Base64.h"

namespace qf {

namespace {

std::string EncodeWith(const uint8_t* data, size_t size, const char* alphabet, bool pad) {
  std::string out;
  out.reserve(4 * ((size + 2) / 3));
  size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    const uint32_t v = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2];
    out += alphabet[v >> 18];
    out += alphabet[(v >> 12) & 63];
    out += alphabet[(v >> 6) & 63];
    out += alphabet[v & 63];
  }
  // One or two bytes are left over. Their missing low bits count as zero, so one byte gives two
  // characters and two give three: 0x4D becomes "TQ", or "TQ==" with padding.
  if (i < size) {
    const bool two = i + 1 < size;
    const uint32_t v = uint32_t(data[i]) << 16 | (two ? uint32_t(data[i + 1]) << 8 : 0);
    out += alphabet[v >> 18];
    out += alphabet[(v >> 12) & 63];
    if (two) out += alphabet[(v >> 6) & 63];
    if (pad) out.append(two ? 1 : 2, '=');
  }
  return out;
}

}  // namespace

std::string Base64::Encode(const uint8_t* data, size_t size) {
  return EncodeWith(data, size, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/",
                    true);
}

std::string Base64::EncodeUrl(const uint8_t* data, size_t size) {
  return EncodeWith(data, size, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_",
                    false);
}

}  // namespace qf

#pragma once
// Base64 (RFC 4648): the standard alphabet with '=' padding for signatures, and the URL-safe
// alphabet without padding for keys and secrets.
#include <cstddef>
#include <cstdint>
#include <string>

namespace qf {

class Base64 {
 public:
  static std::string Encode(const uint8_t* data, size_t size);
  static std::string EncodeUrl(const uint8_t* data, size_t size);
};

}  // namespace qf

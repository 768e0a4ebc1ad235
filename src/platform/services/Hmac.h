#pragma once
// HMAC-SHA256 (RFC 2104) over our own SHA-256: the signature of every request to the ranking.
#include <string_view>

#include "platform/services/Sha256.h"

namespace qf {

class Hmac {
 public:
  static Sha256::Digest Sha256Of(std::string_view key, std::string_view message);
  // Compares two byte strings in a time that does not depend on where they differ.
  static bool EqualInConstantTime(std::string_view a, std::string_view b);
};

}  // namespace qf

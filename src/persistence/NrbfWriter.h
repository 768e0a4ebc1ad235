#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "persistence/NrbfValue.h"

namespace qf {

// Writes an object of one class as the platform's binary object serializer does: header,
// library record, one class record with member names and types, the member values, then the
// arrays the members refer to, each repeated string as a reference, and the message end.
// Members may be primitives, strings and arrays of primitives, strings or plain values.
class NrbfWriter {
 public:
  struct Result {
    std::optional<std::vector<uint8_t>> bytes;  // set on success
    std::string error;
  };

  static Result Write(const NrbfObject& root);
};

}  // namespace qf

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "persistence/NrbfValue.h"

namespace qf {

// Reads one binary object stream (header, libraries, classes, strings, arrays, message end) into
// an object graph. Any input is safe: every length and count is checked against the bytes left
// and against the limits below, and a broken stream gives an error text, never a crash.
class NrbfReader {
 public:
  static constexpr size_t MAX_STREAM_SIZE = 4u << 20;   // bytes
  static constexpr size_t MAX_TOTAL_VALUES = 1u << 18;  // members plus array entries
  static constexpr int MAX_DEPTH = 64;                  // nesting of objects and arrays
  static constexpr int32_t MAX_MEMBER_NUM = 4096;       // members of one class
  static constexpr int32_t MAX_RANK = 32;               // dimensions of one array
  // Size of the tree the graph expands to with every reference followed.
  static constexpr uint64_t MAX_EXPANDED_WEIGHT = 1u << 22;

  struct Result {
    std::optional<NrbfValue> root;  // set on success
    std::string error;              // why not, on failure
  };

  static Result Read(std::span<const uint8_t> bytes);
};

}  // namespace qf

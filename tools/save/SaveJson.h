#pragma once

// The save tool's two conversions: a stream's root object to JSON for people to read, and
// such a JSON back to a stream the game loads.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "persistence/NrbfValue.h"

namespace qf {

class SaveJson {
 public:
  using Json = nlohmann::ordered_json;

  // {"class": NAME, "members": {name: value, ...}}; arrays as arrays, null as null. Numbers as
  // numbers, Char and Decimal values as strings.
  static Json ToJson(const NrbfValue& value);

  // The JSON of a SystemSaveData or RankingSaveData back to a stream file. Every member of
  // the class must be present with a value of its type (null where the game allows it, and
  // for entries of a name array); anything else is an error naming the member.
  struct Result {
    std::optional<std::vector<uint8_t>> bytes;
    std::string error;
  };
  static Result Encode(const Json& json);
};

}  // namespace qf

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "persistence/NrbfValue.h"
#include "persistence/RankingSaveData.h"
#include "persistence/SystemSaveData.h"

namespace qf {

// Turns the two stored classes into binary object streams and back. Members are matched by
// name: their order in a file does not matter and members we do not know are skipped. A missing
// number or string, a member of the wrong type, or a root of another class, is an error; a
// missing array is allowed (it is repaired on first use) unless the object also holds a member
// we do not know, which is then that array under a damaged name.
class SaveDataCodec {
 public:
  // Full name of our code module, written as the library of both classes.
  static constexpr const char* LIBRARY_NAME =
      "QuilbyFardon, Version=0.1.0.0, Culture=neutral, PublicKeyToken=null";
  static constexpr const char* SYSTEM_CLASS_NAME = "SystemSaveData";
  static constexpr const char* RANKING_CLASS_NAME = "RankingSaveData";

  static NrbfObject ToObject(const SystemSaveData& data);
  static NrbfObject ToObject(const RankingSaveData& data);
  static bool FromObject(const NrbfValue& root, SystemSaveData& out, std::string& error);
  static bool FromObject(const NrbfValue& root, RankingSaveData& out, std::string& error);

  // Whole files. Encoding cannot fail for these classes.
  static std::vector<uint8_t> Encode(const SystemSaveData& data);
  static std::vector<uint8_t> Encode(const RankingSaveData& data);
  static bool Decode(std::span<const uint8_t> bytes, SystemSaveData& out, std::string& error);
  static bool Decode(std::span<const uint8_t> bytes, RankingSaveData& out, std::string& error);
};

}  // namespace qf

#include "RunUpload.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "run/RunRecord.h"
#include "run/RunReplay.h"

namespace qf::server {

namespace {

int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// A record's header: "QFRR", then its format version (two bytes, little-endian). A record of
// another format is one this server cannot read, rather than bytes that are no record.
bool IsForeignFormat(std::span<const uint8_t> bytes) {
  if (bytes.size() < 6 || std::memcmp(bytes.data(), "QFRR", 4) != 0) return false;
  return (bytes[4] | bytes[5] << 8) != RunRecord::FORMAT_VERSION;
}

}  // namespace

std::optional<std::string> DecodeBase64Strict(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  size_t pad = 0;
  if (!text.empty() && text.back() == '=') ++pad;
  if (text.size() >= 2 && text[text.size() - 2] == '=') ++pad;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    const size_t given = last ? 4 - pad : 4;
    uint32_t group = 0;
    for (size_t k = 0; k < 4; ++k) {
      int v = 0;
      if (k < given) {
        v = Sextet(text[i + k]);
        if (v < 0) return std::nullopt;  // '=' in the middle lands here too
      }
      group = group << 6 | static_cast<uint32_t>(v);
    }
    out += static_cast<char>(group >> 16 & 0xFF);
    if (given >= 3) out += static_cast<char>(group >> 8 & 0xFF);
    if (given == 4) out += static_cast<char>(group & 0xFF);
    // the bits past the last byte must be zero: one text for one record
    if ((given == 2 && (group & 0xFFFF) != 0) || (given == 3 && (group & 0xFF) != 0))
      return std::nullopt;
  }
  return out;
}

size_t JsonDepth(std::string_view text) {
  size_t depth = 0, deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '[' || c == '{') deepest = std::max(deepest, ++depth);
    else if ((c == ']' || c == '}') && depth > 0) --depth;
  }
  return deepest;
}

bool IsRunColumn(const std::string& column) {
  return column == "score" || column == "coin" || column == "time" || column == "info";
}

int64_t RunColumnValue(const std::string& column, const RunSetup& setup,
                       const RunOutcome& outcome) {
  if (column == "score") return outcome.score;
  if (column == "coin") return outcome.coin;
  // the game sends its play time rounded to whole seconds, in float as it keeps it
  if (column == "time") return static_cast<int>(outcome.playTime + 0.5f);
  if (column == "info") {
    // the packed player info: weapon, armour, what ended the run, magma guards, input layout;
    // the run decides all but the layout's two digits
    return 1000000000 + int64_t{static_cast<int>(setup.weaponSkin) % 100} * 10000000 +
           int64_t{static_cast<int>(setup.armorSkin) % 100} * 100000 +
           int64_t{static_cast<int>(outcome.attacker) % 100} * 1000 +
           int64_t{std::min(setup.magmaGuardNum, 9)} * 100;
  }
  return -1;
}

RunVerdict ReplayRun(const ClassDef& cls, const RowValues& row, const std::string& bytes,
                     std::string* why) {
  auto say = [&](RunVerdict v, const std::string& text) {
    if (why) *why = text;
    return v;
  };
  RunRecord record;
  std::string error;
  const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  if (!RunRecord::Decode(data, record, error)) {
    if (IsForeignFormat(data)) return say(RunVerdict::Version, error);
    return say(RunVerdict::Broken, "\"run\" is not a run record: " + error);
  }
  if (record.rulesVersion != RunRecord::RULES_VERSION)
    return say(RunVerdict::Version, "the run was played under rules " +
                                        std::to_string(record.rulesVersion) + ", this server has " +
                                        std::to_string(RunRecord::RULES_VERSION));
  const ReplayResult replay = ReplayRecord(record);
  if (!replay.ok)
    return say(RunVerdict::Mismatch, "the run does not re-play as recorded: " + replay.error);
  if (!cls.runs) return RunVerdict::Matches;
  for (const std::string& name : cls.runs->owns) {
    const ColumnValue* sent = nullptr;
    for (const auto& cv : row)
      if (cv.slot >= 0 && cls.columns[static_cast<size_t>(cv.slot)].name == name) sent = &cv;
    // an update may leave a column out, but not one its run decides: the row would show a
    // result its run does not give
    if (!sent)
      return say(RunVerdict::Mismatch, "the run decides \"" + name + "\": send it with the run");
    const int64_t decided = RunColumnValue(name, record.setup, replay.outcome);
    int64_t value = sent->value.is_number_integer() ? sent->value.get<int64_t>() : -1;
    if (name == "info") value -= value % 100;
    if (value != decided)
      return say(RunVerdict::Mismatch, "the run gives " + name + " " + std::to_string(decided) +
                                           ", not " + sent->value.dump());
  }
  return RunVerdict::Matches;
}

}  // namespace qf::server

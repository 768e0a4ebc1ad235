#include "RunUpload.h"

#include <algorithm>
#include <cstdint>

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

// The game's rules cannot be re-played on the server yet: until they can, no record is one this
// server can verify, and a class that requires verified runs takes none (never an unverified run
// as verified).
RunVerdict ReplayRun(const ClassDef&, const RowValues&, const std::string&) {
  return RunVerdict::Version;
}

}  // namespace qf::server

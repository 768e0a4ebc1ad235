#pragma once
// Which glyph cell draws a character. Every glyph sheet has 160 cells in the order of the
// single-byte Japanese code (JIS X 0201): ASCII from the space on, then the half-width katakana.
#include <string>
#include <string_view>
#include <unordered_map>

namespace qf {

class AsciiMaster {
 public:
  AsciiMaster() = delete;

  // One-character UTF-8 string -> glyph cell; 141 entries.
  static const std::unordered_map<std::string, int> CHAR_MAP;

  // The cell of a one-character string, or -1 when there is no glyph for it.
  static int GetCodeIndex(std::string_view ch);
};

}  // namespace qf

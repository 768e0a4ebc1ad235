#include "core/AsciiMaster.h"

namespace qf {

namespace {

std::string Utf8(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

std::unordered_map<std::string, int> BuildCharMap() {
  std::unordered_map<std::string, int> map;
  auto add = [&map](char32_t cp, int cell) { map.emplace(Utf8(cp), cell); };
  // Space, punctuation, digits, capitals and "[": cells 0 to 59. The backslash has no glyph.
  for (char32_t c = 0x20; c <= 0x5B; ++c) add(c, static_cast<int>(c - 0x20));
  for (char32_t c = 0x5D; c <= 0x5F; ++c) add(c, static_cast<int>(c - 0x20));
  // Only the lower-case letters the game's words need.
  for (char c : std::string_view("adhkmnoprstvy")) add(static_cast<char32_t>(c), c - 0x20);
  for (char32_t c = 0x7B; c <= 0x7E; ++c) add(c, static_cast<int>(c - 0x20));
  // Half-width corner brackets, then the middle dot up to the semi-voiced mark; the half-width
  // full stop and comma have no glyph.
  add(0xFF62, 0xFF62 - 0xFF00);
  add(0xFF63, 0xFF63 - 0xFF00);
  for (char32_t c = 0xFF65; c <= 0xFF9F; ++c) add(c, static_cast<int>(c - 0xFF00));
  return map;
}

}  // namespace

const std::unordered_map<std::string, int> AsciiMaster::CHAR_MAP = BuildCharMap();

int AsciiMaster::GetCodeIndex(std::string_view ch) {
  auto it = CHAR_MAP.find(std::string(ch));
  return it == CHAR_MAP.end() ? -1 : it->second;
}

}  // namespace qf

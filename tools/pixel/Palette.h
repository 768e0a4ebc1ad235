#pragma once
// The game's one palette: up to 32 colours, each named by one character in the pixel sources.
// '.' (and '_' in overlays) always mean "transparent" and are not palette entries.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qf {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
};

class Palette {
 public:
  static constexpr int MAX_COLORS = 32;
  static constexpr char TRANSPARENT = '.';
  static constexpr char ERASE = '_';

  // Lines "C #RRGGBB [name]" or "C #RRGGBBAA [name]"; '#' starts a comment line.
  // Throws AssetError with file and line for anything malformed.
  static Palette Load(const std::string& path);
  static Palette Parse(const std::string& fileName, const std::string& text);

  bool Has(char c) const;
  Rgba Color(char c) const;  // transparent black for '.'
  int Size() const { return static_cast<int>(mOrder.size()); }
  const std::vector<char>& Chars() const { return mOrder; }

  static bool IsUsableChar(char c);

 private:
  std::array<Rgba, 128> mColors{};
  std::array<bool, 128> mHas{};
  std::vector<char> mOrder;
};

}  // namespace qf

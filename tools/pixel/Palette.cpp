/*
 * Reads a palette from text, one colour per line, and answers lookups by character. Load gathers a
 * file's lines and hands them to Parse, which checks a line fully before storing its colour. The
 * tables are indexed by character code; mHas tells which entries are defined and mOrder keeps the
 * order of the lines.
 */
#include "pixel/Palette.h"

#include "common/AssetError.h"
#include "common/TextLines.h"

namespace qf {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The lower bound also shuts out negative values where char is signed, so an accepted character is
// a valid index into the 128-entry tables.
bool Palette::IsUsableChar(char c) {
  return c > ' ' && c < 127 && c != TRANSPARENT && c != ERASE && c != '#';
}

Palette Palette::Load(const std::string& path) {
  Palette p;
  auto lines = TextLines::ReadFile(path);
  std::string text;
  for (auto& l : lines) text += l.text + "\n";
  return Parse(path, text);
}

Palette Palette::Parse(const std::string& fileName, const std::string& text) {
  Palette p;
  for (const auto& line : TextLines::FromString(text)) {
    if (TextLines::IsBlankOrComment(line.text)) continue;
    auto tok = TextLines::Split(line.text);
    if (tok.size() < 2) throw AssetError(fileName, line.number, "expected 'C #RRGGBB [name]'");
    if (tok[0].size() != 1 || !IsUsableChar(tok[0][0]))
      throw AssetError(
          fileName, line.number,
          "'" + tok[0] +
              "' is not a usable colour character (one printable character other than . _ #)");
    char c = tok[0][0];
    const std::string& hex = tok[1];
    if (hex.size() != 7 && hex.size() != 9)
      throw AssetError(fileName, line.number, "colour '" + hex + "' must be #RRGGBB or #RRGGBBAA");
    if (hex[0] != '#')
      throw AssetError(fileName, line.number, "colour '" + hex + "' must start with #");
    uint8_t v[4] = {0, 0, 0, 255};
    // Two digits make one byte: in #1A2B3C, i = 1 puts 1 * 16 + 10 = 26 in v[0]. Without a fourth
    // pair, v[3] keeps its 255, fully opaque.
    for (size_t i = 1; i < hex.size(); i += 2) {
      int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
      if (hi < 0 || lo < 0)
        throw AssetError(fileName, line.number,
                         "colour '" + hex + "' has a character that is not hexadecimal");
      v[(i - 1) / 2] = static_cast<uint8_t>(hi * 16 + lo);
    }
    auto idx = static_cast<unsigned char>(c);
    if (p.mHas[idx])
      throw AssetError(fileName, line.number,
                       std::string("colour character '") + c + "' is defined twice");
    if (p.Size() >= MAX_COLORS)
      throw AssetError(fileName, line.number,
                       "the palette holds at most " + std::to_string(MAX_COLORS) + " colours");
    p.mHas[idx] = true;
    p.mColors[idx] = Rgba{v[0], v[1], v[2], v[3]};
    p.mOrder.push_back(c);
  }
  if (p.Size() == 0) throw AssetError(fileName, 0, "the palette has no colours");
  return p;
}

bool Palette::Has(char c) const {
  auto idx = static_cast<unsigned char>(c);
  return idx < 128 && mHas[idx];
}

Rgba Palette::Color(char c) const {
  auto idx = static_cast<unsigned char>(c);
  // The range test must come first, as codes from 128 up have no entry. An undefined character
  // gives an all-zero Rgba; only Has tells it from a colour defined that way.
  if (idx >= 128 || !mHas[idx]) return Rgba{};
  return mColors[idx];
}

}  // namespace qf

#pragma once
// The three glyph sheets of the bitmap font, cut from the Misaki pixel font at build time, and the
// title logo lettered with it. Cells follow the single-byte Japanese code order: cell = code - 0x20
// for 0x20..0x7F and code - 0x40 for 0xA0..0xDF (160 cells).
//   font_8x9    the half-width glyph in white, centred (labels advance 4 per character)
//   font_9x9    the full-width form of the character, white with a dark outline (advance 12)
//   font_10x12  the half-width glyph doubled, white with a dark right-hand shadow (advance 7)
#include <string>
#include <vector>

#include "pixel/PixelSheet.h"

namespace qf {

class GlyphSheetMaker {
 public:
  static constexpr int CELL_COUNT = 160;

  // The Unicode character drawn in a cell (0 for the blank cells 95 and 96).
  static char32_t HalfWidthChar(int cell);
  static char32_t FullWidthChar(int cell);

  // Throws AssetError when the font cannot be opened. ink and outline are palette characters.
  static std::vector<PixelSheet> Make(const std::string& fontPath, char ink, char outline);
  // "Sprites/Ui/title_logo": the game's name on two lines, top..bottom gradient colours.
  static PixelSheet MakeLogo(const std::string& fontPath, const std::string& gradient, char outline,
                             char shadow);
};

}  // namespace qf

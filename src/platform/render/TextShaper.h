#pragma once
// One line of text in the pixel font, laid out from the glyph atlas: which glyph goes where in the
// line's picture. The picture is `width` × `height` font pixels; glyph i's picture has its top-left
// corner at (x, y) in it and may reach past its edges (drawing clips it).
#include <string_view>
#include <vector>

#include "platform/render/GlyphAtlas.h"

namespace qf {

struct ShapedLine {
  struct Placed {
    const GlyphAtlas::Glyph* glyph = nullptr;
    int x = 0, y = 0;
  };
  std::vector<Placed> glyphs;
  int width = 0, height = 0;
  // Sets every ink pixel of the line into a `width` × `height` grid (1 = ink).
  std::vector<uint8_t> Ink() const;
};

// UTF-8 is read up to its end or a NUL; each byte of a malformed sequence reads as U+FFFD.
// Invisible format characters (soft hyphen, zero-width spaces and joiners, bidi marks, variation
// selectors, the byte-order mark) take no room; a kana and a combining sound mark draw as the
// voiced kana when the font has it; spaces the font lacks take the room the space
// character's kind gives them; characters the font lacks draw its missing-glyph box.
ShapedLine ShapeLine(const GlyphAtlas& atlas, std::string_view utf8);

}  // namespace qf

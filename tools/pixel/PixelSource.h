#pragma once
// Parser of our pixel-art sources (assets/**/*.pix). A source describes one or more sheets:
//
//   # comment
//   sheet Sprites/Unit/monster13x13 13 13 [columns 16] [pivot 0.5 0.5] [preview]
//   count 65                          cells in the sheet (default: highest cell + 1)
//   pic NAME W H                      a named picture, followed by H rows of W characters
//   pic NAME = EXPR                   a named picture built from others
//   cell INDEX [NAME]                 a cell, followed by rows of the sheet's cell size
//   cell INDEX [NAME] = EXPR          a cell built from others
//   cell INDEX [NAME] over EXPR       EXPR, then rows drawn over it ('.' keeps, '_' erases)
//   pic NAME over EXPR                the same for a named picture
//
// Row characters are palette characters, '.' for transparent ('_' also erases in a plain grid).
// EXPR is a base (NAME, #INDEX for a cell of this sheet, "blank" for an empty cell, or
// blank:WxH) followed by operations applied left to right:
//   flipx flipy rot90 rot180 rot270 shift:DX,DY crop:X,Y,W,H place:W,H,X,Y swap:ab,cd
//   outline:C nine:W,H,B +NAME@X,Y (stamp the opaque pixels of another picture)
// Every mistake is reported as an AssetError with the file and line.
#include <string>
#include <vector>

#include "pixel/Palette.h"
#include "pixel/PixelSheet.h"

namespace qf {

class PixelSource {
 public:
  static std::vector<PixelSheet> ParseFile(const std::string& path, const Palette& palette);
  static std::vector<PixelSheet> Parse(const std::string& fileName, const std::string& text,
                                       const Palette& palette);
};

}  // namespace qf

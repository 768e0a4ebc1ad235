#pragma once
// The page's home-screen icon, made from our own sprites: cells of written picture sheets laid
// over each other (the hero's armor, then his weapon), cut to what they cover and scaled up by
// the largest whole factor that fills about three quarters of a square of the given side, nearest
// neighbour, centred on a solid background (so the icon survives a phone's round mask).
#include <string>
#include <vector>

#include "pixel/RgbaImage.h"

namespace qf {

struct IconCell {
  const RgbaImage* sheet = nullptr;
  int cellW = 0, cellH = 0;  // the sheet's cell size
  int index = 0;             // cells numbered row by row from the top-left
};

// Throws AssetError when a cell lies outside its sheet, the cells differ in size, they hold no
// opaque pixel, or the side is smaller than the picture.
RgbaImage MakeAppIcon(const std::vector<IconCell>& cells, int side, Rgba background);

// "#rrggbb" -> an opaque colour; throws AssetError for anything else.
Rgba ParseHexColor(const std::string& text);

}  // namespace qf

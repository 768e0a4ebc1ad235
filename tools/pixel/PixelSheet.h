#pragma once
// One picture sheet as the pixel sources describe it: cell size, layout and the cells drawn.
#include <map>
#include <string>

#include "pixel/PixelImage.h"

namespace qf {

struct PixelSheet {
  std::string path;  // resource path without extension, e.g. "Sprites/Unit/monster13x13"
  int cellWidth = 0;
  int cellHeight = 0;
  int columns = 16;
  int count = 0;  // cells in the sheet; undrawn cells are transparent
  bool hasPivot = false;
  double pivotX = 0.5, pivotY = 0.5;
  bool previewOnly = false;  // written to the contact sheets only, never to the game's assets
  std::map<int, PixelImage> cells;
  std::map<int, std::string> names;  // optional names of cells, for the contact sheet legend

  PixelImage Cell(int index) const {
    auto it = cells.find(index);
    return it != cells.end() ? it->second : PixelImage(cellWidth, cellHeight);
  }
};

}  // namespace qf

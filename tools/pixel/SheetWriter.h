#pragma once
// Writes a sheet as the game loads it: <dir>/<path>.png (RGBA, transparent background, cells
// row-major from the top left) and <dir>/<path>.json with its cell size, count and columns.
#include <string>

#include "pixel/Palette.h"
#include "pixel/PixelSheet.h"
#include "pixel/RgbaImage.h"

namespace qf {

class SheetWriter {
 public:
  static RgbaImage Render(const PixelSheet& sheet, const Palette& pal);
  static std::string SidecarJson(const PixelSheet& sheet);
  static int Columns(const PixelSheet& sheet);  // columns actually used (never more than the count)
  static void Write(const PixelSheet& sheet, const Palette& pal, const std::string& outDir);
};

}  // namespace qf

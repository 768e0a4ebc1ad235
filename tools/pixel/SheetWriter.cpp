/*
 * Packs a sheet's cells into one grid picture and stores it beside a JSON sidecar describing that
 * grid. Render and SidecarJson both ask Columns for the width, so the picture and its description
 * agree. Write saves the picture first, which also creates the folder the sidecar goes into.
 */
#include "pixel/SheetWriter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "common/AssetError.h"

namespace qf {

int SheetWriter::Columns(const PixelSheet& sheet) {
  // The lower bound of 1 keeps the divisions in Render valid for an empty sheet.
  return std::max(1, std::min(sheet.columns, sheet.count));
}

RgbaImage SheetWriter::Render(const PixelSheet& sheet, const Palette& pal) {
  int cols = Columns(sheet);
  // Rounds up so that a partly filled last row gets its space: 10 cells in 4 columns need 13 / 4 =
  // 3 rows.
  int rows = (sheet.count + cols - 1) / cols;
  RgbaImage img(cols * sheet.cellWidth, rows * sheet.cellHeight);
  for (const auto& [idx, cell] : sheet.cells)
    img.Draw(cell, pal, (idx % cols) * sheet.cellWidth, (idx / cols) * sheet.cellHeight);
  return img;
}

std::string SheetWriter::SidecarJson(const PixelSheet& sheet) {
  std::string j = "{\"cell_width\":" + std::to_string(sheet.cellWidth) +
                  ",\"cell_height\":" + std::to_string(sheet.cellHeight) +
                  ",\"count\":" + std::to_string(sheet.count) +
                  ",\"columns\":" + std::to_string(Columns(sheet));
  if (sheet.hasPivot) {
    char buf[64];
    std::snprintf(buf, sizeof buf, ",\"pivot_x\":%.4g,\"pivot_y\":%.4g", sheet.pivotX,
                  sheet.pivotY);
    j += buf;
  }
  return j + "}\n";
}

void SheetWriter::Write(const PixelSheet& sheet, const Palette& pal, const std::string& outDir) {
  std::string base = outDir + "/" + sheet.path;
  Render(sheet, pal).SavePng(base + ".png");
  std::ofstream out(base + ".json", std::ios::binary | std::ios::trunc);
  out << SidecarJson(sheet);
  out.close();
  if (!out) throw AssetError(base + ".json", 0, "cannot write the sidecar");
}

}  // namespace qf

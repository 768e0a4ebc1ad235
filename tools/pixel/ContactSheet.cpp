/*
 * Builds an enlarged, numbered overview picture of a sprite sheet. Make loads the PNG and its JSON
 * sidecar, checks that the described cells fit inside the picture, and then draws each cell in a
 * box of its own; Write saves the result. The output may have fewer columns than the sheet, so
 * source and target positions are computed separately.
 */
#include "pixel/ContactSheet.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "common/AssetError.h"

namespace qf {

namespace {

// 3x5 digits for the cell numbers
constexpr const char* DIGITS[10] = {"111101101101111", "010110010010111", "111001111100111",
                                    "111001111001111", "101101111001001", "111100111001111",
                                    "111100111101111", "111001001010010", "111101111101111",
                                    "111101111001111"};

// Digits are 3 wide and advance by 4, leaving a blank column. n must not be negative, since a
// minus sign has no entry in DIGITS.
void DrawNumber(RgbaImage& img, int n, int x, int y, Rgba c) {
  std::string s = std::to_string(n);
  for (char ch : s) {
    const char* g = DIGITS[ch - '0'];
    for (int i = 0; i < 15; ++i)
      if (g[i] == '1') img.Set(x + i % 3, y + i / 3, c);
    x += 4;
  }
}

}  // namespace

// The longer side is brought near 56 pixels: 16 gives 3, 8 is capped at 6, and 100 divides to 0
// and is raised to 1.
int ContactSheet::ScaleFor(int cellW, int cellH) {
  return std::clamp(56 / std::max(cellW, cellH), 1, 6);
}

RgbaImage ContactSheet::Make(const std::string& base) {
  RgbaImage sheet = RgbaImage::LoadPng(base + ".png");
  std::ifstream in(base + ".json");
  if (!in) throw AssetError(base + ".json", 0, "cannot open the sidecar");
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object())
    throw AssetError(base + ".json", 0, "the sidecar is not a JSON object");
  int cw = j.value("cell_width", 0), ch = j.value("cell_height", 0), count = j.value("count", 0),
      cols = j.value("columns", 0);
  if (cw <= 0 || ch <= 0 || count <= 0 || cols <= 0)
    throw AssetError(base + ".json", 0, "the sidecar lacks a cell size, count or columns");
  // The row count rounds up: 10 cells in 4 columns need 3 rows.
  if (sheet.Width() < cols * cw || sheet.Height() < ((count + cols - 1) / cols) * ch)
    throw AssetError(base + ".png", 0, "the picture is smaller than its sidecar says");

  int s = ScaleFor(cw, ch);
  // A 16 x 16 cell at scale 3 gets a 52 x 60 box, the extra height holding the number, and at most
  // 1200 / 52 = 23 columns.
  int boxW = std::max(cw * s, 16) + 4, boxH = ch * s + 4 + 8;
  int ccols = std::clamp(cols, 1, std::max(1, 1200 / boxW));
  int crows = (count + ccols - 1) / ccols;
  RgbaImage out(ccols * boxW + 2, crows * boxH + 2);
  out.Fill(0, 0, out.Width(), out.Height(), Rgba{40, 40, 48, 255});
  for (int i = 0; i < count; ++i) {
    int bx = (i % ccols) * boxW + 2, by = (i / ccols) * boxH + 2;
    DrawNumber(out, i, bx + 1, by + 1, Rgba{255, 230, 120, 255});
    int px = bx + 1, py = by + 8;
    for (int y = 0; y < ch * s; ++y)
      for (int x = 0; x < cw * s; ++x) {
        // The checkerboard goes down before the cell, so transparent pixels can be told from
        // painted ones.
        bool dark = ((x / 4) + (y / 4)) % 2 == 0;
        out.Set(px + x, py + y, dark ? Rgba{120, 120, 130, 255} : Rgba{150, 150, 160, 255});
      }
    out.Blit(sheet, (i % cols) * cw, (i / cols) * ch, cw, ch, px, py, s);
  }
  return out;
}

void ContactSheet::Write(const std::string& base, const std::string& outPng) {
  Make(base).SavePng(outPng);
}

}  // namespace qf

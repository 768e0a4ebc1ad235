/*
 * Composes preview pictures from sheets already on disk: a scene of four storeys, a grid of heroes
 * and lines of text. Load reads a sheet's PNG with its JSON sidecar, and Put copies single cells
 * onto a canvas, placed by their bottom centre. Order of calls is depth order, since later cells
 * cover earlier ones. Each canvas is saved enlarged three times through Blit, and the scene at its
 * own size as well. The sheets must be written before Write runs, because one that cannot be read
 * throws.
 */
#include "pixel/ScenePreview.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "common/AssetError.h"
#include "pixel/RgbaImage.h"

namespace qf {

namespace {

struct LoadedSheet {
  RgbaImage png;
  int cw = 0, ch = 0, columns = 1;
};

LoadedSheet Load(const std::string& dir, const std::string& path) {
  LoadedSheet s;
  s.png = RgbaImage::LoadPng(dir + "/" + path + ".png");
  std::ifstream in(dir + "/" + path + ".json");
  // Parsing with exceptions off makes a missing or malformed sidecar come back as discarded, so
  // both end in the AssetError below.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded()) throw AssetError(dir + "/" + path + ".json", 0, "unreadable sidecar");
  s.cw = j.value("cell_width", 1);
  s.ch = j.value("cell_height", 1);
  // An absent key falls back to 1, which matters here because Put divides by columns.
  s.columns = j.value("columns", 1);
  return s;
}

// draws cell `i` with its bottom centre at (cx, bottom); mirrored when flip
void Put(RgbaImage& dst, const LoadedSheet& s, int i, int cx, int bottom, bool flip = false,
         int w = 0) {
  // Cells are numbered row by row: with 8 columns, cell 17 is column 1 of row 2.
  int sx = (i % s.columns) * s.cw, sy = (i / s.columns) * s.ch;
  int outW = w > 0 ? w : s.cw;
  // bottom is exclusive: the cell's last row lands on bottom - 1, just above the floor line.
  int x0 = cx - outW / 2, y0 = bottom - s.ch;
  for (int y = 0; y < s.ch; ++y)
    for (int x = 0; x < outW; ++x) {
      // A positive w resamples the width only, the height stays: a 16 px cell drawn 37 wide reads
      // column 36 * 16 / 37 = 15 for its last pixel.
      int srcX = w > 0 ? x * s.cw / outW : x;
      if (flip) srcX = s.cw - 1 - srcX;
      Rgba c = s.png.At(sx + srcX, sy + y);
      if (c.a == 0) continue;
      // Going through a 1x1 picture leaves the blending and the clipping at the canvas edge to
      // Blit.
      RgbaImage one(1, 1);
      one.Set(0, 0, c);
      dst.Blit(one, 0, 0, 1, 1, x0 + x, y0 + y);
    }
}

}  // namespace

void ScenePreview::Write(const std::string& dir, const std::string& outBase) {
  LoadedSheet mon = Load(dir, "Sprites/Unit/monster13x13"),
              wpn = Load(dir, "Sprites/Unit/weapon16x16"),
              arm = Load(dir, "Sprites/Unit/armor16x16"),
              wall = Load(dir, "Sprites/Stage/floor_wall"),
              block = Load(dir, "Sprites/Stage/floor_block"),
              ladder = Load(dir, "Sprites/Stage/floor_step"),
              magma = Load(dir, "Sprites/Stage/magma_bottom"),
              magmaTop = Load(dir, "Sprites/Stage/magma_top"),
              guard = Load(dir, "Sprites/Stage/guard_bottom"),
              font = Load(dir, "Sprites/Ui/font_9x9"), big = Load(dir, "Sprites/Ui/font_10x12");
  const int W = 200, H = 130;
  RgbaImage img(W, H);
  img.Fill(0, 0, W, H, Rgba{26, 28, 44, 255});
  // the kinds on steps 1..8 of each storey shown, bottom to top (floor 0 is the ground)
  const int storeys[4][10] = {
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, 2, 50, 10, 38, 41, 0, 0, 14},
      {0, 4, 15, 26, 20, 47, 31, 45, 59, 14},
      {0, 6, 57, 53, 23, 34, 3, 44, 30, 14},
  };
  for (int f = 0; f < 4; ++f) {
    // Storeys are 24 px apart: floor 0 has its surface at y = 126, floor 3 at y = 54.
    int base = H - 4 - 24 * f;  // floor surface
    bool left = f % 2 == 0;
    int centre = W / 2 + (left ? -6 : 6);
    Put(img, wall, 0, centre, base - 3 + 3);
    Put(img, block, 0, W / 2, base + 3);
    // Steps are 12 px apart with step 4 in the middle, and the direction alternates: step 8 is at
    // x = 52 on even storeys and at x = 148 on odd ones.
    auto stepX = [&](int s) { return W / 2 + (left ? (4 - s) * 12 : (s - 4) * 12); };
    if (f >= 1) Put(img, ladder, 0, stepX(8), base);
    for (int s = 0; s < 10 && f >= 1; ++s) {
      int kind = storeys[f][s];
      // Kind 0 marks an empty step, so monster cell 0 cannot be shown through this table.
      if (kind == 0) continue;
      int lift = kind == 38 ? 9 : 0;  // bats fly
      Put(img, mon, kind, stepX(s), base - lift, !left);
    }
    if (f >= 1) Put(img, mon, 17, stepX(8), base - 12);  // the floor coin
    if (f == 1) {
      Put(img, arm, 1, stepX(1), base);
      Put(img, wpn, 1, stepX(1), base);
    }
    // Glyph cells start at the space character, so digit 0 is cell 16; step 10 gets cell 0, the
    // space.
    for (int s = 0; s <= 10 && f >= 1; ++s) Put(img, font, s < 10 ? 16 + s : 0, stepX(s), base + 9);
    if (f == 0) {
      Put(img, guard, 0, W / 2 - 54 + 18, base, false, 37);
      Put(img, magma, 0, centre, base + 3 - 24 + 20 + 1, false, 61);
    }
    if (f == 1) {
      Put(img, big, 17, 12, base - 6);  // "1F"
      Put(img, big, 38, 19, base - 6);
    }
  }
  img.SavePng(outBase + ".png");

  // every armor wearing the weapon of the same number, and the first armor's two looks, as the
  // hero stands on a floor
  RgbaImage heroes(12 * 20 + 4, 4 * 22 + 4);
  heroes.Fill(0, 0, heroes.Width(), heroes.Height(), Rgba{51, 60, 87, 255});
  for (int i = 1; i <= 38; ++i) {
    int a = i <= 36 ? i : (i == 37 ? 62 : 63);
    // Twelve heroes to a row, 20 px apart: i = 13 opens the second row at cx = 12, bottom = 44.
    int cx = 12 + ((i - 1) % 12) * 20, bottom = 22 + ((i - 1) / 12) * 22;
    heroes.Fill(cx - 10, bottom, 20, 1, Rgba{148, 176, 194, 255});
    Put(heroes, arm, a, cx, bottom);
    Put(heroes, wpn, i <= 36 ? i : 1, cx, bottom);
  }
  RgbaImage heroes3(heroes.Width() * 3, heroes.Height() * 3);
  heroes3.Blit(heroes, 0, 0, heroes.Width(), heroes.Height(), 0, 0, 3);
  heroes3.SavePng(outBase + "_heroes_x3.png");

  // the three glyph sheets as labels set them, at their advances of 4, 12 and 7 units
  LoadedSheet small = Load(dir, "Sprites/Ui/font_8x9");
  RgbaImage text(200, 70);
  text.Fill(0, 0, 200, 70, Rgba{51, 60, 87, 255});
  auto label = [&](const LoadedSheet& f, const std::string& str, int advance, int x, int y) {
    for (size_t i = 0; i < str.size(); ++i) {
      // The cast keeps bytes above 0x7F from going negative where char is signed. 'A' is 65 - 32 =
      // cell 33; a character below the space would give a negative cell.
      int cell = static_cast<unsigned char>(str[i]) - 0x20;
      Put(text, f, cell, x + static_cast<int>(i) * advance, y);
    }
  };
  label(small, "COIN 1234567890 ADS GUARD", 4, 8, 14);
  label(font, " 0123456789", 12, 4, 30);
  label(big, "  QUILBY", 7, 4, 48);
  label(big, "FARDON 12F 345", 7, 70, 48);
  label(big, "0123456789", 7, 4, 66);
  RgbaImage text3(200 * 3, 70 * 3);
  text3.Blit(text, 0, 0, 200, 70, 0, 0, 3);
  text3.SavePng(outBase + "_text_x3.png");
  RgbaImage x3(W * 3, H * 3);
  x3.Blit(img, 0, 0, W, H, 0, 0, 3);
  x3.SavePng(outBase + "_x3.png");
}

}  // namespace qf

// The generated picture sheets: the sidecar the game reads, the cell size and count, and every
// cell the game addresses drawn (or blank where it must show nothing).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "AssetPaths.h"
#include "pixel/RgbaImage.h"

namespace qf {
namespace {

// Holds sprite sheets, each a JSON sidecar and a PNG of the same name, to the sizes and cells the
// tests expect. Load fills a Sheet from the two files, and the tests turn cell numbers into pixel
// blocks with the sidecar's own columns and cell size, counting from 0 along the rows. Two tests
// walk fixed tables of paths, one walks the asset folder itself, and the last two compare cells
// with each other. Load does not stop a test on a broken sidecar, so meta has to be checked before
// the sizes are relied on.
struct Sheet {
  nlohmann::json meta;
  RgbaImage png;
  int cw = 0, ch = 0, count = 0, columns = 0;

  // Counts the pixels of one cell with any alpha at all, so 0 means a blank cell. It divides by
  // columns, which must not be 0.
  int Opaque(int cell) const {
    int n = 0;
    // With 8 columns of 13x13 cells, cell 10 is column 2 of row 1, so its corner is at (26, 13).
    int x0 = (cell % columns) * cw, y0 = (cell / columns) * ch;
    for (int y = 0; y < ch; ++y)
      for (int x = 0; x < cw; ++x) n += png.At(x0 + x, y0 + y).a > 0 ? 1 : 0;
    return n;
  }
};

// The path is relative to the asset folder and has no extension, because both file names are built
// from it.
Sheet Load(const std::string& path) {
  Sheet s;
  std::string base = test::AssetDir() + "/" + path;
  std::ifstream in(base + ".json");
  EXPECT_TRUE(in.good()) << base << ".json is missing";
  // With exceptions turned off, bad JSON, or a file that did not open, gives a discarded value
  // instead of a throw.
  s.meta = nlohmann::json::parse(in, nullptr, false);
  // The sizes stay 0 and the picture stays empty here.
  if (s.meta.is_discarded()) return s;
  // A missing key reads as 0, which the callers' size checks then turn into a failure.
  s.cw = s.meta.value("cell_width", 0);
  s.ch = s.meta.value("cell_height", 0);
  s.count = s.meta.value("count", 0);
  s.columns = s.meta.value("columns", 0);
  s.png = RgbaImage::LoadPng(base + ".png");
  return s;
}

// Both ends are included: Range(57, 64) is eight cells.
std::vector<int> Range(int from, int to) {
  std::vector<int> v;
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}

std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> v;
  for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

// A cell in neither list is not checked, such as cells 1 and 18 of the monster sheet. minCount is
// a lower bound, so a sheet may grow without a change here.
struct SheetCase {
  const char* path;
  int cellW, cellH, minCount;
  std::vector<int> drawn;  // must show something
  std::vector<int> blank;  // must show nothing
};

// glyph cells of every character the font's map can address (space is blank)
std::vector<int> GlyphCells() {
  // Cells missing from these ranges, such as 60 and 64, may be drawn or blank without failing the
  // test.
  return Join({Range(1, 59),
               Range(61, 63),
               {65, 68, 72, 75, 77, 78, 79, 80, 82, 83, 84, 86, 89},
               Range(91, 94),
               {98, 99},
               Range(101, 159)});
}

std::vector<SheetCase> Cases() {
  return {
      // every pose of every kind: magma, needles, slime, unknown, ghost, coin, moler, mush, mudeye,
      // bat, cactus, gloom, flame, plant/man-eater, drill slime; 0 is the empty step
      {"Sprites/Unit/monster13x13",
       13,
       13,
       65,
       Join({Range(2, 17), Range(19, 35), Range(38, 53), Range(57, 64)}),
       {0}},
      {"Sprites/Unit/weapon16x16", 16, 16, 37, Range(1, 36), {0}},
      {"Sprites/Unit/armor16x16", 16, 16, 64, Join({Range(1, 36), {62, 63}}), {0}},
      {"Sprites/Ui/input_pattern25x25", 25, 25, 18, Range(0, 17), {}},
      {"Sprites/Ui/move_icons", 12, 12, 5, Range(0, 4), {}},
      {"Sprites/Ui/font_8x9", 8, 9, 160, GlyphCells(), {0}},
      {"Sprites/Ui/font_9x9", 9, 9, 160, GlyphCells(), {0}},
      {"Sprites/Ui/font_10x12", 10, 12, 160, GlyphCells(), {0}},
  };
}

TEST(Sheets, CellSizeCountAndAddressedCells) {
  for (const auto& c : Cases()) {
    SCOPED_TRACE(c.path);
    Sheet s = Load(c.path);
    ASSERT_FALSE(s.meta.is_discarded());
    EXPECT_EQ(s.cw, c.cellW);
    EXPECT_EQ(s.ch, c.cellH);
    EXPECT_GE(s.count, c.minCount);
    // Fatal, because the row count below and Opaque both divide by columns.
    ASSERT_GT(s.columns, 0);
    // Rounded up, so that a part-filled last row counts: 65 cells in 8 columns need 9 rows.
    int rows = (s.count + s.columns - 1) / s.columns;
    EXPECT_EQ(s.png.Width(), s.columns * s.cw);
    EXPECT_EQ(s.png.Height(), rows * s.ch);
    for (int cell : c.drawn) EXPECT_GT(s.Opaque(cell), 0) << "cell " << cell << " is empty";
    for (int cell : c.blank) EXPECT_EQ(s.Opaque(cell), 0) << "cell " << cell << " should be blank";
  }
}

TEST(Sheets, SceneAndScreenPictures) {
  // one picture each, at the size the screens lay them out with (assets/README.md lists them)
  struct Pic {
    const char* path;
    int w, h;
  };
  // The sizes are checked against the sidecar's cell; that the PNG has that size too is left to
  // the test over the whole folder.
  const Pic pics[] = {
      {"Sprites/Stage/floor_block", 132, 3},
      {"Sprites/Stage/floor_wall", 120, 21},
      {"Sprites/Stage/floor_step", 12, 24},
      {"Sprites/Stage/magma_bottom", 12, 20},
      {"Sprites/Stage/magma_top", 121, 4},
      {"Sprites/Stage/guard_bottom", 12, 6},
      {"Sprites/Stage/guard_top", 12, 6},
      {"Sprites/Ui/curtain", 4, 4},
      {"Sprites/Ui/white", 4, 4},
      {"Sprites/Ui/panel_result", 160, 100},
      {"Sprites/Ui/panel_board", 184, 300},
      {"Sprites/Ui/panel_small", 120, 60},
      {"Sprites/Ui/panel_row", 168, 20},
      {"Sprites/Ui/panel_message", 180, 24},
      {"Sprites/Ui/title_bar", 100, 12},
      {"Sprites/Ui/hint_bubble", 64, 20},
      {"Sprites/Ui/btn_wide", 64, 16},
      {"Sprites/Ui/btn_wide_long", 120, 18},
      {"Sprites/Ui/btn_wide_gold", 120, 18},
      {"Sprites/Ui/btn_buy", 40, 16},
      {"Sprites/Ui/btn_retry", 24, 24},
      {"Sprites/Ui/btn_ranking", 24, 24},
      {"Sprites/Ui/btn_share", 24, 24},
      {"Sprites/Ui/btn_shop", 24, 24},
      {"Sprites/Ui/btn_option", 24, 24},
      {"Sprites/Ui/btn_close", 24, 24},
      {"Sprites/Ui/btn_send", 24, 24},
      {"Sprites/Ui/btn_cancel", 24, 24},
      {"Sprites/Ui/btn_review", 24, 24},
      {"Sprites/Ui/btn_start", 24, 24},
      {"Sprites/Ui/skin_button", 20, 20},
      {"Sprites/Ui/skin_select_frame", 22, 22},
      {"Sprites/Ui/input_pattern_frame", 27, 27},
      {"Sprites/Ui/new_icon", 18, 9},
      {"Sprites/Ui/new_burst", 48, 48},
      {"Sprites/Ui/coin_icon", 9, 9},
      {"Sprites/Ui/progress_ring", 26, 26},
      {"Sprites/Ui/ad_guard_block", 20, 20},
      {"Sprites/Ui/item_magma_guard", 16, 16},
      {"Sprites/Ui/item_ad_guard", 16, 16},
      {"Sprites/Ui/title_logo", 95, 38},
      {"Sprites/Ui/btn_hop", 24, 24},
      {"Sprites/Ui/btn_left", 24, 24},
      {"Sprites/Ui/btn_right", 24, 24},
      {"Sprites/Ui/slider_track", 100, 6},
      {"Sprites/Ui/slider_fill", 100, 6},
      {"Sprites/Ui/slider_knob", 9, 13},
      {"Sprites/Ui/input_field", 120, 16},
  };
  for (const auto& p : pics) {
    SCOPED_TRACE(p.path);
    Sheet s = Load(p.path);
    ASSERT_FALSE(s.meta.is_discarded());
    EXPECT_EQ(s.cw, p.w);
    EXPECT_EQ(s.ch, p.h);
    // A count of 1 makes cell 0 the whole picture.
    EXPECT_EQ(s.count, 1);
    EXPECT_GT(s.Opaque(0), 0);
  }
  // the progress ring is filled radially and tinted: a white ring with a hole
  Sheet ring = Load("Sprites/Ui/progress_ring");
  // (13, 13) is the middle of the 26x26 picture, where the hole must be fully transparent.
  EXPECT_EQ(ring.png.At(13, 13).a, 0);
  Rgba edge = ring.png.At(13, 1);
  // White would add up to 765. The limit of 700 allows a slightly darker edge, 235 in each channel
  // for example, but no strong colour.
  EXPECT_EQ(edge.r + edge.g + edge.b > 700 && edge.a == 255, true);
}

TEST(Sheets, EverySidecarMatchesItsPictureAndHasAContactSheet) {
  namespace fs = std::filesystem;
  const char* bin = std::getenv("QF_BINARY_DIR");
  // Has to stop the test, since a std::string is built from this pointer further down.
  ASSERT_NE(bin, nullptr);
  int sheets = 0;
  for (const auto& e : fs::recursive_directory_iterator(test::AssetDir() + "/Sprites")) {
    if (e.path().extension() != ".json") continue;
    // Gives "Sprites/Ui/curtain" for that sidecar, with forward slashes on every platform, which
    // is the form Load takes and the contact name is made from.
    std::string rel =
        fs::relative(e.path(), test::AssetDir()).replace_extension("").generic_string();
    SCOPED_TRACE(rel);
    ++sheets;
    Sheet s = Load(rel);
    ASSERT_FALSE(s.meta.is_discarded());
    ASSERT_GT(s.cw, 0);
    ASSERT_GT(s.ch, 0);
    ASSERT_GT(s.columns, 0);
    ASSERT_GT(s.count, 0);
    // More columns than cells would leave part of the only row without a cell.
    EXPECT_LE(s.columns, s.count);
    EXPECT_EQ(s.png.Width(), s.columns * s.cw);
    EXPECT_EQ(s.png.Height(), (s.count + s.columns - 1) / s.columns * s.ch);
    // The pivot is optional, but where it is given it must be a fraction of the cell, from 0 to 1.
    for (const char* k : {"pivot_x", "pivot_y"})
      if (s.meta.contains(k)) {
        EXPECT_GE(s.meta[k].get<double>(), 0.0);
        EXPECT_LE(s.meta[k].get<double>(), 1.0);
      }
    std::string contact = rel;
    // Contact sheets lie in one flat folder, so "Sprites/Ui/curtain" is looked up as
    // "Sprites_Ui_curtain.png".
    for (auto& c : contact)
      if (c == '/') c = '_';
    EXPECT_TRUE(fs::exists(std::string(bin) + "/contact/" + contact + ".png"));
  }
  // The loop passes when it finds nothing, so this catches a folder that is empty or largely
  // missing.
  EXPECT_GE(sheets, 40);
}

TEST(Sheets, ArmorLooksOfTheFirstArmor) {
  Sheet s = Load("Sprites/Unit/armor16x16");
  // Cell 63 is read below, so at least 64 cells must exist.
  ASSERT_GE(s.count, 64);
  // Compares all four channels, so two cells that differ only in the colour under transparent
  // pixels count as different.
  auto same = [&](int a, int b) {
    for (int y = 0; y < s.ch; ++y)
      for (int x = 0; x < s.cw; ++x) {
        Rgba p = s.png.At((a % s.columns) * s.cw + x, (a / s.columns) * s.ch + y);
        Rgba q = s.png.At((b % s.columns) * s.cw + x, (b / s.columns) * s.ch + y);
        if (p.r != q.r || p.g != q.g || p.b != q.b || p.a != q.a) return false;
      }
    return true;
  };
  // 62 restores armor 1 after the hidden look, so it must be the same picture; 63 must differ
  EXPECT_TRUE(same(1, 62));
  EXPECT_FALSE(same(1, 63));
}

TEST(Sheets, GlyphCellsFollowTheCodeOrder) {
  // a shifted code order would still fill every cell: the ten digits must all differ, '.' (14) is
  // a small glyph and 'W' (55) a large one, and the space (0) and DEL (95) cells are blank
  for (const char* path : {"Sprites/Ui/font_8x9", "Sprites/Ui/font_9x9", "Sprites/Ui/font_10x12"}) {
    SCOPED_TRACE(path);
    Sheet s = Load(path);
    // Takes only the shape of a glyph, drawn or not drawn for each pixel. Two digits that differed
    // in colour alone would count as equal.
    auto pixels = [&](int cell) {
      std::vector<bool> v;
      for (int y = 0; y < s.ch; ++y)
        for (int x = 0; x < s.cw; ++x)
          v.push_back(s.png.At((cell % s.columns) * s.cw + x, (cell / s.columns) * s.ch + y).a > 0);
      return v;
    };
    // A glyph's cell is its character code less 32: '0' is code 48, so the digits fill cells 16 to
    // 25. Each pair is compared once.
    for (int a = 16; a <= 25; ++a)
      for (int b = a + 1; b <= 25; ++b)
        EXPECT_NE(pixels(a), pixels(b)) << "digits in cells " << a << " and " << b;
    // Only the amount of ink is compared, so the glyphs may be redrawn as long as the full stop
    // stays lighter than the W.
    EXPECT_LT(s.Opaque(14), s.Opaque(55));
    EXPECT_EQ(s.Opaque(95), 0);
  }
}

}  // namespace
}  // namespace qf

// The page's icon made from sheet cells: the cells drawn over each other, cut to what they cover,
// scaled up by whole pixels and centred on the background; bad cells are refused.
#include <gtest/gtest.h>

#include "common/AssetError.h"
#include "pixel/AppIcon.h"

namespace qf {
namespace {

constexpr Rgba kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kBack{26, 28, 44, 255};

bool Same(Rgba a, Rgba b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// A sheet of two 4x4 cells side by side: cell 0 has a red 2x2 block at (1,1), cell 1 a blue
// pixel at (2,2), over the block's corner.
RgbaImage TwoCells() {
  RgbaImage sheet(8, 4);
  sheet.Fill(1, 1, 2, 2, kRed);
  sheet.Set(4 + 2, 2, kBlue);
  return sheet;
}

TEST(AppIcon, CellsAreLaidOverEachOtherCutScaledAndCentred) {
  const RgbaImage sheet = TwoCells();
  // 2x2 covered, three quarters of 20 is 15: 7 screen pixels a pixel, 14 wide, 3 from the edge
  const RgbaImage icon = MakeAppIcon({{&sheet, 4, 4, 0}, {&sheet, 4, 4, 1}}, 20, kBack);
  ASSERT_EQ(icon.Width(), 20);
  ASSERT_EQ(icon.Height(), 20);
  EXPECT_TRUE(Same(icon.At(0, 0), kBack));
  EXPECT_TRUE(Same(icon.At(2, 10), kBack));
  EXPECT_TRUE(Same(icon.At(3, 3), kRed));
  EXPECT_TRUE(Same(icon.At(9, 9), kRed));
  EXPECT_TRUE(Same(icon.At(10, 10), kBlue));  // the later cell on top
  EXPECT_TRUE(Same(icon.At(16, 16), kBlue));
  EXPECT_TRUE(Same(icon.At(17, 16), kBack));
}

TEST(AppIcon, RefusesWhatCannotMakeAnIcon) {
  const RgbaImage sheet = TwoCells();
  const RgbaImage empty(8, 4);
  struct Case {
    const char* what;
    std::vector<IconCell> cells;
    int side;
  };
  const Case cases[] = {
      {"no cells", {}, 20},
      {"a cell past the sheet", {{&sheet, 4, 4, 2}}, 20},
      {"a negative cell", {{&sheet, 4, 4, -1}}, 20},
      {"cells of two sizes", {{&sheet, 4, 4, 0}, {&sheet, 2, 2, 0}}, 20},
      {"a cell larger than the sheet", {{&sheet, 16, 16, 0}}, 20},
      {"nothing opaque", {{&empty, 4, 4, 0}}, 20},
      {"a side smaller than the picture", {{&sheet, 4, 4, 0}}, 1},
  };
  for (const Case& c : cases)
    EXPECT_THROW(MakeAppIcon(c.cells, c.side, kBack), AssetError) << c.what;
}

TEST(AppIcon, ColoursAreReadOnlyAsHashAndSixHexDigits) {
  EXPECT_TRUE(Same(ParseHexColor("#1a1C2c"), kBack));
  for (const char* bad : {"", "1a1c2c", "#1a1c2", "#1a1c2g", "#1a1c2c0"})
    EXPECT_THROW(ParseHexColor(bad), AssetError) << bad;
}

}  // namespace
}  // namespace qf

// The browser page's arithmetic: the canvas scaled by whole device pixels and centred, touches
// and clicks to canvas units, the page's keys to the game's key names, the browser's language.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/web/WebPage.h"

namespace qf::web {
namespace {

TEST(WebPage, CanvasIsScaledByWholeDevicePixelsAndCentred) {
  struct Case {
    const char* what;
    double viewW, viewH, dpr;
    int canvasW, canvasH;
    int devicePixels;  // 0: shrunk below one device pixel a pixel
  };
  const Case cases[] = {
      {"phone, portrait, DPR 3", 390, 844, 3, 200, 433, 5},
      {"phone, landscape: centred, as high as fits", 844, 390, 3, 200, 266, 4},
      {"exactly twice the canvas", 400, 712, 1, 200, 356, 2},
      {"a hair under twice", 399.9, 712, 1, 200, 356, 1},
      {"DPR 2.625 (a common phone)", 412, 915, 2.625, 200, 444, 5},
      {"a window smaller than the canvas", 150, 200, 1, 200, 356, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PageLayout l = FitCanvas(c.viewW, c.viewH, c.dpr, c.canvasW, c.canvasH);
    EXPECT_EQ(l.devicePixels, c.devicePixels);
    if (c.devicePixels > 0) {
      EXPECT_DOUBLE_EQ(l.scale * c.dpr, c.devicePixels);  // whole device pixels a pixel
    }
    // it fits, and stands on whole device pixels, centred within one device pixel
    EXPECT_LE(l.width, c.viewW + 1e-9);
    EXPECT_LE(l.height, c.viewH + 1e-9);
    EXPECT_NEAR(l.left * c.dpr, std::round(l.left * c.dpr), 1e-6);
    EXPECT_NEAR(l.top * c.dpr, std::round(l.top * c.dpr), 1e-6);
    EXPECT_NEAR(2 * l.left + l.width, c.viewW, 2 / c.dpr);
    EXPECT_NEAR(2 * l.top + l.height, c.viewH, 2 / c.dpr);
    EXPECT_NEAR(l.width, c.canvasW * l.scale, 1e-9);
  }
}

TEST(WebPage, NothingToShowGivesAnEmptyLayout) {
  for (const PageLayout& l : {FitCanvas(0, 844, 3, 200, 356), FitCanvas(390, 844, 3, 0, 356),
                              FitCanvas(390, 844, std::nan(""), 200, 356)}) {
    EXPECT_TRUE(std::isfinite(l.scale));
    EXPECT_TRUE(std::isfinite(l.left) && std::isfinite(l.top));
  }
  // a point on an empty layout maps somewhere finite
  const Vec2 p = WindowToCanvas(10, 10, PageLayout{}, 200, 356, 0);
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(WebPage, WindowPointsBecomeCanvasUnitsWithYUp) {
  // 200 x 356 with a 16-row banner strip below, at 2 CSS pixels a pixel, 10 px from the left
  PageLayout l;
  l.scale = 2;
  l.left = 10;
  l.top = 4;
  l.width = 400;
  l.height = (356 + 16) * 2;
  struct Case {
    double x, y;
    float cx, cy;
  };
  const Case cases[] = {
      {10, 4, 0, 356},           // the game's top-left corner
      {410, 4 + 712, 200, 0},    // its bottom-right, where the strip begins
      {210, 4 + 744, 100, -16},  // the strip's bottom: below 0
      {0, 0, -5, 358},           // the letterbox, outside the picture
  };
  for (const Case& c : cases) {
    const Vec2 p = WindowToCanvas(c.x, c.y, l, 200, 356, 16);
    EXPECT_FLOAT_EQ(p.x, c.cx) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(p.y, c.cy) << c.x << "," << c.y;
    const Vec2 back = CanvasToWindow(p, l, 200, 356, 16);
    EXPECT_NEAR(back.x, c.x, 1e-3);
    EXPECT_NEAR(back.y, c.y, 1e-3);
  }
}

TEST(WebPage, PageKeysHaveTheGamesNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"ArrowLeft", "Left"},
      {"ArrowRight", "Right"},
      {"ArrowUp", "Up"},
      {"ArrowDown", "Down"},
      {"Space", "Space"},
      {"Enter", "Return"},
      {"NumpadEnter", "Keypad Enter"},
      {"Escape", "Escape"},
      {"KeyA", "A"},
      {"KeyW", "W"},
      {"Digit7", "7"},
      {"F11", "F11"},
      {"BrowserBack", "AC Back"},
      {"Keya", ""},
      {"F13", ""},
      {"F0", ""},
      {"", ""},
      {"IntlYen", ""},
  };
  for (const auto& [code, name] : cases) EXPECT_EQ(KeyNameOfCode(code), name) << code;
}

TEST(WebPage, TypedCharactersAreOneCharacter) {
  const std::pair<const char*, bool> cases[] = {
      {"a", true},
      {" ", true},
      {"\xe3\x81\x82", true} /* あ */,
      {"\xf0\x9f\x98\x80", true},
      {"", false},
      {"Shift", false},
      {"Dead", false},
      {"\x7f", false},
      {"\x1b", false},
      {"\xe3\x81", false} /* cut short */,
      {"\x80", false},
  };
  for (const auto& [key, typed] : cases) EXPECT_EQ(IsTypedCharacter(key), typed) << key;
}

TEST(WebPage, BrowserLanguageAndFingers) {
  EXPECT_EQ(LanguageOfTag("ja-JP"), "ja");
  EXPECT_EQ(LanguageOfTag("ja"), "ja");
  EXPECT_EQ(LanguageOfTag("EN_us"), "en");
  EXPECT_EQ(LanguageOfTag(""), "en");
  EXPECT_EQ(LanguageOfTag("*"), "en");
  // fingers are 1..14 whatever number the browser gives them; 0 stays the mouse's
  for (long id : {0L, 1L, 13L, 14L, 1000003L, -5L}) {
    const int f = FingerIdOfTouch(id);
    EXPECT_GE(f, 1);
    EXPECT_LE(f, 14);
  }
  EXPECT_NE(FingerIdOfTouch(0), FingerIdOfTouch(1));
}

}  // namespace
}  // namespace qf::web

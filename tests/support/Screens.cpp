#include "support/Screens.h"

#include <string>

namespace qf::test {

const char* ScreenName(Screen screen) {
  switch (screen) {
    case Screen::Tutorial: return "the tutorial";
    case Screen::Tower: return "the tower";
    case Screen::Result: return "the result panel";
    case Screen::RankingForm: return "the ranking form";
    case Screen::RankingList: return "the ranking list";
    case Screen::Share: return "the share overlay";
    case Screen::Board: return "a board";
    case Screen::OptionTop: return "the top of the option board";
    case Screen::HouseAdvert: return "the house advert";
    case Screen::RewardedVideo: return "the rewarded video";
  }
  return "?";
}

bool IsTowerBrick(Rgb c) {
  return c.r >= 20 && c.r <= 70 && c.b - c.r >= 12 && c.b - c.r <= 20 && c.r - c.g >= 1 &&
         c.r - c.g <= 5;
}

namespace {

// (The tower's bluish bricks are within a few steps of the boards' blue, and its shade of the
// tutorial's background, so those checks are strict.)
// The screen's upper middle, where boards and panels stand; and the whole screen.
struct Region {
  int x, y, w, h;
};
constexpr Region kMiddle{20, 60, 160, 140};
constexpr Region kWhole{0, 0, 200, 356};

struct Need {
  Region region;
  Rgb colour;
  double least;  // share of the region at least; a negative value: at most its absolute value
  const char* what;
  int tolerance = 6;  // on each channel
};

::testing::AssertionResult Check(const Picture& p, Screen screen,
                                 std::initializer_list<Need> needs) {
  if (p.Empty())
    return ::testing::AssertionFailure() << "no picture to show " << ScreenName(screen);
  for (const Need& n : needs) {
    const double share =
        p.Share(n.region.x, n.region.y, n.region.w, n.region.h, n.colour, n.tolerance);
    const bool ok = n.least >= 0 ? share >= n.least : share <= -n.least;
    if (!ok)
      return ::testing::AssertionFailure()
             << "not " << ScreenName(screen) << ": " << n.what << " covers " << share
             << " of its region, " << (n.least >= 0 ? "at least " : "at most ")
             << (n.least >= 0 ? n.least : -n.least) << " expected";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

::testing::AssertionResult Shows(const Picture& p, Screen screen) {
  switch (screen) {
    case Screen::Tutorial:
      return Check(p, screen, {{kWhole, kTutorialGround, 0.6, "the tutorial's background"}});
    case Screen::Tower: {
      auto r = Check(p, screen,
                     {{kMiddle, kPanelInk, -0.1, "the panels' ink"},
                      {kMiddle, kBoardBlue, -0.1, "the boards' blue", 1},
                      {kMiddle, kTutorialGround, -0.3, "the tutorial's background", 1}});
      if (!r) return r;
      // Over the whole screen: the demo may light a third of it, and the camera may still be on
      // its way down to the title.
      const double bricks = p.Share(kWhole.x, kWhole.y, kWhole.w, kWhole.h, IsTowerBrick);
      if (bricks < 0.12)
        return ::testing::AssertionFailure()
               << "not the tower: its bricks cover " << bricks << " of the screen";
      return r;
    }
    case Screen::Result: return Check(p, screen, {{kMiddle, kPanelInk, 0.8, "the panel's ink"}});
    case Screen::RankingForm:
      return Check(p, screen,
                   {{kMiddle, kPanelInk, 0.3, "the form's ink"},
                    {kWhole, kBoardBlue, 0.3, "the board's blue"}});
    case Screen::RankingList:
      return Check(p, screen,
                   {{kMiddle, kBoardBlue, 0.5, "the board's blue"},
                    {kMiddle, kPanelInk, -0.05, "the form's ink"}});
    case Screen::Share:
      return Check(p, screen,
                   {{kWhole, kShareShade, 0.3, "the overlay's shade"},
                    {kWhole, kShareBlue, 0.05, "its buttons' blue"}});
    case Screen::Board:
      return Check(p, screen,
                   {{kWhole, kBoardBlue, 0.5, "the board's blue"},
                    {kMiddle, kPanelInk, -0.05, "the panels' ink"}});
    case Screen::OptionTop:
      return Check(p, screen,
                   {{kWhole, kBoardBlue, 0.4, "the board's blue"},
                    {kMiddle, kOptionRow, 0.1, "the section rows"}});
    case Screen::HouseAdvert:
      return Check(p, screen, {{kMiddle, kHouseAdBlue, 0.8, "the advert's blue"}});
    case Screen::RewardedVideo:
      return Check(p, screen, {{kMiddle, kVideoGreen, 0.8, "the video's green"}});
  }
  return ::testing::AssertionFailure() << "unknown screen";
}

}  // namespace qf::test

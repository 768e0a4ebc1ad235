#pragma once
// What each of the game's screens must show, told by the colours of its palette: a picture is
// taken for a screen only if enough of its regions are that screen's own colours.
#include <gtest/gtest.h>

#include "support/Picture.h"

namespace qf::test {

// Colours of the game's screens (8-bit RGB, as drawn).
inline constexpr Rgb kTutorialGround{23, 20, 41};  // the tutorial's background
inline constexpr Rgb kTowerWall{35, 32, 52};       // the tower behind the title and the run
inline constexpr Rgb kTowerShade{26, 23, 44};      // its shaded bricks
inline constexpr Rgb kTowerWallLit{60, 58,
                                   75};         // the wall under a touch area the title demo lights
inline constexpr Rgb kPanelInk{16, 14, 32};     // the result panel and the ranking form
inline constexpr Rgb kBoardBlue{41, 54, 111};   // the ranking, option and shop boards
inline constexpr Rgb kOptionRow{51, 60, 87};    // the option board's section rows
inline constexpr Rgb kShareShade{29, 29, 39};   // the share overlay's shade over the result
inline constexpr Rgb kShareBlue{65, 106, 183};  // the share overlay's buttons
inline constexpr Rgb kHouseAdBlue{24, 39, 86};  // the full-screen house advert
inline constexpr Rgb kVideoGreen{19, 50, 39};   // the rewarded video

enum class Screen {
  Tutorial,       // the tutorial scene
  Tower,          // the title or a run: the tower, with no panel or board over it
  Result,         // the result panel over the tower
  RankingForm,    // the ranking board with its score-sending form
  RankingList,    // the ranking board with its lists and no form
  Share,          // the share overlay over the result
  Board,          // the option or shop board
  OptionTop,      // the option board scrolled to its top, with its section rows
  HouseAdvert,    // the full-screen advert
  RewardedVideo,  // the rewarded video
};

const char* ScreenName(Screen screen);

// A pixel of the tower's bluish bricks (how much of a picture the tower fills).
bool IsTowerBrick(Rgb c);

// Success when the picture shows `screen`; the failure names the colour that was missing.
::testing::AssertionResult Shows(const Picture& picture, Screen screen);

}  // namespace qf::test

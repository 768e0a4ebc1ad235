#pragma once
// Screen size. Width()/Height() are pixels of the window (or of the headless surface); the game
// is drawn at the low logical resolution LogicalWidth() x LogicalHeight() (200 wide in portrait)
// and scaled up by whole-pixel nearest neighbour, letterboxed.
namespace qf {

class Screen {
 public:
  static int Width();
  static int Height();
  static int LogicalWidth();
  static int LogicalHeight();
  static bool FullScreen();
  static void SetFullScreen(bool on);
};

}  // namespace qf

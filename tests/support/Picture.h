#include "platform/headless/HeadlessApp.h"
#pragma once
// A picture the game drew, read back from a PNG file it wrote or from the headless surface, for
// checks of what a screen shows: the colour of a pixel, or how much of a region is one colour.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qf {
class HeadlessApp;
}

namespace qf::test {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

class Picture {
 public:
  // Empty when the file is missing or not a picture.
  static Picture Load(const std::string& path);
  // The headless app's logical surface after its last frame.
  static Picture Of(const HeadlessApp& app);

  bool Empty() const { return mW == 0 || mH == 0; }
  int Width() const { return mW; }
  int Height() const { return mH; }
  // Black outside the picture.
  Rgb At(int x, int y) const;
  // The share (0..1) of the pixels of the rectangle, clipped to the picture, whose every channel
  // is within `tolerance` of `colour`; 0 for a rectangle wholly outside.
  double Share(int x, int y, int w, int h, Rgb colour, int tolerance = 6) const;
  // The share of the pixels of the rectangle for which `match` holds.
  double Share(int x, int y, int w, int h, const std::function<bool(Rgb)>& match) const;

 private:
  int mW = 0, mH = 0;
  std::vector<Rgb> mPixels;
};

}  // namespace qf::test

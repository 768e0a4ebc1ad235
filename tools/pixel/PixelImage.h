#pragma once
// A small picture as a grid of palette characters ('.' = transparent), with the handful of
// operations the sources use to build one picture from another.
#include <string>
#include <vector>

namespace qf {

class PixelImage {
 public:
  PixelImage() = default;
  PixelImage(int w, int h) : mW(w), mH(h), mPix(static_cast<size_t>(w) * h, '.') {}

  int Width() const { return mW; }
  int Height() const { return mH; }
  char At(int x, int y) const { return Inside(x, y) ? mPix[static_cast<size_t>(y) * mW + x] : '.'; }
  void Set(int x, int y, char c) {
    if (Inside(x, y)) mPix[static_cast<size_t>(y) * mW + x] = c;
  }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < mW && y < mH; }
  bool IsEmpty() const;  // every pixel transparent
  int OpaqueCount() const;

  PixelImage FlipX() const;
  PixelImage FlipY() const;
  PixelImage Rotate90() const;  // clockwise
  PixelImage Shift(int dx, int dy) const;
  PixelImage Crop(int x, int y, int w, int h) const;
  PixelImage Place(int w, int h, int x, int y) const;  // on a new canvas
  PixelImage Swap(char from, char to) const;
  PixelImage Outline(char c) const;  // 1 px outline around opaque pixels, same size
  // Nine-slice: corners of size b kept, edges and middle repeated to fill w x h.
  PixelImage Nine(int w, int h, int b) const;
  void Stamp(const PixelImage& src, int x, int y);  // opaque pixels of src over this

 private:
  int mW = 0, mH = 0;
  std::vector<char> mPix;
};

}  // namespace qf

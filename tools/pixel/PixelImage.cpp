/*
 * Builds pictures from other pictures by copying pixels through At and Set. At reads a position
 * outside the picture as '.' and Set ignores it, so the loops here need no clipping of their own.
 * Stamp draws into its own picture; the other operations that make a picture return a new one and
 * leave the source as it was.
 */
#include "pixel/PixelImage.h"

#include <algorithm>

namespace qf {

bool PixelImage::IsEmpty() const { return OpaqueCount() == 0; }

int PixelImage::OpaqueCount() const {
  return static_cast<int>(std::count_if(mPix.begin(), mPix.end(), [](char c) { return c != '.'; }));
}

PixelImage PixelImage::FlipX() const {
  PixelImage o(mW, mH);
  for (int y = 0; y < mH; ++y)
    for (int x = 0; x < mW; ++x) o.Set(x, y, At(mW - 1 - x, y));
  return o;
}

PixelImage PixelImage::FlipY() const {
  PixelImage o(mW, mH);
  for (int y = 0; y < mH; ++y)
    for (int x = 0; x < mW; ++x) o.Set(x, y, At(x, mH - 1 - y));
  return o;
}

PixelImage PixelImage::Rotate90() const {
  PixelImage o(mH, mW);
  // Source row y becomes column mH - 1 - y: in a 3x2 picture the top left pixel (0, 0) lands at
  // (1, 0), the top right of the 2x3 result.
  for (int y = 0; y < mH; ++y)
    for (int x = 0; x < mW; ++x) o.Set(mH - 1 - y, x, At(x, y));
  return o;
}

PixelImage PixelImage::Shift(int dx, int dy) const {
  PixelImage o(mW, mH);
  for (int y = 0; y < mH; ++y)
    for (int x = 0; x < mW; ++x) o.Set(x + dx, y + dy, At(x, y));
  return o;
}

PixelImage PixelImage::Crop(int x0, int y0, int w, int h) const {
  PixelImage o(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) o.Set(x, y, At(x0 + x, y0 + y));
  return o;
}

PixelImage PixelImage::Place(int w, int h, int x0, int y0) const {
  PixelImage o(w, h);
  o.Stamp(*this, x0, y0);
  return o;
}

PixelImage PixelImage::Swap(char from, char to) const {
  PixelImage o = *this;
  for (auto& c : o.mPix)
    if (c == from) c = to;
  return o;
}

PixelImage PixelImage::Outline(char c) const {
  PixelImage o = *this;
  for (int y = 0; y < mH; ++y)
    for (int x = 0; x < mW; ++x) {
      // Neighbours are read from this picture, not from o; otherwise new outline pixels would
      // count as opaque and the outline would spread.
      if (At(x, y) != '.') continue;
      bool near =
          At(x - 1, y) != '.' || At(x + 1, y) != '.' || At(x, y - 1) != '.' || At(x, y + 1) != '.';
      if (near) o.Set(x, y, c);
    }
  return o;
}

PixelImage PixelImage::Nine(int w, int h, int b) const {
  PixelImage o(w, h);
  // At least 1, because srcCoord takes a remainder by it.
  int midW = std::max(1, mW - 2 * b), midH = std::max(1, mH - 2 * b);
  // With b = 2, a source 8 wide and a target 12 wide, mid is 4: d = 1 reads 1, d = 7 reads 2 + 5 %
  // 4 = 3 and d = 10 reads 8 - 2 = 6.
  auto srcCoord = [b](int d, int outSize, int inSize, int mid) {
    if (d < b) return d;
    if (d >= outSize - b) return inSize - (outSize - d);
    return b + (d - b) % mid;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) o.Set(x, y, At(srcCoord(x, w, mW, midW), srcCoord(y, h, mH, midH)));
  return o;
}

void PixelImage::Stamp(const PixelImage& src, int x0, int y0) {
  for (int y = 0; y < src.mH; ++y)
    for (int x = 0; x < src.mW; ++x) {
      char c = src.At(x, y);
      if (c != '.') Set(x0 + x, y0 + y, c);
    }
}

}  // namespace qf

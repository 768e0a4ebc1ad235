/*
 * Cuts picture rows into runs of equal alpha kind in Build, and finds the run to start from at a
 * given column in From.
 */
#include "platform/render/PixelRuns.h"

#include <algorithm>

namespace qf {

namespace {

PixelRuns::Kind KindOf(uint32_t pixel) {
  const uint32_t a = pixel >> 24;
  return a == 0     ? PixelRuns::Kind::Clear
         : a == 255 ? PixelRuns::Kind::Solid
                    : PixelRuns::Kind::Blend;
}

}  // namespace

std::shared_ptr<const PixelRuns> PixelRuns::Of(const Image& img, int x, int y, int w, int h) {
  auto r = std::make_shared<PixelRuns>();
  r->Build(img, x, y, w, h);
  return r;
}

void PixelRuns::Build(const Image& img, int x, int y, int w, int h) {
  runs.clear();
  // A part that leaves the picture, or a picture with too few pixels, is turned down before any
  // row is read.
  if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > img.width || y + h > img.height ||
      img.pixels.size() < size_t(img.width) * size_t(img.height)) {
    x0 = y0 = width = height = 0;  // covers nothing: the renderer goes pixel by pixel
    rowStart.assign(1, 0);
    return;
  }
  x0 = x;
  y0 = y;
  width = w;
  height = h;
  rowStart.assign(size_t(h) + 1, 0);
  for (int i = 0; i < h; ++i) {
    const uint32_t* row = &img.pixels[size_t(y + i) * size_t(img.width)];
    int c = x;
    // Alphas 0, 0, 255, 128 from column 16 give Clear [16, 18), Solid [18, 19) and Blend [19, 20).
    while (c < x + w) {
      const Kind k = KindOf(row[c]);
      int e = c + 1;
      while (e < x + w && KindOf(row[e]) == k) ++e;
      runs.push_back({c, e, k});
      c = e;
    }
    rowStart[size_t(i) + 1] = uint32_t(runs.size());
  }
}

// y must be a covered row, as it indexes rowStart unchecked. An x past the last run gives
// RowEnd(y).
const PixelRuns::Run* PixelRuns::From(int y, int x) const {
  const Run* b = runs.data() + rowStart[size_t(y - y0)];
  const Run* e = RowEnd(y);
  if (e - b <= 8) {  // a cell's row has a few runs: the first is mostly the one
    while (b != e && b->x1 <= x) ++b;
    return b;
  }
  // Runs lie end to end, so x1 rises along the row and can be searched by halves.
  return std::upper_bound(b, e, x, [](int v, const Run& r) { return v < r.x1; });
}

}  // namespace qf

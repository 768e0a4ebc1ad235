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

std::shared_ptr<const PixelRuns> PixelRuns::Of(const Image& img) {
  auto r = std::make_shared<PixelRuns>();
  r->Build(img);
  return r;
}

void PixelRuns::Build(const Image& img) {
  width = img.width;
  height = img.height;
  runs.clear();
  rowStart.assign(size_t(std::max(0, height)) + 1, 0);
  if (width <= 0 || height <= 0 || img.pixels.size() < size_t(width) * size_t(height)) {
    width = height = 0;
    rowStart.assign(1, 0);
    return;
  }
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = &img.pixels[size_t(y) * size_t(width)];
    int x = 0;
    while (x < width) {
      const Kind k = KindOf(row[x]);
      int e = x + 1;
      while (e < width && KindOf(row[e]) == k) ++e;
      runs.push_back({x, e, k});
      x = e;
    }
    rowStart[size_t(y) + 1] = uint32_t(runs.size());
  }
}

const PixelRuns::Run* PixelRuns::From(int y, int x) const {
  const Run* b = runs.data() + rowStart[size_t(y)];
  const Run* e = RowEnd(y);
  return std::upper_bound(b, e, x, [](int v, const Run& r) { return v < r.x1; });
}

}  // namespace qf

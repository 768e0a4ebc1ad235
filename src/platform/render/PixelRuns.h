#pragma once
// Each row of a picture cut into runs of clear pixels (alpha 0), solid ones (alpha 255) and
// blended ones (anything between), made once when a picture sheet is loaded or a text is laid
// out. The renderer skips clear runs, copies solid ones whole and blends only the rest.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Image.h"

namespace qf {

struct PixelRuns {
  enum class Kind : uint8_t { Clear, Solid, Blend };
  struct Run {
    int x0, x1;  // [x0, x1) of the row
    Kind kind;
  };
  int width = 0, height = 0;
  std::vector<Run> runs;           // row after row, each row's runs left to right, end to end
  std::vector<uint32_t> rowStart;  // height + 1 entries: row y is runs[rowStart[y], rowStart[y+1])

  static std::shared_ptr<const PixelRuns> Of(const Image& img);
  void Build(const Image& img);
  // Whether the runs were made for a picture of this size (a picture replaced since is not).
  bool Fits(const Image& img) const { return img.width == width && img.height == height; }
  // The first run of row y that ends after x, and the end of the row's runs.
  const Run* From(int y, int x) const;
  const Run* RowEnd(int y) const { return runs.data() + rowStart[size_t(y) + 1]; }
};

}  // namespace qf

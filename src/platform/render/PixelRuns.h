#pragma once
// Each row of a picture (or of one cell of a sheet) cut into runs of clear pixels (alpha 0),
// solid ones (alpha 255) and blended ones (anything between), made once when a picture sheet is
// loaded or a text is laid out. The renderer skips clear runs, copies solid ones whole and
// blends only the rest.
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
  int x0 = 0, y0 = 0, width = 0, height = 0;  // the part of the picture they cover
  std::vector<Run> runs;           // row after row, each row's runs left to right, end to end
  std::vector<uint32_t> rowStart;  // height + 1 entries: row y0 + i is runs[rowStart[i], ..[i+1])

  // The runs of the part [x, x + w) x [y, y + h) of the picture (in the picture's columns).
  static std::shared_ptr<const PixelRuns> Of(const Image& img, int x, int y, int w, int h);
  void Build(const Image& img) { Build(img, 0, 0, img.width, img.height); }
  void Build(const Image& img, int x, int y, int w, int h);
  bool Covers(int x, int y, int w, int h) const {
    return x >= x0 && y >= y0 && x + w <= x0 + width && y + h <= y0 + height;
  }
  // The first run of picture row y that ends after column x, and the end of the row's runs.
  const Run* From(int y, int x) const;
  const Run* RowEnd(int y) const { return runs.data() + rowStart[size_t(y - y0) + 1]; }
};

}  // namespace qf

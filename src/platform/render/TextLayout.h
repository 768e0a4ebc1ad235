#pragma once
// Internal: the laid-out picture of a UiText, shared by the text module and the renderer.
#include <string>
#include <vector>

#include "platform/core/Sprite.h"
#include "platform/render/PixelRuns.h"
#include "platform/ui/UiText.h"

namespace qf {

struct TextCache {
  std::string text;
  int k = 0;
  int wrapPx = 0;
  TextAlign align{};
  float lineSpacing = 1;
  Image mask;       // white with alpha; one font pixel = k x k pixels
  PixelRuns runs;   // the mask's runs of ink and gaps
  int fontPxW = 0;  // laid-out size in font pixels (before k)
  int fontPxH = 0;
  // Each glyph's cell in the mask, in font pixels, [x0, x1) x [y0, y1): from its picture's
  // left edge to the next glyph's, one line high. Leaning text places the cells one by one.
  struct Cell {
    int x0, x1, y0, y1;
  };
  std::vector<Cell> cells;
};

int TextPixelMultiple(int fontSize, float scale);
const TextCache& TextLayout(const UiText& t, int k, int wrapPx);
Vec2 MeasureText(const UiText& t, float scale);

}  // namespace qf

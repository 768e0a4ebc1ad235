#pragma once
// Internal: the laid-out picture of a UiText, shared by the text module and the renderer.
#include <string>

#include "platform/core/Sprite.h"
#include "platform/ui/UiText.h"

namespace qf {

struct TextCache {
  std::string text;
  int k = 0;
  int wrapPx = 0;
  TextAlign align{};
  float lineSpacing = 1;
  Image mask;       // white with alpha; one font pixel = k x k pixels
  int fontPxW = 0;  // laid-out size in font pixels (before k)
  int fontPxH = 0;
};

int TextPixelMultiple(int fontSize, float scale);
const TextCache& TextLayout(const UiText& t, int k, int wrapPx);
Vec2 MeasureText(const UiText& t, float scale);

}  // namespace qf

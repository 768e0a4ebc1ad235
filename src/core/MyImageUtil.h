#pragma once
// Colour and opacity of the UI image; opacity is the alpha alone, red, green and blue are kept.
#include "platform/ui/UiImage.h"

namespace qf {

class MyImageUtil {
 public:
  MyImageUtil() = delete;

  static void SetColor(UiImage& image, float r, float g, float b, float a);
  static void SetOpacity(UiImage& image, float opacity);

  // The same on a pointer; a missing node or widget is skipped.
  static void SetColor(UiImage* image, float r, float g, float b, float a) {
    if (image) SetColor(*image, r, g, b, a);
  }
  static void SetOpacity(UiImage* image, float opacity) {
    if (image) SetOpacity(*image, opacity);
  }
};

}  // namespace qf

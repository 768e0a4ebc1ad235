#pragma once
// Colour and opacity of a UI text; opacity is the alpha alone, red, green and blue are kept.
#include "platform/ui/UiText.h"

namespace qf {

class MyTextUtil {
 public:
  MyTextUtil() = delete;

  static void SetColor(UiText& text, float r, float g, float b, float a);
  static void SetOpacity(UiText& text, float opacity);

  // The same on a pointer; a missing node or widget is skipped.
  static void SetColor(UiText* text, float r, float g, float b, float a) {
    if (text) SetColor(*text, r, g, b, a);
  }
  static void SetOpacity(UiText* text, float opacity) {
    if (text) SetOpacity(*text, opacity);
  }
};

}  // namespace qf

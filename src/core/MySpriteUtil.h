#pragma once
// Colour and opacity of a world-space sprite renderer; opacity is the alpha alone, red, green and
// blue are kept.
#include "platform/render/SpriteRenderer.h"

namespace qf {

class MySpriteUtil {
 public:
  MySpriteUtil() = delete;

  static void SetColor(SpriteRenderer& sprite, float r, float g, float b, float a);
  static void SetOpacity(SpriteRenderer& sprite, float opacity);

  // The same on a pointer; a missing node or widget is skipped.
  static void SetColor(SpriteRenderer* sprite, float r, float g, float b, float a) {
    if (sprite) SetColor(*sprite, r, g, b, a);
  }
  static void SetOpacity(SpriteRenderer* sprite, float opacity) {
    if (sprite) SetOpacity(*sprite, opacity);
  }
};

}  // namespace qf

/*
 * Replaces a sprite's whole colour, or only its alpha through a read, change and write.
 */
#include "core/MySpriteUtil.h"

namespace qf {

void MySpriteUtil::SetColor(SpriteRenderer& sprite, float r, float g, float b, float a) {
  sprite.SetColor({r, g, b, a});
}

void MySpriteUtil::SetOpacity(SpriteRenderer& sprite, float opacity) {
  Color c = sprite.GetColor();
  c.a = opacity;
  sprite.SetColor(c);
}

}  // namespace qf

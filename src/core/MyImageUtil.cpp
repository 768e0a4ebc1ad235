/*
 * Sets a whole colour, or reads it back to swap in a new alpha.
 */
#include "core/MyImageUtil.h"

namespace qf {

void MyImageUtil::SetColor(UiImage& image, float r, float g, float b, float a) {
  image.SetColor({r, g, b, a});
}

void MyImageUtil::SetOpacity(UiImage& image, float opacity) {
  Color c = image.GetColor();
  c.a = opacity;
  image.SetColor(c);
}

}  // namespace qf

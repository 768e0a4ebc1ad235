/*
 * Gives a text a new colour, or fetches the present one and changes its alpha.
 */
#include "core/MyTextUtil.h"

namespace qf {

void MyTextUtil::SetColor(UiText& text, float r, float g, float b, float a) {
  text.SetColor({r, g, b, a});
}

void MyTextUtil::SetOpacity(UiText& text, float opacity) {
  Color c = text.GetColor();
  c.a = opacity;
  text.SetColor(c);
}

}  // namespace qf

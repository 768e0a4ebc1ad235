/*
 * Gets a text's size from MeasureText, which receives the whole component.
 */
#include "platform/ui/UiText.h"

#include "platform/render/TextLayout.h"

namespace qf {

Vec2 UiText::PreferredSize() const { return MeasureText(*this, 1.0f); }

}  // namespace qf

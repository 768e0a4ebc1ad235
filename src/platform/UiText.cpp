/*
 * Gets a text's preferred size from MeasureText at scale 1.
 */
#include "platform/UiText.h"

#include "platform/TextLayout.h"

namespace qf {

Vec2 UiText::PreferredSize() const { return MeasureText(*this, 1.0f); }

}  // namespace qf

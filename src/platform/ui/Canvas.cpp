/*
 * Keeps the canvas node's UiRect at the engine's logical screen size. Awake adds the rectangle if
 * it is missing and pins it to the origin; Update sets the size again, so a resized screen is
 * followed.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/ui/UiRect.h"

namespace qf {

void Canvas::Awake() {
  UiRect* r = GetNode()->GetComponent<UiRect>();
  if (!r) r = GetNode()->AddComponent<UiRect>();
  r->SetPivot({0, 0});
  r->SetAnchor({0, 0});
  r->SetSize({Width(), Height()});
}

void Canvas::Update(float) {
  if (UiRect* r = GetNode()->GetComponent<UiRect>()) r->SetSize({Width(), Height()});
}

float Canvas::Width() const { return float(Engine::Get().logicalW); }
float Canvas::Height() const { return float(Engine::Get().logicalH); }

}  // namespace qf

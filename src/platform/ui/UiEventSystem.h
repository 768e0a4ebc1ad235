#pragma once
// The event system behind the widgets (internal to the platform layer): how a pointer finds the
// widget it acts on (raycast on the canvases, topmost first), press, drag and wheel routing, and
// which input field has the keyboard.
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Node.h"
#include "platform/ui/UiPointer.h"

namespace qf {

class Canvas;
class UiInputField;

enum class PointerPhase { Down, Move, Up, Wheel };

// Transform from a UI node's own space to canvas units.
Affine2 CanvasMatrix(const Node& n);
// Every active canvas, lowest sort order first (the drawing order).
std::vector<Canvas*> UiCanvasesInOrder();
// The topmost raycast target of every canvas under a canvas point.
Node* UiRaycast(Vec2 p);
void UiSetFocus(UiInputField* field);
UiInputField* UiFocused();
// Once per frame before the pointer events: forgets handlers whose nodes went or were hidden.
void UiBeginFrame();
void UiHandlePointer(PointerPhase phase, const PointerEvent& e);
// When an engine ends: no pointer is down and no field has focus.
void UiResetEvents();

}  // namespace qf

/*
 * Empty handlers: frame starts and pointer events have no effect here.
 */
#include "platform/UiPointer.h"

namespace qf {

enum class PointerPhase { Down, Move, Up, Wheel };

void UiBeginFrame() {}
void UiHandlePointer(PointerPhase, const PointerEvent&) {}

}  // namespace qf

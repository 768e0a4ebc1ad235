#pragma once
// The page's own text field: a hidden <input> laid over the game's focused field, so that a
// phone brings up its keyboard (Japanese input included) and a computer's keys type into it.
// What the player composes shows in the game's field while composing; what is committed reaches
// the game's field as typed text and Backspaces, Enter ends editing; the game's field keeps its
// own rules (length cut, allowed characters), and the page's field is set back to what the game
// kept. The page's side is page/textfield.js (Module.qfTextInput).
#include <string>

#include "platform/core/Math.h"

namespace qf::web {

// Whether the page has its own field (else the keys type into the game's field directly).
bool PageHasTextField();
// Lays the page's field over the game's (CSS pixels of the window) and gives it the keys.
void StartPageTextField(double left, double top, double width, double height);
void StopPageTextField();
// The game's field's text, whenever it changes while it is focused.
void SetPageTextFieldText(const std::string& text);
// Inside the end of a touch (a gesture the browser lets bring up the keyboard): focuses the page's
// field when the game's field takes the typing, or when the touch ended over an input field the
// game is about to focus (a tap quicker than a frame).
void FocusPageTextFieldInGesture(Vec2 canvasPoint, bool gameFieldFocused);

}  // namespace qf::web

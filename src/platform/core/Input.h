#pragma once
// Input of the frame: pointers (mouse and fingers) in canvas units (origin bottom-left, y up),
// the back key (Escape, the Android back key, a controller's Back/B), game commands from keys and
// controllers, and text input. The state changes only between frames. Headless runs and tests
// inject input through the same class; the injected events are handled at the start of the
// next frame, in order, exactly as the SDL backend's events are.
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace qf {

// Commands the game can bind to keys and controller buttons.
enum class InputCommand {
  Left,     // Left arrow, A, D-pad left, left stick
  Right,    // Right arrow, D, D-pad right, left stick
  Up,       // Up arrow, W, Space, D-pad up, controller A  (hop)
  Down,     // Down arrow, S, D-pad down
  Confirm,  // Enter, controller Start
  Back,     // Escape, Android back, controller B / Back
  Count
};

struct Touch {
  int id = 0;
  Vec2 position;
  bool began = false;  // went down this frame
  bool ended = false;  // went up this frame
};

class Input {
 public:
  // --- pointer ---
  static bool PointerHeld();      // the first pointer is down
  static bool PointerPressed();   // went down this frame
  static bool PointerReleased();  // went up this frame
  static Vec2 PointerPosition();  // of the first pointer, canvas units
  static const std::vector<Touch>& Touches();
  // With multi-touch off (the game's choice) only the first finger counts; others are ignored
  // until every finger is up.
  static void SetMultiTouch(bool on);
  static bool MultiTouch();

  // --- keys ---
  static bool BackKeyHeld();
  static bool CommandHeld(InputCommand c);
  static bool CommandPressed(InputCommand c);  // went down this frame
  // Any key by its SDL name ("Return", "A", "F11"); held this frame.
  static bool KeyHeld(const std::string& sdlKeyName);

  // --- text (the focused input field takes it) ---
  static const std::string& TextTyped();    // committed text of this frame (UTF-8)
  static const std::string& Composition();  // IME text being composed, "" when none
  static int Backspaces();                  // Backspace presses this frame
  static bool ReturnPressed();
  static void StartTextInput(Vec2 canvasPos, Vec2 size);
  static void StopTextInput();
  static bool TextInputActive();
  // The focused field tells the system its text (every frame it is focused, and at once when it
  // changes), for a system field of its own that must hold the same text.
  static void SetTextInputContent(const std::string& utf8);

  // --- injection (tests, scripted runs) ---
  static void InjectPointerDown(Vec2 canvasPos, int id = 0);
  static void InjectPointerMove(Vec2 canvasPos, int id = 0);
  static void InjectPointerUp(Vec2 canvasPos, int id = 0);
  static void InjectWheel(float steps, Vec2 canvasPos);
  static void InjectKey(const std::string& sdlKeyName, bool down);
  static void InjectCommand(InputCommand c, bool down);
  static void InjectBackKey(bool down);
  static void InjectText(const std::string& utf8);
  static void InjectComposition(const std::string& utf8);
  static void InjectBackspace();
  static void InjectReturn();
};

}  // namespace qf

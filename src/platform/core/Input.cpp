/*
 * Collects input as queued events and, once a frame, folds them into one shared state that the
 * rest of the frame polls. The Inject functions only append to the queue; InputBeginFrame drains
 * it in order, updates touches, commands and text, and passes pointer events on to the widgets.
 * Presses, releases and typed text last one frame, while held keys and an unfinished composition
 * carry over. InputBeginFrame has to run before the frame's readers, since it also clears the
 * previous frame's edges.
 */
#include "platform/core/Input.h"

#include <array>
#include <set>

#include "platform/core/Engine.h"
#include "platform/ui/UiEventSystem.h"

namespace qf {

namespace {

// One queued event; kind decides which fields count, and text doubles as the key's name for Key.
// The Inject functions fill it by position, so the order of the fields matters.
struct Raw {
  enum Kind { PDown, PMove, PUp, Wheel, Key, Command, Text, Compose, Backspace, Return } kind;
  int id = 0;
  Vec2 pos;
  float wheel = 0;
  bool down = false;
  int command = 0;
  std::string text;
};

struct State {
  std::vector<Raw> queue;
  std::vector<Touch> touches;
  bool multiTouch = true;
  int primary = -1;  // the finger that counts while multi-touch is off
  bool firstHeld = false, firstPressed = false, firstReleased = false;
  Vec2 firstPos;
  std::array<int, int(InputCommand::Count)> heldCount{};  // keys/buttons holding each command
  std::array<bool, int(InputCommand::Count)> pressed{};
  std::set<std::string> keysHeld;
  bool backKey = false;
  std::string typed, composition;
  int backspaces = 0;
  bool returnPressed = false;
  bool textActive = false;
  // Where fingers 0 to 15 last went down, indexed by id; other ids have no slot.
  std::vector<Vec2> pressPos = std::vector<Vec2>(16);
};

State& S() {
  static State s;
  return s;
}

// Gives -1 for a key bound to no command, which SetCommand ignores; KeyHeld still reports such a
// key.
int CommandOfKey(const std::string& k) {
  if (k == "Left" || k == "A") return int(InputCommand::Left);
  if (k == "Right" || k == "D") return int(InputCommand::Right);
  if (k == "Up" || k == "W" || k == "Space") return int(InputCommand::Up);
  if (k == "Down" || k == "S") return int(InputCommand::Down);
  if (k == "Return" || k == "Keypad Enter") return int(InputCommand::Confirm);
  if (k == "Escape" || k == "AC Back") return int(InputCommand::Back);
  return -1;
}

// Counts holders so that two keys can share a command: with Left and A both down the count is 2,
// and letting go of one leaves it held. Only the step from 0 to 1 counts as a press.
void SetCommand(int c, bool down) {
  State& s = S();
  if (c < 0) return;
  if (down) {
    if (s.heldCount[size_t(c)] == 0) s.pressed[size_t(c)] = true;
    ++s.heldCount[size_t(c)];
  } else if (s.heldCount[size_t(c)] > 0) {
    --s.heldCount[size_t(c)];
  }
}

// Also finds a finger lifted this frame. The pointer goes stale once touches grows or shrinks.
Touch* FindTouch(int id) {
  for (auto& t : S().touches)
    if (t.id == id) return &t;
  return nullptr;
}

}  // namespace

// Also drops events still queued and turns multi-touch back on.
void InputResetAll() { S() = State{}; }

// Start of a frame: apply the queued events in order, and hand pointer events to the widgets.
void InputBeginFrame() {
  State& s = S();
  // Lifted touches stay listed for the frame they ended in, so readers of Touches() can see the
  // end; they go here.
  std::erase_if(s.touches, [](const Touch& t) { return t.ended; });
  for (auto& t : s.touches) t.began = false;
  s.firstPressed = s.firstReleased = false;
  s.pressed.fill(false);
  s.typed.clear();
  s.backspaces = 0;
  s.returnPressed = false;
  UiBeginFrame();
  std::vector<Raw> q;
  // Events injected by a widget's handler land in the emptied queue and wait for the next frame,
  // leaving this loop's vector untouched.
  q.swap(s.queue);
  for (auto& r : q) {
    switch (r.kind) {
      case Raw::PDown: {
        // The ignored finger never enters touches, so its later moves and lift find nothing and
        // are dropped too.
        if (!s.multiTouch && s.primary >= 0 && s.primary != r.id) break;  // a second finger
        if (FindTouch(r.id)) break;
        if (!s.multiTouch) s.primary = r.id;
        s.touches.push_back({r.id, r.pos, true, false});
        if (s.touches.size() == 1 || r.id == s.touches.front().id) {
          s.firstHeld = true;
          s.firstPressed = true;
          s.firstPos = r.pos;
        }
        if (r.id >= 0 && r.id < 16) s.pressPos[size_t(r.id)] = r.pos;
        PointerEvent e{r.id, r.pos, r.pos, {0, 0}, 0};
        UiHandlePointer(PointerPhase::Down, e);
        break;
      }
      case Raw::PMove: {
        Touch* t = FindTouch(r.id);
        if (!t) {
          // a mouse moving without a button: only the position
          if (r.id == 0 && s.touches.empty()) s.firstPos = r.pos;
          break;
        }
        Vec2 delta = r.pos - t->position;
        t->position = r.pos;
        if (t == &s.touches.front()) s.firstPos = r.pos;
        // An id without a slot reports its current position as the press point, so it appears not
        // to have moved from there.
        Vec2 press = r.id >= 0 && r.id < 16 ? s.pressPos[size_t(r.id)] : r.pos;
        UiHandlePointer(PointerPhase::Move, {r.id, r.pos, press, delta, 0});
        break;
      }
      case Raw::PUp: {
        Touch* t = FindTouch(r.id);
        if (!t) break;
        bool first = t == &s.touches.front();
        t->position = r.pos;
        t->ended = true;
        if (first) {
          s.firstHeld = false;
          s.firstReleased = true;
          s.firstPos = r.pos;
        }
        // Frees the place, so the next finger down can become the one that counts.
        if (r.id == s.primary) s.primary = -1;
        Vec2 press = r.id >= 0 && r.id < 16 ? s.pressPos[size_t(r.id)] : r.pos;
        UiHandlePointer(PointerPhase::Up, {r.id, r.pos, press, {0, 0}, 0});
        break;
      }
      case Raw::Wheel:
        UiHandlePointer(PointerPhase::Wheel, {0, r.pos, r.pos, {0, 0}, r.wheel});
        break;
      case Raw::Key: {
        if (r.down) {
          // A repeated down for a held key inserts nothing, so auto-repeat cannot raise the
          // command's count above what one release takes back.
          if (s.keysHeld.insert(r.text).second) SetCommand(CommandOfKey(r.text), true);
          if (r.text == "Escape" || r.text == "AC Back") s.backKey = true;
        } else {
          if (s.keysHeld.erase(r.text)) SetCommand(CommandOfKey(r.text), false);
          if (r.text == "Escape" || r.text == "AC Back")
            s.backKey = s.keysHeld.count("Escape") || s.keysHeld.count("AC Back");
        }
        break;
      }
      case Raw::Command: SetCommand(r.command, r.down); break;
      case Raw::Text:
        s.typed += r.text;
        // Committed text takes the place of the composition that led to it.
        s.composition.clear();
        break;
      case Raw::Compose: s.composition = r.text; break;
      case Raw::Backspace: ++s.backspaces; break;
      // Separate from the Return key, which arrives as Key and raises Confirm instead.
      case Raw::Return: s.returnPressed = true; break;
    }
  }
}

bool Input::PointerHeld() { return S().firstHeld; }
// Can be true together with PointerReleased when a tap starts and ends within one batch.
bool Input::PointerPressed() { return S().firstPressed; }
bool Input::PointerReleased() { return S().firstReleased; }
Vec2 Input::PointerPosition() { return S().firstPos; }
const std::vector<Touch>& Input::Touches() { return S().touches; }
void Input::SetMultiTouch(bool on) { S().multiTouch = on; }
bool Input::MultiTouch() { return S().multiTouch; }

// A tap shorter than a frame (down and up between two frames) still counts as held for that frame,
// so the scene's edge check sees it.
bool Input::BackKeyHeld() {
  const size_t back = size_t(InputCommand::Back);
  // After such a tap backKey is false and the count is 0; only pressed is still true.
  return S().backKey || S().heldCount[back] > 0 || S().pressed[back];
}
// False for a tap that fits in one batch; CommandPressed does report it.
bool Input::CommandHeld(InputCommand c) { return S().heldCount[size_t(c)] > 0; }
bool Input::CommandPressed(InputCommand c) { return S().pressed[size_t(c)]; }
bool Input::KeyHeld(const std::string& k) { return S().keysHeld.count(k) > 0; }

const std::string& Input::TextTyped() { return S().typed; }
const std::string& Input::Composition() { return S().composition; }
int Input::Backspaces() { return S().backspaces; }
bool Input::ReturnPressed() { return S().returnPressed; }

void Input::StartTextInput(Vec2 pos, Vec2 size) {
  // Set even without a backend, so TextInputActive answers the same there.
  S().textActive = true;
  if (Engine::Exists() && Engine::Get().backend)
    Engine::Get().backend->StartTextInput(int(pos.x), int(pos.y), int(size.x), int(size.y));
}
void Input::StopTextInput() {
  if (!S().textActive) return;
  S().textActive = false;
  // Unfinished composition would otherwise outlive the field, as no frame start clears it.
  S().composition.clear();
  if (Engine::Exists() && Engine::Get().backend) Engine::Get().backend->StopTextInput();
}
bool Input::TextInputActive() { return S().textActive; }
void Input::SetTextInputContent(const std::string& utf8) {
  if (!S().textActive) return;
  if (Engine::Exists() && Engine::Get().backend) Engine::Get().backend->TextInputContent(utf8);
}

// Nothing changes until the next InputBeginFrame: events from PumpEvents count in the same frame,
// those from a frame hook in the following one.
void Input::InjectPointerDown(Vec2 p, int id) {
  S().queue.push_back({Raw::PDown, id, p, 0, true, 0, {}});
}
void Input::InjectPointerMove(Vec2 p, int id) {
  S().queue.push_back({Raw::PMove, id, p, 0, false, 0, {}});
}
void Input::InjectPointerUp(Vec2 p, int id) {
  S().queue.push_back({Raw::PUp, id, p, 0, false, 0, {}});
}
void Input::InjectWheel(float steps, Vec2 p) {
  S().queue.push_back({Raw::Wheel, 0, p, steps, false, 0, {}});
}
void Input::InjectKey(const std::string& k, bool down) {
  S().queue.push_back({Raw::Key, 0, {}, 0, down, 0, k});
}
void Input::InjectCommand(InputCommand c, bool down) {
  S().queue.push_back({Raw::Command, 0, {}, 0, down, int(c), {}});
}
// Sent as a key, so it feeds KeyHeld, backKey and the Back command alike.
void Input::InjectBackKey(bool down) { InjectKey("AC Back", down); }
void Input::InjectText(const std::string& t) {
  S().queue.push_back({Raw::Text, 0, {}, 0, false, 0, t});
}
void Input::InjectComposition(const std::string& t) {
  S().queue.push_back({Raw::Compose, 0, {}, 0, false, 0, t});
}
void Input::InjectBackspace() { S().queue.push_back({Raw::Backspace, 0, {}, 0, false, 0, {}}); }
void Input::InjectReturn() { S().queue.push_back({Raw::Return, 0, {}, 0, false, 0, {}}); }

}  // namespace qf

#pragma once
// The page's own text field (a hidden <input> that brings up the phone's keyboard) holds the
// game's field's text; when the player changes it, the change reaches the game as the keys the
// game's field understands: so many Backspaces, then the text typed. Plain C++, so the desktop
// tests check it.
#include <string>

namespace qf::web {

struct FieldEdit {
  int backspaces = 0;  // characters taken off the end
  std::string typed;   // then typed at the end
};

// The edit that turns `before` into `after` (both UTF-8): what follows their longest common
// start of whole characters is taken off and typed anew. A stray byte of a broken sequence
// counts as one character.
FieldEdit EditBetween(const std::string& before, const std::string& after);

}  // namespace qf::web

#pragma once
// What the game shows right now, as one line of JSON, for whoever drives the page from outside
// (the browser test, the browser bench): the scene, the world's state, the buttons, sliders and
// touch areas a finger can reach (with where they are in canvas units: origin at the bottom-left
// of the game's picture, y up), whether the boards are open, and the player's record. It only
// reads: asking for it changes nothing in the game.
#include <string>

namespace qf {

std::string PageStatusJson();

}  // namespace qf

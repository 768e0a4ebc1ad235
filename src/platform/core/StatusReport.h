#pragma once
// What the game shows right now, as one line of JSON, for whoever drives the program from
// outside: the page gives it to the browser's tests and benches as Module.qfStatus(). The game
// sets the one reporter; Report() is "{}" without one. Asking changes nothing in the game.
#include <functional>
#include <string>

namespace qf::StatusReport {

using Reporter = std::function<std::string()>;
void SetReporter(Reporter reporter);
std::string Report();

}  // namespace qf::StatusReport

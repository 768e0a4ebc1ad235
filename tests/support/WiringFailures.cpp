// Built into every test program that runs the engine: a component whose scene fields are not
// wired fails the running test with the wiring message, instead of aborting the program.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Wiring.h"

namespace {

const bool kWiringFailsTests = [] {
  qf::Wiring::SetFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
  return true;
}();

}  // namespace

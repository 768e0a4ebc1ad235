/*
 * A component's own list of required fields becomes either a pass or one failure report. Check()
 * has the component fill a WiringCheck; if names are missing, it disables the component and builds
 * a message from class, fields and scene. The mode then selects the log or the process-wide
 * failure handler, with the aborting default when none is installed.
 */
#include "platform/core/Wiring.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scenes.h"

namespace qf {

namespace {

Wiring::Handler& FailureHandler() {
  static Wiring::Handler handler;
  return handler;
}

void DefaultFailure(const std::string& message) {
  // Straight to stderr: the log may be quiet (tests, benches), and this message must be seen.
  std::fprintf(stderr, "wiring: %s\n", message.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace

std::string Wiring::Message(std::string_view component, const std::vector<std::string>& missing,
                            std::string_view scene) {
  std::string fields;
  for (size_t i = 0; i < missing.size(); ++i) {
    if (i > 0) fields += ", ";
    fields += missing[i];
  }
  std::string out(component);
  // Fields A and B of Row with an empty scene give "Row: A, B are not wired (no scene builder)".
  out += ": " + fields + (missing.size() > 1 ? " are" : " is") + " not wired (";
  out += scene.empty() ? std::string_view("no scene") : scene;
  out += " builder)";
  return out;
}

std::string Wiring::ClassName(const Component& component) {
  const char* mangled = typeid(component).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : mangled;
  // The demangler's buffer comes from malloc, so it is released with free, which also accepts the
  // null left by a failure.
  std::free(demangled);
  // The last name outside any template arguments: "qf::(anonymous namespace)::Probe" -> "Probe".
  size_t cut = 0;
  int depth = 0;
  for (size_t i = 0; i + 1 < name.size(); ++i) {
    if (name[i] == '<') ++depth;
    if (name[i] == '>') --depth;
    // Separators inside angle brackets are skipped: "a::Box<b::C>" gives "Box<b::C>", not "C>".
    if (depth == 0 && name[i] == ':' && name[i + 1] == ':') cut = i + 2;
  }
  return name.substr(cut);
}

bool Wiring::Check(Component& component, Mode mode) {
  // A component that failed before is refused again without a second report.
  if (component.miswired_) return false;
  WiringCheck check;
  component.CheckWiring(check);
  if (check.Missing().empty()) return true;
  // Marked before reporting, so the component is already stopped if the handler throws.
  component.miswired_ = true;
  component.enabled_ = false;
  const std::string scene = Engine::Exists() ? Scenes::Current() : std::string();
  const std::string message = Message(ClassName(component), check.Missing(), scene);
  if (mode == Mode::Log) {
    Log::Write(message);
  } else if (FailureHandler()) {
    FailureHandler()(message);
  } else {
    DefaultFailure(message);
  }
  return false;
}

Wiring::Handler Wiring::SetFailureHandler(Handler handler) {
  Handler previous = std::move(FailureHandler());
  FailureHandler() = std::move(handler);
  return previous;
}

}  // namespace qf

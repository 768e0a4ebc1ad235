#pragma once
// The wiring check: a scene's builder hands its components plain pointers to the nodes and
// components they work with (their upper-case fields). Each component names those fields once,
// in CheckWiring, and the engine checks them right before the component's first Start:
//
//   void CheckWiring(WiringCheck& w) const override {
//     w.need(TXT_VERSION, "TXT_VERSION");       // every builder sets it
//     w.optional(IMG_ICON, "IMG_ICON");         // left empty by some builders (say which)
//     w.needList(LIST_ROW, "LIST_ROW");         // not empty, no null element
//   }
//
// A field that is not wired is reported as "OptionBoard: TXT_VERSION is not wired (MainScene
// builder)". With assertions on (NDEBUG not defined) the report goes to the failure handler,
// which by default writes it to stderr and aborts (tests install one that fails the test); in
// release builds it is one log line. Either way the component never starts and never updates:
// it stays disabled, and its check is not made again.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

class Component;

class WiringCheck {
 public:
  // A field every builder of the component must set (a pointer, a std::function, ...).
  template <class T>
  WiringCheck& need(const T& field, std::string_view name) {
    if (!static_cast<bool>(field)) missing_.emplace_back(name);
    return *this;
  }
  // A field that is empty by design in some scenes; the component checks it where it uses it.
  // It is named here so that a reader sees every wired field in one place.
  template <class T>
  WiringCheck& optional(const T& field, std::string_view name) {
    (void)field;
    (void)name;
    return *this;
  }
  // A list of wired elements: it must not be empty, and no element may be null.
  template <class List>
  WiringCheck& needList(const List& list, std::string_view name) {
    if (list.empty()) {
      missing_.emplace_back(name);
      return *this;
    }
    return needEach(list, name);
  }
  // A list that may be empty, but whose elements must all be wired.
  template <class List>
  WiringCheck& needEach(const List& list, std::string_view name) {
    size_t i = 0;
    for (const auto& e : list) {
      if (!static_cast<bool>(e))
        missing_.push_back(std::string(name) + "[" + std::to_string(i) + "]");
      ++i;
    }
    return *this;
  }

  const std::vector<std::string>& Missing() const { return missing_; }

 private:
  std::vector<std::string> missing_;
};

class Wiring {
 public:
  enum class Mode {
    Assert,  // the failure handler (builds with assertions)
    Log,     // one log line (release builds)
  };
  static constexpr Mode kBuildMode =
#ifdef NDEBUG
      Mode::Log;
#else
      Mode::Assert;
#endif

  // Runs the component's check. True when it may start; otherwise the failure is reported in the
  // given mode and the component is stopped for good (disabled, no Start, no Update). A stopped
  // component is not checked or reported again.
  static bool Check(Component& component, Mode mode = kBuildMode);

  // "Name: A is not wired (Scene builder)"; several fields: "Name: A, B are not wired (...)".
  static std::string Message(std::string_view component, const std::vector<std::string>& missing,
                             std::string_view scene);
  // The class name of a component, without its namespaces ("OptionBoard").
  static std::string ClassName(const Component& component);

  // Where assertion-mode failures go; an empty handler restores the default (stderr, abort).
  // Returns the handler it replaces.
  using Handler = std::function<void(const std::string& message)>;
  static Handler SetFailureHandler(Handler handler);
};

}  // namespace qf

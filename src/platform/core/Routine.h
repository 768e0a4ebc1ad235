#pragma once
// Routines: work spread over several frames, resumed once per frame after the frame is drawn.
//
// Two forms:
//   Routines::Start(owner, [state]() mutable { ...; return keepGoing; });
//     The step runs once per frame, after drawing, until it returns false.
//   Routines::Start(owner, MyRoutine());   where  Routine MyRoutine() { ...; co_await
//   WaitNextFrame{}; ... }
//     A C++20 coroutine; it can co_await WaitNextFrame{} (resume after the next frame is drawn),
//     WaitEndOfFrame{} (resume after the current frame is drawn) and WaitSeconds{s} (game time).
// A routine ends with its owner node (nullptr owner = the current scene, so it ends at the next
// scene load). Both forms first run in the frame they are started in, after drawing.
#include <cstdint>
#include <exception>
#include <functional>

#include "platform/core/Coroutine.h"

namespace qf {

class Node;

struct WaitNextFrame {};
struct WaitEndOfFrame {};
struct WaitSeconds {
  float seconds = 0;
};

class Routine {
 public:
  struct promise_type {
    // What the routine waits for: 0 none, 1 a frame, 2 game time.
    int waitKind = 0;
    double waitUntil = 0;
    std::exception_ptr error;
    Routine get_return_object() {
      return Routine(co::coroutine_handle<promise_type>::from_promise(*this));
    }
    co::suspend_always initial_suspend() noexcept { return {}; }
    co::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
    co::suspend_always await_transform(WaitNextFrame) {
      waitKind = 1;
      return {};
    }
    co::suspend_always await_transform(WaitEndOfFrame) {
      waitKind = 0;
      return {};
    }
    co::suspend_always await_transform(WaitSeconds w);
  };
  using Handle = co::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  // One resumption if its wait is over; false once the coroutine has finished.
  bool Step(uint64_t frame, double gameTime);
  bool Done() const { return !h_ || h_.done(); }

 private:
  Handle h_{};
  uint64_t lastFrame_ = ~uint64_t{0};
};

using RoutineId = uint64_t;

class Routines {
 public:
  static RoutineId Start(std::function<bool()> step) { return Start(nullptr, std::move(step)); }
  static RoutineId Start(Node* owner, std::function<bool()> step);
  static RoutineId Start(Node* owner, Routine routine);
  static RoutineId Start(Routine routine) { return Start(nullptr, std::move(routine)); }
  static void Stop(RoutineId id);
  static bool IsRunning(RoutineId id);
  static int Count();
};

}  // namespace qf

/*
 * Resumes coroutines whose wait is over, and starts, stops and counts routines in the list the
 * Engine singleton holds. Both Start forms append a slot under a fresh id, one with a step
 * function, the other with a coroutine. A co_await leaves its wait in the promise, where the
 * following Step reads it to decide whether to resume.
 */
#include "platform/core/Routine.h"

#include <exception>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace qf {

co::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
  waitKind = 2;
  waitUntil = Engine::Get().gameTime + double(w.seconds);
  return {};
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    // The old coroutine frame goes first, then the source is emptied, so a frame has one owner and
    // is destroyed once.
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

bool Routine::Step(uint64_t frame, double gameTime) {
  if (!h_ || h_.done()) return false;
  auto& p = h_.promise();
  // After a resumption in frame 7, another Step for frame 7 changes nothing; frame 8 resumes it.
  if (p.waitKind == 1 && frame == lastFrame_) return true;  // next frame, not this one
  // The small tolerance keeps rounding in the summed clock from costing an extra frame.
  if (p.waitKind == 2 && gameTime + 1e-9 < p.waitUntil) return true;
  lastFrame_ = frame;
  p.waitKind = 0;
  h_.resume();
  // Routines run after drawing, so "the end of this frame" has passed: both frame waits resume
  // in the next frame.
  if (p.waitKind == 0) p.waitKind = 1;
  if (p.error) {
    try {
      std::rethrow_exception(p.error);
    } catch (const std::exception& ex) {
      Log::Debug("routine failed: ", ex.what());
    } catch (...) {
      Log::Debug("routine failed");
    }
    return false;
  }
  return !h_.done();
}

RoutineId Routines::Start(Node* owner, std::function<bool()> step) {
  Engine& e = Engine::Get();
  auto slot = std::make_unique<Engine::RoutineSlot>();
  slot->id = e.nextRoutine++;
  slot->owner = owner;
  slot->step = std::move(step);
  RoutineId id = slot->id;
  e.routines.push_back(std::move(slot));
  return id;
}

RoutineId Routines::Start(Node* owner, Routine routine) {
  Engine& e = Engine::Get();
  auto slot = std::make_unique<Engine::RoutineSlot>();
  slot->id = e.nextRoutine++;
  slot->owner = owner;
  slot->co = std::make_unique<Routine>(std::move(routine));
  RoutineId id = slot->id;
  e.routines.push_back(std::move(slot));
  return id;
}

// Only marks the slot, so the list keeps its shape while others walk it.
void Routines::Stop(RoutineId id) {
  for (auto& r : Engine::Get().routines)
    if (r->id == id) r->stopped = true;
}

bool Routines::IsRunning(RoutineId id) {
  for (auto& r : Engine::Get().routines)
    if (r->id == id) return !r->stopped;
  return false;
}

int Routines::Count() {
  int n = 0;
  for (auto& r : Engine::Get().routines)
    if (!r->stopped) ++n;
  return n;
}

}  // namespace qf

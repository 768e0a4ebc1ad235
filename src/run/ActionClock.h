#pragma once
// The action clock that paces the hero's and the monsters' animations and, through them, when a
// monster slain by a strike leaves its step. It runs on across runs: the next run's first
// command is paced by the last run's tempo.
//
// Plain state, advanced by the world's frames and the hero's accepted commands.
#include <algorithm>

namespace qf {

struct ActionClock {
  static constexpr float MAX_ACTION_TIME = 0.9f;
  static constexpr float MIN_ACTION_TIME = 0.3f;

  // A frame begins: the time since the last accepted command grows.
  void Tick(float deltaTime) { mIntervalTimer += deltaTime; }

  // A frame's action step, after the world's state has stepped: a running action counts down.
  // Returns whether one was running, with its ratio (1 at its start, 0 at its end).
  bool Run(float deltaTime, float& ratio) {
    if (!(mNow > 0)) return false;
    mNow = std::max(0.0f, mNow - deltaTime);
    ratio = mMax > 0 ? mNow / mMax : 0.0f;
    return true;
  }

  // A command was accepted: the animation lasts twice the time since the previous command, so
  // the game follows the player's tempo: brisk for a fast player, never a wait for a slow one.
  // A fatal command plays the hero's death at the slowest pace.
  void Command(bool death) {
    mMax = std::clamp(2 * mIntervalTimer, MIN_ACTION_TIME, MAX_ACTION_TIME);
    mIntervalTimer = 0;
    if (death) mMax = MAX_ACTION_TIME;
    mNow = mMax;
  }

  // An action that is not the player's (the title's demo hop, the magma's catch) starts at the
  // current pace.
  void Restart() { mNow = mMax; }

  bool IsRunning() const { return mNow > 0; }

  bool operator==(const ActionClock&) const = default;

  float mNow = 0;            // time left of the running action
  float mMax = 0.75f;        // length of the running action
  float mIntervalTimer = 0;  // time since the last accepted command
};

}  // namespace qf

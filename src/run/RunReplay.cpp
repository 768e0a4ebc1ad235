/*
 * Plays a record through a fresh RunRules and gives back either the run's outcome and state hash
 * or the first reason to refuse it. The rules version and the set-up are checked before a RunRules
 * is built; then frames and commands are fed in their recorded order. One index into the command
 * list moves on as commands are taken, so the list must be sorted by frame. The hero has to die
 * exactly at the record's end.
 */
#include "run/RunReplay.h"

#include <cmath>
#include <string>

#include "core/GameConst.h"
#include "run/RunRules.h"

namespace qf {

namespace {

// Returns false so that the command lambda can store the reason and stop in one statement.
bool Fail(ReplayResult& result, std::string error) {
  result.ok = false;
  result.error = std::move(error);
  return false;
}

bool InRange(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }

}  // namespace

bool CheckRunSetup(const RunSetup& s, std::string& error) {
  if (s.magmaGuardNum < 0 || s.magmaGuardNum > GameConst::MAX_MAGMA_GUARD_NUM) {
    error = "magma guards out of range: " + std::to_string(s.magmaGuardNum);
    return false;
  }
  if (s.weaponSkin < WeaponId::ZERO || s.weaponSkin >= WeaponId::NUM) {
    error = "unknown weapon skin " + std::to_string(static_cast<int>(s.weaponSkin));
    return false;
  }
  if (s.armorSkin < ArmorId::ZERO || s.armorSkin >= ArmorId::NUM) {
    error = "unknown armour skin " + std::to_string(static_cast<int>(s.armorSkin));
    return false;
  }
  const ActionClock& c = s.clock;
  // mMax comes first because it is the upper bound of mNow: with an mMax of 0.5, an mNow of 0.6 is
  // refused.
  if (!InRange(c.mMax, ActionClock::MIN_ACTION_TIME, ActionClock::MAX_ACTION_TIME) ||
      !InRange(c.mNow, 0, c.mMax) || !InRange(c.mIntervalTimer, 0, 1e30f)) {
    error = "action clock out of range";
    return false;
  }
  if (!InRange(s.demoTimeLeft, 0, RunRules::TITLE_DEMO_HOP_TIME)) {
    error = "title demo timer out of range";
    return false;
  }
  return true;
}

ReplayResult ReplayRecord(const RunRecord& record) {
  ReplayResult result;
  if (record.rulesVersion != RunRecord::RULES_VERSION) {
    Fail(result, "a record of rules version " + std::to_string(record.rulesVersion) +
                     ", these rules are version " + std::to_string(RunRecord::RULES_VERSION));
    return result;
  }
  std::string error;
  if (!CheckRunSetup(record.setup, error)) {
    Fail(result, "set-up: " + error);
    return result;
  }

  RunRules rules(record.setup);
  const size_t frameNum = record.frameMicros.size();
  size_t next = 0;  // the next command
  uint32_t lastFrame = 0;
  auto runCommands = [&](size_t frame) {
    // Takes the whole group recorded for this frame: with commands at frames 0, 0 and 3, the call
    // for 0 runs two and the calls for 1 and 2 run none.
    while (next < record.commands.size() && record.commands[next].frame == frame) {
      const RunRecord::Command& c = record.commands[next];
      if (c.frame < lastFrame) return Fail(result, "commands out of order");
      if (static_cast<uint8_t>(c.command) >= RUN_COMMAND_NUM)
        return Fail(result, "unknown command at frame " + std::to_string(c.frame));
      if (rules.IsOver())
        return Fail(result, "a command after the hero died, at frame " + std::to_string(c.frame));
      if (!rules.Command(c.command))
        return Fail(result, "a command the run does not take, at frame " + std::to_string(c.frame));
      lastFrame = c.frame;
      ++next;
    }
    // With frames 5 and 3 in that order, the call for 5 takes the first and then finds 3 already
    // behind it.
    if (next < record.commands.size() && record.commands[next].frame < frame)
      return Fail(result, "commands out of order");
    return true;
  };

  for (size_t i = 0; i < frameNum; ++i) {
    if (!runCommands(i)) return result;
    // A fatal command recorded with frame i must be followed by no frame i, so its number equals
    // the frame count.
    if (rules.IsOver()) {
      Fail(result, "frames after the hero died, from frame " + std::to_string(i));
      return result;
    }
    const uint32_t micros = record.frameMicros[i];
    if (micros > RunRecord::MAX_FRAME_MICROS) {
      Fail(result, "frame " + std::to_string(i) + " is longer than the game's bound");
      return result;
    }
    rules.Frame(RunRecord::Seconds(micros));
  }
  // A run ended by a command, not by the magma, dies in this call.
  if (!runCommands(frameNum)) return result;
  if (next < record.commands.size()) {
    Fail(result, "a command beyond the record's last frame");
    return result;
  }
  if (!rules.IsOver()) {
    Fail(result, "the run does not end by its last frame");
    return result;
  }
  // Filled in only here, so a refused record keeps the default outcome and a hash of 0.
  result.ok = true;
  result.outcome = rules.Outcome();
  result.hash = rules.StateHash();
  return result;
}

}  // namespace qf

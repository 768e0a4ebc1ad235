#pragma once
// Re-plays a run's record with the rules of a run alone (no scene): what the server does with a
// sent run, and what a test compares with the live game.
#include <cstdint>
#include <string>

#include "run/RunOutcome.h"
#include "run/RunRecord.h"

namespace qf {

struct ReplayResult {
  bool ok = false;
  std::string error;  // why the record cannot be a run of these rules
  RunOutcome outcome;
  uint64_t hash = 0;  // RunRules::StateHash() at the hero's death
};

// Steps a fresh RunRules through the record: before frame i, the commands recorded with frame i,
// then Frame(Seconds(frameMicros[i])); after the last frame, commands with frame == frame count.
// Not ok (with a reason) for a record of other rules, a set-up the game cannot have made,
// commands outside the run (refused by the rules, after the hero died, out of order, or a frame
// beyond the record), frames after the hero died, a frame step above the game's bound, or a run
// that does not end by its last frame.
ReplayResult ReplayRecord(const RunRecord& record);

// Whether the set-up is one the game makes (guards within the shop's bound, known skins, a clock
// and a demo timer in their ranges); false with a reason.
bool CheckRunSetup(const RunSetup& setup, std::string& error);

}  // namespace qf

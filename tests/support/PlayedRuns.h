#pragma once
// Runs played by a small steady player with the rules alone, for tests and benches that need
// the record of a real run: what the server re-plays, with the columns an honest upload sends.
//
// The player taps every few frames; each tap is the command that climbs best among those that do
// not end the run at once (tried on a copy of the rules), forward first. It stops tapping at a
// score or after some play time, and the magma then ends the run as it would end anyone's.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "RunUpload.h"
#include "run/RunRecord.h"
#include "run/RunRules.h"

namespace qf::test {

struct PlayPlan {
  uint64_t seed = 1;
  int stopAtScore = std::numeric_limits<int>::max();  // taps no more once the score is this
  float stopAfterSeconds = std::numeric_limits<float>::infinity();  // ... or after this much play
  int tapFrames = 9;                                                // frames between two taps
  uint32_t frameMicros = 16667;                                     // about 60 frames a second
  // frames as a browser gives them instead: a 60 Hz display read through a clock of 100 us
  // steps, with now and then a frame dropped
  bool browserFrames = false;
  WeaponId::ID weapon = WeaponId::ID::ZERO;
  ArmorId::ID armor = ArmorId::ID::ZERO;
  int magmaGuards = 0;
};

struct PlayedRun {
  RunRecord record;
  RunOutcome outcome;
  std::string bytes;  // the record as it travels
};

// The player thinks this many taps ahead, each followed by its frames.
constexpr int LOOK_AHEAD = 3;

// The command and the frames until the next tap, on these rules; false when the hero died.
inline bool Survives(RunRules& rules, RunCommand c, int frames, uint32_t micros) {
  if (!rules.Command(c) || rules.IsOver()) return false;
  for (int i = 0; i < frames && !rules.IsOver(); ++i) rules.Frame(RunRecord::Seconds(micros));
  return !rules.IsOver();
}

// Whether some `depth` taps from here leave the hero alive.
inline bool HasWayOn(const RunRules& rules, int frames, uint32_t micros, int depth) {
  if (depth <= 0) return true;
  for (RunCommand c : {RunCommand::RIGHT, RunCommand::LEFT, RunCommand::HOP}) {
    RunRules tried = rules;
    if (Survives(tried, c, frames, micros) && HasWayOn(tried, frames, micros, depth - 1))
      return true;
  }
  return false;
}

inline PlayedRun PlayRun(const PlayPlan& plan) {
  PlayedRun run;
  RunRecord& rec = run.record;
  rec.setup.seed = plan.seed;
  rec.setup.magmaGuardNum = plan.magmaGuards;
  rec.setup.weaponSkin = plan.weapon;
  rec.setup.armorSkin = plan.armor;
  RunRules rules(rec.setup);
  std::mt19937_64 drops(plan.seed);
  double display = 0;    // microseconds, exact
  int64_t lastRead = 0;  // as the page's clock read it
  // far past the longest run the magma allows at these frame times: a safety net only
  const uint32_t most = 2000u * 1000000u / plan.frameMicros;
  uint32_t frame = 0;
  while (!rules.IsOver() && frame < most) {
    const RunOutcome now = rules.Outcome();
    const bool tapping = now.score < plan.stopAtScore && now.playTime < plan.stopAfterSeconds;
    if (tapping && frame % static_cast<uint32_t>(plan.tapFrames) == 0) {
      // the hero's floor is the one of the best score (it never goes down a floor); odd floors
      // are walked to the right
      const RunCommand forward = now.maxFloorNum % 2 ? RunCommand::RIGHT : RunCommand::LEFT;
      const RunCommand back = forward == RunCommand::RIGHT ? RunCommand::LEFT : RunCommand::RIGHT;
      const RunCommand order[] = {forward, RunCommand::HOP, back};
      int best = -1;
      RunCommand choice = forward;
      for (RunCommand c : order) {
        RunRules tried = rules;
        if (!Survives(tried, c, plan.tapFrames, plan.frameMicros) ||
            !HasWayOn(tried, plan.tapFrames, plan.frameMicros, LOOK_AHEAD - 1))
          continue;
        const int gain = tried.Outcome().score - now.score;
        if (gain > best) best = gain, choice = c;
      }
      if (rules.Command(choice)) rec.commands.push_back({frame, choice});
      if (rules.IsOver()) break;
    }
    uint32_t micros = plan.frameMicros;
    if (plan.browserFrames) {
      display += 1e6 / 60 * (drops() % 120 == 0 ? 2 : 1);
      const int64_t read = static_cast<int64_t>(display / 100) * 100;
      micros = static_cast<uint32_t>(read - lastRead);
      lastRead = read;
    }
    rules.Frame(RunRecord::Seconds(micros));
    rec.frameMicros.push_back(micros);
    ++frame;
  }
  run.outcome = rules.Outcome();
  const std::vector<uint8_t> bytes = rec.Encode();
  run.bytes.assign(bytes.begin(), bytes.end());
  return run;
}

// The first seed from the plan's on whose run, played by the plan, ends at exactly this score.
inline PlayedRun RunWithScore(int score, PlayPlan plan, int seeds = 200) {
  plan.stopAtScore = score;
  PlayedRun run;
  for (int i = 0; i < seeds; ++i, ++plan.seed) {
    run = PlayRun(plan);
    if (run.outcome.score == score) return run;
  }
  return run;
}

// The columns an honest upload of this run sends, the input layout's digits included.
inline void PutRunColumns(nlohmann::json& row, const PlayedRun& run, int inputLayout = 1) {
  for (const char* name : {"score", "coin", "time"})
    row[name] = server::RunColumnValue(name, run.record.setup, run.outcome);
  row["info"] = server::RunColumnValue("info", run.record.setup, run.outcome) + inputLayout;
}

}  // namespace qf::test

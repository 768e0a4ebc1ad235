#pragma once
// Runs made from seeded scripts with the rules of a run alone: a set-up, commands at random
// frames and frame times that vary, recorded as the world records a run. A careful player (one
// that looks a command or two ahead on a copy of the rules) climbs for minutes.
#include <cstdint>
#include <random>

#include "core/GameCalcUtil.h"
#include "run/RunRecord.h"
#include "run/RunRules.h"

namespace qf::test {

// A set-up the game could make: any seed, guards, skins, a clock and a demo timer in range.
inline RunSetup ScriptedSetup(std::mt19937_64& script) {
  RunSetup setup;
  setup.seed = script();
  setup.magmaGuardNum = static_cast<int>(script() % 11);
  setup.weaponSkin = static_cast<WeaponId::ID>(script() % WeaponId::NUM);
  setup.armorSkin = static_cast<ArmorId::ID>(script() % ArmorId::NUM);
  setup.clock.mMax = 0.3f + 0.6f * static_cast<float>(script() % 1000) / 1000.0f;
  setup.clock.mNow = setup.clock.mMax * static_cast<float>(script() % 4) / 4.0f;
  setup.clock.mIntervalTimer = static_cast<float>(script() % 5000) / 1000.0f;
  setup.titleOpening = script() % 3 != 0;
  if (!setup.titleOpening)
    setup.demoTimeLeft =
        RunRules::TITLE_DEMO_HOP_TIME * static_cast<float>(script() % 100) / 100.0f;
  return setup;
}

// A command toward the floor's front or back, as the touch areas turn them into screen sides.
inline RunCommand Toward(const RunRules& rules, bool front) {
  const bool left = front == GameCalcUtil::IsLeftDirFloor(rules.FloorNum());
  return left ? RunCommand::LEFT : RunCommand::RIGHT;
}

// One frame time of a script: mostly near 60 or 30 frames a second, sometimes a long hitch.
inline uint32_t ScriptedMicros(std::mt19937_64& script) {
  const uint64_t k = script() % 100;
  if (k < 60) return 16000 + static_cast<uint32_t>(script() % 1400);
  if (k < 90) return 33000 + static_cast<uint32_t>(script() % 1000);
  if (k < 98) return static_cast<uint32_t>(script() % 20000);
  return RunRecord::ToMicros(0.05f + 0.1f * static_cast<float>(script() % 100) / 100.0f);
}

// Whether `command` now, then a frame, leaves the hero alive (a look one command ahead).
inline bool Survives(const RunRules& rules, RunCommand command, int depth) {
  RunRules copy = rules;
  copy.Command(command);
  copy.Frame(1.0f / 60);
  if (copy.IsOver()) return false;
  if (depth <= 1) return true;
  for (RunCommand next : {RunCommand::HOP, RunCommand::LEFT, RunCommand::RIGHT})
    if (Survives(copy, next, depth - 1)) return true;
  return false;
}

// A random player: commands at random frames, forward more often than back.
// A careful player: a command every few frames, the first of (forward, the exit hop, a hop,
// back) that survives two commands ahead; it stops giving commands after `carefulFrames`.
// With `fixedMicros` every frame takes that long instead of the script's varying times.
inline RunRecord ScriptedRun(uint64_t scriptSeed, bool careful = false, uint32_t carefulFrames = 0,
                             uint32_t fixedMicros = 0) {
  std::mt19937_64 script(scriptSeed);
  RunRecord record;
  record.setup = ScriptedSetup(script);
  RunRules rules(record.setup);
  const uint32_t maxFrames = 200000;
  while (!rules.IsOver() && record.frameMicros.size() < maxFrames) {
    const auto frame = static_cast<uint32_t>(record.frameMicros.size());
    RunCommand command = RunCommand::HOP;
    bool give = false;
    if (careful) {
      if (frame < carefulFrames && frame % 8 == 0) {
        const bool exit = rules.StepNum() == 8;
        const RunCommand order[] = {exit ? RunCommand::HOP : Toward(rules, true), RunCommand::HOP,
                                    Toward(rules, true), Toward(rules, false)};
        for (RunCommand c : order) {
          if (!Survives(rules, c, 2)) continue;
          command = c;
          give = true;
          break;
        }
      }
    } else {
      const uint64_t k = script() % 100;
      give = k < 12;
      command = k < 6 ? Toward(rules, true) : (k < 8 ? Toward(rules, false) : RunCommand::HOP);
    }
    if (give && rules.Command(command)) record.commands.push_back({frame, command});
    if (rules.IsOver()) break;
    const uint32_t micros = fixedMicros ? fixedMicros : ScriptedMicros(script);
    record.frameMicros.push_back(micros);
    rules.Frame(RunRecord::Seconds(micros));
  }
  return record;
}

}  // namespace qf::test

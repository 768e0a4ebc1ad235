// The re-play of one three-minute run (10,800 frames at 60 fps) by the rules alone: a careful
// scripted player climbs, then stops, and the magma ends the run at about three minutes.
// Reported per run (microseconds) with its frames, commands and game time; BM_RulesFrame is one
// frame of play alone.
#include <benchmark/benchmark.h>

#include "run/RunReplay.h"
#include "support/ScriptedRuns.h"

namespace qf {
namespace {

const RunRecord& ThreeMinuteRun() {
  static const RunRecord record = [] {
    // The careful player stops in time for the magma to end the run at about three minutes.
    for (uint32_t careful = 7000;; careful -= 250) {
      for (uint64_t seed = 1; seed < 20; ++seed) {
        RunRecord r = test::ScriptedRun(seed, true, careful, 16667);
        if (r.frameMicros.size() >= 3 * 60 * 60 && r.frameMicros.size() < 3 * 60 * 60 + 600)
          return r;
      }
    }
  }();
  return record;
}

void BM_ReplayThreeMinuteRun(benchmark::State& state) {
  const RunRecord& record = ThreeMinuteRun();
  ReplayResult result;
  for (auto _ : state) {
    result = ReplayRecord(record);
    benchmark::DoNotOptimize(result.hash);
  }
  if (!result.ok) state.SkipWithError(result.error.c_str());
  state.counters["frames"] = static_cast<double>(record.frameMicros.size());
  state.counters["commands"] = static_cast<double>(record.commands.size());
  state.counters["score"] = result.outcome.score;
  double micros = 0;
  for (uint32_t m : record.frameMicros) micros += m;
  state.counters["game_seconds"] = micros / 1e6;
}
BENCHMARK(BM_ReplayThreeMinuteRun)->Unit(benchmark::kMicrosecond);

// The rules' frame alone, in play (the magma rising, no action running).
void BM_RulesFrame(benchmark::State& state) {
  RunSetup setup;
  setup.seed = 5;
  RunRules rules(setup);
  for (int i = 0; i < 60; ++i) rules.Frame(1.0f / 60);
  rules.Command(RunCommand::RIGHT);
  for (int i = 0; i < 60; ++i) rules.Frame(1.0f / 60);
  for (auto _ : state) {
    RunRules copy = rules;
    for (int i = 0; i < 100; ++i) copy.Frame(1.0f / 600);
    benchmark::DoNotOptimize(copy);
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_RulesFrame);

}  // namespace
}  // namespace qf

BENCHMARK_MAIN();

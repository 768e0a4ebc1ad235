// The re-play of one three-minute run (about 10,800 frames at 60 fps) by the rules alone: a
// careful scripted player climbs for three minutes of frames, then stops and the magma ends the
// run. Reported per run (microseconds), per frame (nanoseconds) and per command.
#include <benchmark/benchmark.h>

#include "run/RunReplay.h"
#include "support/ScriptedRuns.h"

namespace qf {
namespace {

const RunRecord& ThreeMinuteRun() {
  static const RunRecord record = [] {
    // The first script seeds whose careful player lasts the three minutes.
    for (uint64_t seed = 1;; ++seed) {
      RunRecord r = test::ScriptedRun(seed, true, 3 * 60 * 60);
      if (r.frameMicros.size() >= 3 * 60 * 60) return r;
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
  state.counters["us_per_run"] =
      benchmark::Counter(1e-6 * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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

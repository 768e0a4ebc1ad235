// The main scene's frame during a run, the game's renderer beside the plain one it must match:
// the frame's logic, its drawing by each renderer (the same frame, frozen mid-action, drawn whole
// each time: the fast one keeps nothing of it), and whole frames (logic and drawing) with each.
#include <benchmark/benchmark.h>

#include "MainSceneBench.h"

namespace qf::bench {
namespace {

MainSceneRun& TheRun() {
  static MainSceneRun run("");
  return run;
}

void BM_MainSceneLogic(benchmark::State& state) {
  MainSceneRun& run = TheRun();
  for (auto _ : state) {
    state.PauseTiming();
    run.Prepare();
    state.ResumeTiming();
    run.Logic();
  }
}
BENCHMARK(BM_MainSceneLogic)->Unit(benchmark::kMicrosecond);

void BM_MainSceneDraw(benchmark::State& state) {
  MainSceneRun& run = TheRun();
  for (int i = 0; i < 18; ++i) {  // mid-action: every unit on screen is posed
    run.Prepare();
    run.Logic();
  }
  const auto mode = RendererMode(state.range(0));
  for (auto _ : state) run.Draw(mode, true);  // the whole frame: nothing of it is kept
  state.counters["sprites"] = run.SpritesDrawn();
  state.counters["texts"] = run.TextsDrawn();
  state.SetLabel(mode == RendererMode::Reference ? "reference" : "fast");
}
BENCHMARK(BM_MainSceneDraw)
    ->Arg(int(RendererMode::Reference))
    ->Arg(int(RendererMode::Fast))
    ->Unit(benchmark::kMicrosecond);

void BM_MainSceneFrame(benchmark::State& state) {
  MainSceneRun& run = TheRun();
  const auto mode = RendererMode(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    run.Prepare();
    state.ResumeTiming();
    run.Logic();
    run.Draw(mode);
  }
  state.SetLabel(mode == RendererMode::Reference ? "reference" : "fast");
}
BENCHMARK(BM_MainSceneFrame)
    ->Arg(int(RendererMode::Reference))
    ->Arg(int(RendererMode::Fast))
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qf::bench

BENCHMARK_MAIN();

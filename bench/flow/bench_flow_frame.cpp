// One frame of the main scene during a run, with the logic (every component's frame step: the
// world, the tower's eleven floors with their 121 units, the widgets) and the drawing (the
// software renderer filling the 200-wide logical surface) measured apart.
//
// The hero climbs one step every ten frames and leaves each floor from step 8, so animations,
// monster turns, floor re-initialisation and the stage scroll all run; the floors it reaches are
// emptied (outside the timing) so that the run goes on.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/SceneList.h"
#include "flow/WorldManager.h"
#include "persistence/Global.h"
#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scenes.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/render/Renderer.h"
#include "tower/Floor.h"
#include "tower/FloorManager.h"
#include "tower/UnitMonster.h"

namespace qf {
namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Run {
  std::unique_ptr<HeadlessApp> app;
  WorldManager* world = nullptr;
  int frame = 0;

  Run() {
    Log::SetQuiet(true);
    AppOptions o;
    o.headless = true;
    o.dt = kDt;
    o.seed = 99;
    o.lang = "en";
    o.dataDir = (std::filesystem::temp_directory_path() / "qf-bench-flow").string();
    std::filesystem::create_directories(o.dataDir);
    app = std::make_unique<HeadlessApp>(o);
    RegisterGameScenes();
    Global::Instance().GetSystemSD().mTotalPlayNum = 5;
    app->LoadScene("MainScene");
    world = Scenes::Root().GetComponentInChildren<WorldManager>();
    Restart();
  }

  void ClearBase() {
    for (int s = 1; s <= 9; ++s) world->SetMonsterForTest(s, MonsterRules{});
  }

  void Restart() {
    while (world->GetState() != WorldManager::STATE::TITLE_MAIN) {
      if (world->GetState() == WorldManager::STATE::RESULT_MAIN) world->BtnResultClose();
      app->Step(1);
    }
    ClearBase();
    world->BtnHeroMoveEx(true);
    while (world->GetState() != WorldManager::STATE::GAME_MAIN) app->Step(1);
  }

  // The command of this frame (outside the timing when it re-lays floors).
  void Command(benchmark::State& state) {
    if (++frame % 10 != 0) return;
    if (world->GetState() != WorldManager::STATE::GAME_MAIN) {
      state.PauseTiming();
      Restart();
      state.ResumeTiming();
      return;
    }
    if (world->GetStepNum() == 8) {
      world->BtnHeroHop();
      state.PauseTiming();
      ClearBase();
      state.ResumeTiming();
    } else {
      world->BtnHeroMoveEx(true);
    }
  }
};

Run& TheRun() {
  static Run run;
  return run;
}

void BM_MainSceneFrameLogic(benchmark::State& state) {
  Run& run = TheRun();
  Engine& e = Engine::Get();
  for (auto _ : state) {
    run.Command(state);
    e.UpdateTree(e.PersistentRoot(), kDt);
    e.UpdateTree(e.SceneRoot(), kDt);
    e.gameTime += kDt;
  }
}
BENCHMARK(BM_MainSceneFrameLogic);

void BM_MainSceneFrameDrawing(benchmark::State& state) {
  Run& run = TheRun();
  run.app->StepSeconds(0.3);  // mid-action: every unit on screen is posed
  Engine& e = Engine::Get();
  for (auto _ : state) {
    e.renderer->Draw(e);
    benchmark::DoNotOptimize(e.window);
  }
  state.counters["sprites"] = e.renderer->SpritesDrawn();
  state.counters["texts"] = e.renderer->TextsDrawn();
}
BENCHMARK(BM_MainSceneFrameDrawing);

void BM_MainSceneWholeFrame(benchmark::State& state) {
  Run& run = TheRun();
  for (auto _ : state) {
    run.Command(state);
    run.app->Step(1);
  }
}
BENCHMARK(BM_MainSceneWholeFrame);

}  // namespace
}  // namespace qf

BENCHMARK_MAIN();

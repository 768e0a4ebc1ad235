// What the tower costs per frame and per floor change: posing every unit of the pool for a ratio,
// moving the window up one floor, and a counter label changing its digits.
#include <benchmark/benchmark.h>

#include "core/BitmapFont.h"
#include "core/RandomManager.h"
#include "platform/core/App.h"
#include "platform/core/Scenes.h"
#include "platform/headless/HeadlessApp.h"
#include "tower/FloorManager.h"

namespace qf {
namespace {

// One frame of a running action: 11 floors x (10 units + the coin) posed for the ratio.
void BM_UpdateFloorManager(benchmark::State& state) {
  HeadlessApp app;
  RandomManager::Instance().SetFixedSeed(7);
  FloorManager* pool = FloorManager::Create(&Scenes::Root());
  pool->InitFloorManager(20);
  float r = 1;
  for (auto _ : state) {
    pool->UpdateFloorManager(r);
    r -= 1.0f / 60;
    if (r <= 0) {
      pool->UpdateFloorManager(0);
      pool->UpdateMonstersActionTurn();
      r = 1;
    }
  }
}
BENCHMARK(BM_UpdateFloorManager);

// A hop to the next floor: one floor re-initialised, eleven moved, every unit posed at ratio 1.
void BM_RefleshFloorManager(benchmark::State& state) {
  HeadlessApp app;
  RandomManager::Instance().SetFixedSeed(7);
  FloorManager* pool = FloorManager::Create(&Scenes::Root());
  pool->InitFloorManager(1);
  int base = 1;
  for (auto _ : state) {
    pool->RefleshFloorManager(++base);
    if (base % 64 == 0) app.Step(1);  // let the replaced label glyphs go, as frames do
  }
}
BENCHMARK(BM_RefleshFloorManager);

// A counter that changes every frame keeps its length: only the pictures are swapped.
void BM_BitmapFontSameLength(benchmark::State& state) {
  HeadlessApp app;
  BitmapFont* label =
      BitmapFont::Create(&Scenes::Root(), "Counter", BitmapFont::FONT_9X9, BitmapFont::RIGHT, true);
  label->InitString("000000", BitmapFont::RIGHT);
  int n = 0;
  char text[8];
  for (auto _ : state) {
    std::snprintf(text, sizeof text, "%06d", n++ % 1000000);
    label->UpdateString(text);
  }
}
BENCHMARK(BM_BitmapFontSameLength);

}  // namespace
}  // namespace qf

BENCHMARK_MAIN();

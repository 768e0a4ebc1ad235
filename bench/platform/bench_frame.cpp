// One frame of the widget demo with 500 world sprites and 50 texts: the logic (input, updates,
// routines, end of frame) and the software rendering measured apart, then the whole frame; and the
// layout of a text that changed (lines, wrapping and the picture of every glyph).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "debug/DemoScene.h"
#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Scenes.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/UiText.h"

namespace qf {
namespace {

constexpr int kWorldSprites = 500, kTexts = 50;

// Texts the demo draws of its own (labels and the visible list rows).
int DemoTexts() {
  static int n = [] {
    AppOptions opts;
    opts.dataDir = "/tmp/qf_bench";
    HeadlessApp app(opts);
    app.LoadScene("DemoScene");
    return Engine::Get().renderer->TextsDrawn();
  }();
  return n;
}

struct Loaded {
  std::unique_ptr<HeadlessApp> app;
  Loaded() {
    Log::SetQuiet(true);
    Scenes::Register("DemoScene", [](Node& root) { BuildDemoScene(root); });
    int extraTexts = std::max(0, kTexts - DemoTexts());
    Scenes::Register("BenchDemo", [extraTexts](Node& root) {
      DemoOptions o;
      o.extraSprites = kWorldSprites - 5;  // the demo has 5 of its own
      o.extraTexts = extraTexts;
      BuildDemoScene(root, o);
    });
    AppOptions opts;
    opts.dataDir = "/tmp/qf_bench";
    app = std::make_unique<HeadlessApp>(opts);
    app->LoadScene("BenchDemo");
    app->Step(3);
  }
};

void BM_FrameLogic(benchmark::State& state) {
  Loaded l;
  Engine& e = Engine::Get();
  auto renderer = std::move(e.renderer);  // no drawing in this one
  for (auto _ : state) e.RunFrame(1.0f / 60);
  e.renderer = std::move(renderer);
}
BENCHMARK(BM_FrameLogic)->Unit(benchmark::kMicrosecond);

void BM_FrameRender(benchmark::State& state) {
  Loaded l;
  Engine& e = Engine::Get();
  for (auto _ : state) e.renderer->Draw(e);
  state.counters["sprites_and_images"] = e.renderer->SpritesDrawn();
  state.counters["texts"] = e.renderer->TextsDrawn();
}
BENCHMARK(BM_FrameRender)->Unit(benchmark::kMicrosecond);

void BM_FrameWhole(benchmark::State& state) {
  Loaded l;
  Engine& e = Engine::Get();
  for (auto _ : state) e.RunFrame(1.0f / 60);
}
BENCHMARK(BM_FrameWhole)->Unit(benchmark::kMicrosecond);

// A two-line text in both languages, new every time (as the play time is each second), laid out at
// twice the font's size, wrapped at 180 pixels.
void BM_TextLayout(benchmark::State& state) {
  Loaded l;
  Node* n = Node::Create("bench text");
  auto* t = n->AddComponent<UiText>();
  t->SetWrap(true);
  int i = 0;
  size_t chars = 0;
  for (auto _ : state) {
    t->SetText("BEST SCORE 12F.3 - Time : " + std::to_string(i++) +
               "sec.\r\n ・プレイ時間　42秒 ・取得コイン　7Ｇ");
    chars += t->Text().size();
    benchmark::DoNotOptimize(TextLayout(*t, 2, 180).fontPxW);
  }
  state.counters["bytes_per_text"] =
      double(chars) / double(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_TextLayout)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qf

BENCHMARK_MAIN();

#include "MainSceneBench.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "app/SceneList.h"
#include "flow/WorldManager.h"
#include "persistence/Global.h"
#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scenes.h"
#include "platform/headless/HeadlessApp.h"
#include "tower/Floor.h"
#include "tower/FloorManager.h"
#include "tower/UnitMonster.h"

namespace qf::bench {

namespace {

constexpr float kDt = 1.0f / 60.0f;

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

MainSceneRun::MainSceneRun(const std::string& dataDir) {
  Log::SetQuiet(true);
  AppOptions o;
  o.headless = true;
  o.dt = kDt;
  o.seed = 99;
  o.lang = "en";
  o.dataDir = dataDir.empty()
                  ? (std::filesystem::temp_directory_path() / "qf-bench-render").string()
                  : dataDir;
  std::filesystem::create_directories(o.dataDir);
  app_ = std::make_unique<HeadlessApp>(o);
  RegisterGameScenes();
  Global::Instance().GetSystemSD().mTotalPlayNum = 5;  // past the tutorial
  app_->LoadScene("MainScene");
  world_ = Scenes::Root().GetComponentInChildren<WorldManager>();
  plain_.SetMode(RendererMode::Reference);
  Restart();
}

MainSceneRun::~MainSceneRun() = default;

void MainSceneRun::ClearBase() {
  for (int s = 1; s <= 9; ++s) world_->SetMonsterForTest(s, MonsterRules{});
}

void MainSceneRun::Restart() {
  while (world_->GetState() != WorldManager::STATE::TITLE_MAIN) {
    if (world_->GetState() == WorldManager::STATE::RESULT_MAIN) world_->BtnResultClose();
    app_->Step(1);
  }
  ClearBase();
  world_->BtnHeroMoveEx(true);
  while (world_->GetState() != WorldManager::STATE::GAME_MAIN) app_->Step(1);
}

void MainSceneRun::Prepare() {
  if (world_->GetState() != WorldManager::STATE::GAME_MAIN) {
    Restart();
    return;
  }
  // The hop of the last frame has made a new base floor: emptied before the hero walks on.
  if (restart_) ClearBase();
  restart_ = false;
}

void MainSceneRun::Logic() {
  Engine& e = Engine::Get();
  if (++frame_ % 10 == 0 && world_->GetState() == WorldManager::STATE::GAME_MAIN) {
    if (world_->GetStepNum() == 8) {
      world_->BtnHeroHop();
      restart_ = true;
    } else {
      world_->BtnHeroMoveEx(true);
    }
  }
  auto renderer = std::move(e.renderer);  // the frame without its drawing
  e.RunFrame(kDt);
  e.renderer = std::move(renderer);
}

void MainSceneRun::Draw(RendererMode mode, bool whole) {
  Engine& e = Engine::Get();
  if (mode == RendererMode::Reference) {
    // The plain renderer draws into a window picture of its own, so that the game's finds its
    // last frame in the window as it does in the game (a swap: no pixel is copied).
    std::swap(e.window, plainWindow_);
    plain_.Draw(e);
    std::swap(e.window, plainWindow_);
    return;
  }
  if (whole) e.renderer->ForgetLastFrame();
  e.renderer->Draw(e);
}

int MainSceneRun::SpritesDrawn() const { return Engine::Get().renderer->SpritesDrawn(); }
int MainSceneRun::TextsDrawn() const { return Engine::Get().renderer->TextsDrawn(); }

FrameCosts MeasureMainSceneFrames(int frames, int warmUp, const std::string& dataDir,
                                  bool gameOnly) {
  // Each pass plays the same frames from a fresh data folder: the run depends only on its seed,
  // its frame times and its commands.
  const std::filesystem::path base =
      dataDir.empty() ? std::filesystem::temp_directory_path() / "qf-bench-render"
                      : std::filesystem::path(dataDir);
  auto freshRun = [&](const char* pass) {
    const std::filesystem::path dir = base / pass;
    std::filesystem::remove_all(dir);
    return std::make_unique<MainSceneRun>(dir.string());
  };
  auto warm = [&](MainSceneRun& run) {
    for (int i = 0; i < warmUp; ++i) {
      run.Prepare();
      run.Logic();
      run.Draw(RendererMode::Fast);
    }
  };
  FrameCosts c;
  c.frames = frames;
  {  // as in the game: each frame's logic, then the game's renderer
    auto run = freshRun("game");
    warm(*run);
    std::vector<double> logic, fast;
    for (int i = 0; i < frames; ++i) {
      run->Prepare();
      const double t0 = NowMs();
      run->Logic();
      const double t1 = NowMs();
      run->Draw(RendererMode::Fast);
      const double t2 = NowMs();
      logic.push_back(t1 - t0);
      fast.push_back(t2 - t1);
      c.sprites += run->SpritesDrawn();
      c.texts += run->TextsDrawn();
    }
    c.logicMs = Median(logic);
    c.fastDrawMs = Median(fast);
  }
  if (!gameOnly) {  // the same frames again: the plain renderer, and the game's from nothing
    auto run = freshRun("plain");
    warm(*run);
    std::vector<double> plain, whole;
    for (int i = 0; i < frames; ++i) {
      run->Prepare();
      run->Logic();
      const double t0 = NowMs();
      run->Draw(RendererMode::Reference);
      const double t1 = NowMs();
      run->Draw(RendererMode::Fast, true);
      const double t2 = NowMs();
      plain.push_back(t1 - t0);
      whole.push_back(t2 - t1);
    }
    c.referenceDrawMs = Median(plain);
    c.fastWholeDrawMs = Median(whole);
  }
  if (frames > 0) {
    c.sprites /= frames;
    c.texts /= frames;
  }
  return c;
}

}  // namespace qf::bench

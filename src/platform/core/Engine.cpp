#include "platform/core/Engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Wiring.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UiEventSystem.h"

namespace qf {

namespace {
Engine* gEngine = nullptr;
}

std::map<std::string, std::function<void(Node&)>>& SceneRegistry() {
  static std::map<std::string, std::function<void(Node&)>> registry;
  return registry;
}

std::vector<std::function<void()>>& ShutdownHooks() {
  static std::vector<std::function<void()>> hooks;
  return hooks;
}

double WallClockSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

Engine::Engine() {
  gEngine = this;  // nodes made below take their serials from here
  sceneRoot_ = std::make_unique<Node>("SceneRoot");
  persistentRoot_ = std::make_unique<Node>("PersistentRoot");
  persistentRoot_->persistentRoot_ = true;
  sceneRoot_->persistentRoot_ = true;
  realStart = WallClockSeconds();
}

Engine::~Engine() {
  // Scene first, then the services' nodes, each while the engine still answers; a component
  // that reaches for a root while it goes finds an empty one.
  for (auto* root : {&sceneRoot_, &persistentRoot_}) {
    auto old = std::move(*root);
    *root = std::make_unique<Node>("Closing");
    (*root)->persistentRoot_ = true;
    old.reset();
  }
  sceneRoot_.reset();
  persistentRoot_.reset();
  routines.clear();
  renderer.reset();
  backend.reset();
}

Engine& Engine::Get() {
  if (!gEngine) new Engine();
  return *gEngine;
}

bool Engine::Exists() { return gEngine != nullptr; }

void Engine::Shutdown() {
  if (!gEngine) return;
  Engine* e = gEngine;
  delete e;
  gEngine = nullptr;
  // The next engine starts with no fingers down, no keys held and no widget in focus.
  extern void InputResetAll();
  InputResetAll();
  UiResetEvents();
  // Services forget the nodes they had (they are gone with the engine).
  for (auto& h : ShutdownHooks()) h();
}

namespace {
// Children snapshot per walk level, so that tree edits during callbacks are safe.
thread_local std::vector<Node*> tScratch;

// Walks the shown nodes that existed at the frame's start, parents first, but only into subtrees
// whose `wants` bit says there is work there; on the way back each node recounts its bit.
template <class F>
void WalkActive(Node& n, uint64_t newSince, uint8_t wants, F&& f) {
  if (!(n.Wants() & wants)) return;
  if (!n.ActiveSelf() || n.IsDestroyed() || n.Serial() >= newSince) return;
  f(n);
  size_t base = tScratch.size();
  for (auto& ch : n.Children()) tScratch.push_back(ch.get());
  size_t end = tScratch.size();
  for (size_t i = base; i < end; ++i) {
    Node* ch = tScratch[i];
    // A child moved elsewhere during this walk is left for its new parent's next frame.
    if (!(ch->Wants() & wants) || ch->Parent() != &n) continue;
    WalkActive(*ch, newSince, wants, f);
  }
  tScratch.resize(base);
  n.RecountWants(wants);
}
}  // namespace

void Engine::UpdateTree(Node& root, float frameTime) {
  uint64_t newSince = nextSerial;
  ++walking;
  // Every component that has not started starts before any update of the frame.
  WalkActive(root, newSince, Node::kWantsStart, [](Node& n) {
    size_t count = n.Components().size();
    for (size_t i = 0; i < count && i < n.Components().size(); ++i) {
      Component* c = n.Components()[i].get();
      if (c->started_ || c->destroyed_ || !c->enabled_) continue;
      c->started_ = true;
      if (!Wiring::Check(*c)) continue;
      c->Start();
      if (!n.ActiveInHierarchy()) break;
    }
  });
  // Components that kept the base's empty Update are not called.
  WalkActive(root, newSince, Node::kWantsUpdate, [frameTime](Node& n) {
    size_t count = n.Components().size();
    for (size_t i = 0; i < count && i < n.Components().size(); ++i) {
      Component* c = n.Components()[i].get();
      if (!c->updates_ || !c->started_ || c->destroyed_ || !c->enabled_) continue;
      c->Update(frameTime);
      if (!n.ActiveSelf()) break;
    }
  });
  --walking;
}

void Engine::ReleaseDestroyed() {
  if (!destroyPending) return;
  destroyPending = false;
  persistentRoot_->ReleaseDestroyed();
  sceneRoot_->ReleaseDestroyed();
}

void Engine::BroadcastPause(bool p) {
  paused = p;
  std::function<void(Node&)> walk = [&](Node& n) {
    for (size_t i = 0; i < n.Components().size(); ++i) {
      Component* c = n.Components()[i].get();
      if (!c->destroyed_) c->OnPause(p);
    }
    for (size_t i = 0; i < n.Children().size(); ++i) walk(*n.Children()[i]);
  };
  walk(*persistentRoot_);
  walk(*sceneRoot_);
}

void Engine::BroadcastScreenResized() {
  std::function<void(Node&)> walk = [&](Node& n) {
    for (size_t i = 0; i < n.Components().size(); ++i) {
      Component* c = n.Components()[i].get();
      if (!c->destroyed_ && !c->miswired_) c->OnScreenResized();
    }
    for (size_t i = 0; i < n.Children().size(); ++i) walk(*n.Children()[i]);
  };
  walk(*persistentRoot_);
  walk(*sceneRoot_);
}

bool Engine::FitLogical() {
  int w = options.logicalWidth > 0 ? options.logicalWidth : 200;
  int h = options.logicalHeight > 0 ? options.logicalHeight : 356;
  if (backend && backend->FollowsWindow()) {
    const int ww = backend->WindowWidth(), wh = backend->WindowHeight();
    if (ww > 0 && wh > 0) {
      // As wide as ever; the height follows the window, less the banner's strip, between a tall
      // phone (9:21) and a tablet (3:4).
      const int total = int(std::lround(double(w) * double(wh) / double(ww)));
      h = std::clamp(total - bannerStripH, w * 4 / 3, w * 21 / 9);
    }
  }
  const bool changed = w != logicalW || h != logicalH;
  logicalW = w;
  logicalH = h;
  return changed;
}

void Engine::ApplyScreenShape() {
  const bool stripChanged = wantedBannerStripH != bannerStripH;
  if (!stripChanged && !windowChanged) return;
  windowChanged = false;
  bannerStripH = std::max(0, wantedBannerStripH);
  if (FitLogical()) BroadcastScreenResized();
}

void Engine::SwitchScene(const std::string& name) {
  auto it = SceneRegistry().find(name);
  if (it == SceneRegistry().end()) return;
  // Routines of the old scene end with it.
  for (auto& r : routines)
    if (!r->owner) r->stopped = true;
  // The new root is in place before the old scene goes, so that its OnDestroy handlers may
  // still reach Scenes::Root() (and what they make there is part of the new scene).
  auto old = std::move(sceneRoot_);
  sceneRoot_ = std::make_unique<Node>("SceneRoot");
  sceneRoot_->persistentRoot_ = true;
  old.reset();
  currentScene = name;
  auto builder = it->second;  // the builder may register scenes itself
  builder(*sceneRoot_);
}

void Engine::RunRoutines() {
  size_t count = routines.size();
  for (size_t i = 0; i < count; ++i) {
    RoutineSlot* r = routines[i].get();
    if (r->stopped) continue;
    bool more = false;
    if (r->step) {
      more = r->step();
    } else if (r->co) {
      more = r->co->Step(frame, gameTime);
    }
    // the slot may have moved if the step started routines; look it up again
    if (!more) routines[i]->stopped = true;
  }
  std::erase_if(routines, [](const std::unique_ptr<RoutineSlot>& r) { return r->stopped; });
}

void Engine::RunFrame(float frameTime) {
  dt = frameTime;
  if (backend) backend->PumpEvents();
  ApplyScreenShape();
  extern void InputBeginFrame();
  InputBeginFrame();
  for (size_t i = 0; i < frameHooks.size(); ++i) frameHooks[i](frameTime);
  UpdateTree(*persistentRoot_, frameTime);
  UpdateTree(*sceneRoot_, frameTime);
  if (renderer) renderer->Draw(*this);
  RunRoutines();
  WriteScreenshots();
  ReleaseDestroyed();
  if (hasPendingScene) {
    hasPendingScene = false;
    SwitchScene(pendingScene);
  }
  if (backend && renderer) backend->Present(window);
  ++frame;
  gameTime += frameTime;
}

bool SavePng(const Image& image, const std::string& path);

void Engine::ResizeLogical() {
  const int frameH = logicalH + bannerStripH;
  if (window.width != logicalW || window.height != frameH) {
    window.width = logicalW;
    window.height = frameH;
    window.pixels.assign(size_t(logicalW) * size_t(frameH), 0xff000000u);
  }
  windowGameH = logicalH;
}

void Engine::NoteWindowDrawn(int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, window.width);
  y1 = std::min(y1, window.height);
  if (x0 >= x1 || y0 >= y1) return;
  if (windowDrawn.Empty()) {
    windowDrawn = {x0, y0, x1, y1};
    return;
  }
  windowDrawn = {std::min(windowDrawn.x0, x0), std::min(windowDrawn.y0, y0),
                 std::max(windowDrawn.x1, x1), std::max(windowDrawn.y1, y1)};
}

Engine::DrawnBox Engine::TakeWindowDrawn() {
  const DrawnBox box = windowDrawn;
  windowDrawn = {};
  return box;
}

Image Engine::GamePicture() const {
  Image picture;
  picture.width = window.width;
  picture.height = std::clamp(windowGameH, 0, window.height);
  picture.pixels.assign(window.pixels.begin(),
                        window.pixels.begin() +
                            ptrdiff_t(size_t(picture.width) * size_t(picture.height)));
  return picture;
}

void Engine::WriteScreenshots() {
  if (pendingScreenshots.empty()) return;
  std::vector<PendingScreenshot> shots;
  shots.swap(pendingScreenshots);
  for (auto& shot : shots) {
    const bool written = SavePng(GamePicture(), shot.path);
    if (!written) Log::Debug("screenshot not written: ", shot.path);
    if (shot.done) shot.done(written, shot.path);
  }
}

}  // namespace qf

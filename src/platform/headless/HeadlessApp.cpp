/*
 * Drives the engine singleton frame by frame for tests. The constructor installs the backend
 * before setting the engine up, and the destructor shuts the engine down. Input helpers inject an
 * event and then run a frame so the game can respond to it, while the pixel readers look at the
 * engine's window image as the last frame left it.
 */
#include "platform/headless/HeadlessApp.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Scenes.h"
#include "platform/headless/HeadlessBackend.h"

namespace qf {

HeadlessApp::HeadlessApp(AppOptions options) {
  options.headless = true;
  // Tests never touch the player's real data folder unless they name one.
  if (options.dataDir.empty())
    options.dataDir =
        (std::filesystem::temp_directory_path() / ("qf-headless-" + std::to_string(::getpid())))
            .string();
  Engine& e = Engine::Get();
  e.backend = MakeHeadlessBackend();
  e.fixedRealtime = true;
  SetUpEngine(e, options, HeadlessHostDefaults());
  if (!options.scene.empty()) LoadScene(options.scene);
}

HeadlessApp::~HeadlessApp() { Engine::Shutdown(); }

void HeadlessApp::LoadScene(const std::string& name) {
  if (Scenes::Load(name)) {
    Engine& e = Engine::Get();
    // The switch is made here at once, so the pending request is cleared to keep the frame below
    // from loading the scene again.
    e.hasPendingScene = false;
    e.SwitchScene(name);
  }
  Step(1);
}

void HeadlessApp::Step(int frames) {
  Engine& e = Engine::Get();
  for (int i = 0; i < frames; ++i) e.RunFrame(e.options.dt);
}

void HeadlessApp::StepSeconds(double seconds) {
  Engine& e = Engine::Get();
  // Runs whole frames until the time is reached: 0.05 s with frames of 0.02 s takes three. The
  // small margin avoids an extra frame when the sum falls just short.
  double end = e.gameTime + seconds - 1e-9;
  while (e.gameTime < end) e.RunFrame(e.options.dt);
}

void HeadlessApp::Tap(Vec2 p) {
  Input::InjectPointerDown(p);
  // Press and release get separate frames, so the pointer is down for a full frame.
  Step(1);
  Input::InjectPointerUp(p);
  Step(1);
}

void HeadlessApp::Drag(Vec2 from, Vec2 to, int frames, int holdFrames) {
  // At least one move is made, which also keeps the division below from being by zero.
  if (frames < 1) frames = 1;
  Input::InjectPointerDown(from);
  Step(1);
  for (int i = 1; i <= frames; ++i) {
    // From x 0 to 100 in 4 frames the moves land on 25, 50, 75 and 100.
    Input::InjectPointerMove(from + (to - from) * (float(i) / float(frames)));
    Step(1);
  }
  Step(holdFrames);
  Input::InjectPointerUp(to);
  Step(1);
}

void HeadlessApp::Wheel(float steps, Vec2 p) {
  Input::InjectWheel(steps, p);
  Step(1);
}

void HeadlessApp::Type(const std::string& utf8) {
  Input::InjectText(utf8);
  Step(1);
}

void HeadlessApp::Resize(int windowWidth, int windowHeight) {
  Engine& e = Engine::Get();
  if (e.backend) e.backend->SetWindowSize(windowWidth, windowHeight);
}

uint32_t HeadlessApp::RawPixelAt(int x, int y) const {
  const Engine& e = Engine::Get();
  // Points outside the game's picture, the banner's strip included, read as 0.
  if (x < 0 || y < 0 || x >= SurfaceWidth() || y >= SurfaceHeight()) return 0;
  return e.window.pixels[size_t(y) * size_t(e.window.width) + size_t(x)];
}

Color HeadlessApp::PixelAt(int x, int y) const {
  uint32_t p = RawPixelAt(x, y);
  // Red is the lowest byte and alpha the highest: 0xff0000ff is opaque red.
  return {float(p & 0xff) / 255.f, float((p >> 8) & 0xff) / 255.f, float((p >> 16) & 0xff) / 255.f,
          float(p >> 24) / 255.f};
}

int HeadlessApp::SurfaceWidth() const { return Engine::Get().window.width; }
int HeadlessApp::SurfaceHeight() const {
  const Engine& e = Engine::Get();
  // Clamped to the image's height so that row checks made with it stay within the pixels.
  return std::clamp(e.windowGameH, 0, e.window.height);
}
bool HeadlessApp::SavePng(const std::string& path) const {
  const Engine& e = Engine::Get();
  return qf::SavePng(e.window, path);
}
int HeadlessApp::ExitCode() const { return Engine::Get().exitCode; }
bool HeadlessApp::QuitRequested() const { return Engine::Get().quit; }

}  // namespace qf

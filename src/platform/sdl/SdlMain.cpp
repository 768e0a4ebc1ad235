// The desktop program: the SDL window, or --headless frames with the fixed frame time.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scenes.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/sdl/SdlBackend.h"

namespace qf {

int App::Main(int argc, char** argv) {
  std::string error;
  auto parsed = ParseArgs(argc, argv, &error);
  if (!parsed) return ReportRefusedArgs(error);
  AppOptions o = *parsed;
  Engine& e = Engine::Get();  // scenes were registered into it before Main
  if (o.headless) {
    e.backend = MakeHeadlessBackend();
    e.fixedRealtime = true;
  } else {
    std::string why;
    e.backend = MakeSdlBackend(o, &why);
    if (!e.backend) {
      std::fprintf(stderr, "quilbyfardon: %s\n", why.c_str());
      Engine::Shutdown();
      return 1;
    }
    e.fixedRealtime = false;
  }
  SetUpEngine(e, o, SdlHostDefaults());
  std::string first = PickFirstScene(o);
  if (!Scenes::IsRegistered(first)) {
    std::fprintf(stderr, "quilbyfardon: no scene named \"%s\"\n", first.c_str());
    Engine::Shutdown();
    ShutdownSdl();
    return 2;
  }
  if (e.bootCheck) {
    if (const std::string why = e.bootCheck(); !why.empty()) {
      std::fprintf(stderr, "quilbyfardon: %s\n", why.c_str());
      Engine::Shutdown();
      ShutdownSdl();
      return 1;
    }
  }
  e.SwitchScene(first);
  if (!o.script.empty()) {
    if (e.scriptHandler) {
      e.scriptHandler(o.script);
    } else {
      Log::Debug("--script: the game registered no script handler; ", o.script, " is ignored");
    }
  }
  if (o.headless) {
    while (!e.quit) {
      if (o.maxSeconds > 0 && e.gameTime + 1e-9 >= o.maxSeconds) break;
      e.RunFrame(o.dt);
    }
  } else {
    double last = WallClockSeconds();
    while (!e.quit) {
      // A minimised or backgrounded game stands still, as a phone stops an app it sends away:
      // only the window's events are read until it comes back. (A scripted run keeps its own
      // clock going, so its pause and resume lines still come.)
      if (e.paused && o.script.empty()) {
        e.backend->PumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        last = WallClockSeconds();
        continue;
      }
      double now = WallClockSeconds();
      float frameTime = float(std::min(now - last, 0.1));
      last = now;
      e.RunFrame(frameTime);
      int fps = e.targetFps > 0 ? e.targetFps : 60;
      double spare = 1.0 / fps - (WallClockSeconds() - now);
      if (spare > 0) std::this_thread::sleep_for(std::chrono::duration<double>(spare));
    }
    // Closing the window is the desktop's way of sending the app away: the game hears the
    // pause first (as a phone pauses an app before ending it), so nothing it keeps is lost.
    if (!e.paused) e.BroadcastPause(true);
  }
  int code = e.exitCode;
  Engine::Shutdown();
  ShutdownSdl();
  return code;
}

}  // namespace qf

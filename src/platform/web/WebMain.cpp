// The browser program: one frame of the game per animation frame of the page, timed by the
// animation frames' time stamps. The page's boot script has mounted the data folder and read it
// back from the browser's storage before main() runs, so the first scene finds the saved progress.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scenes.h"
#include "platform/web/WebAudio.h"
#include "platform/web/WebBackend.h"
#include "platform/web/WebFrameCost.h"

// When main() began, the boot check ended and the first scene was made, since the navigation
// began (Module.qfMainMs, qfBootCheckedMs, qfFirstSceneMs): with the first frame's time they say
// where the page's start goes.
// clang-format off
EM_JS(void, qf_web_note_start_mark, (int which), {
  Module[['qfMainMs', 'qfBootCheckedMs', 'qfFirstSceneMs'][which]] = performance.now();
});
// The time stamp of the animation frame being drawn (the display's frame, which every callback of
// that frame is handed), kept by a callback of our own that runs before the game's frame; the
// clock's own time when there is none yet.
EM_JS(void, qf_web_follow_frame_stamps, (), {
  const follow = (stamp) => { Module.qfFrameStamp = stamp; requestAnimationFrame(follow); };
  requestAnimationFrame(follow);
});
EM_JS(double, qf_web_frame_stamp, (), {
  return Module.qfFrameStamp === undefined ? performance.now() : Module.qfFrameStamp;
});
// clang-format on

namespace qf {

namespace {

double gLastFrame = 0;
bool gStopped = false;

double NowSeconds() { return emscripten_get_now() / 1000.0; }
// A frame's time is the display's: the difference of two animation frames' stamps, which step in
// the display's rhythm, rather than of the moments their callbacks happened to run, which scatter
// with the page's other work. The frames a run records are then as even as the display is.
double FrameStampSeconds() { return qf_web_frame_stamp() / 1000.0; }

void Stop() {
  if (gStopped) return;
  gStopped = true;
  emscripten_cancel_main_loop();
  Engine& e = Engine::Get();
  if (!e.paused) e.BroadcastPause(true);  // whatever the game keeps on pause is kept
  PushWebStorageIfChanged();
  Engine::Shutdown();
  CloseWebAudio();
}

void Frame() {
  Engine& e = Engine::Get();
  if (e.quit) {
    Stop();
    return;
  }
  // A hidden page stands still, as a phone stops an app it sends away (the browser mostly stops
  // calling, too); its clock starts afresh when it comes back.
  if (e.paused) {
    gLastFrame = FrameStampSeconds();
    return;
  }
  web::BeginFrameCost();
  const double now = FrameStampSeconds();
  const float frameTime = float(std::clamp(now - gLastFrame, 0.0, 0.1));
  gLastFrame = now;
  e.RunFrame(frameTime);
  PushWebStorageIfChanged();
  web::EndFrameCost();
}

int Fail(int code, const std::string& why) {
  const std::string line = "quilbyfardon: " + why;
  std::fprintf(stderr, "%s\n", line.c_str());
  ShowWebError(line);
  return code;
}

}  // namespace

int App::Main(int argc, char** argv) {
  std::string error;
  auto parsed = ParseArgs(argc, argv, &error);
  if (!parsed) {
    while (!error.empty() && error.back() == '\n') error.pop_back();
    return Fail(2, error);
  }
  AppOptions o = *parsed;
  Engine& e = Engine::Get();  // scenes were registered into it before Main
  e.backend = MakeWebBackend(o);
  e.fixedRealtime = false;
  SetUpEngine(e, o, WebHostDefaults());
  OpenWebAudio();  // before any clip is loaded, so that every clip gets the page's samples
  const std::string first = PickFirstScene(o);
  if (!Scenes::IsRegistered(first)) {
    Engine::Shutdown();
    return Fail(2, "no scene named \"" + first + "\"");
  }
  qf_web_note_start_mark(0);
  if (e.bootCheck) {
    if (const std::string why = e.bootCheck(); !why.empty()) {
      Engine::Shutdown();
      return Fail(1, why);
    }
  }
  qf_web_note_start_mark(1);
  PublishWebStatus();
  web::PublishFrameCost();
  e.SwitchScene(first);
  qf_web_note_start_mark(2);
  if (!o.script.empty()) {
    if (e.scriptHandler) e.scriptHandler(o.script);
    else Log::Debug("--script: the game registered no script handler; ", o.script, " is ignored");
  }
  gLastFrame = NowSeconds();
  // one frame per animation frame; main() ends here and the page runs on
  qf_web_follow_frame_stamps();
  emscripten_set_main_loop(Frame, 0, false);
  return 0;
}

}  // namespace qf

// The page tells the game when it goes out of sight (tab hidden, phone locked, page left) and
// comes back: the app goes to the background and saves, then resumes.
extern "C" EMSCRIPTEN_KEEPALIVE void qf_web_page_visible(int visible) {
  using namespace qf;
  if (!Engine::Exists() || gStopped) return;
  Engine& e = Engine::Get();
  if (!visible && !e.paused) {
    App::SetPaused(true);
    PushWebStorageIfChanged();
  } else if (visible && e.paused) {
    App::SetPaused(false);
    gLastFrame = NowSeconds();
  }
}

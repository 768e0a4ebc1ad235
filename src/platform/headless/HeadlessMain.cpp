// The headless program without a window system: frames with the fixed frame time, from the
// command line, as `quilbyfardon --headless` runs them. It is the program built for Node.js (the
// browser's WebAssembly build of the game, run from a shell), so a scripted run can be played by
// both builds and their event lines compared. The desktop program has its own App::Main
// (sdl/SdlMain.cpp); this file is compiled only into the Node.js program.
//
// That program reaches no network: every ranking request is answered "no answer" (status 0) at
// the start of the next frame, as the desktop answers when its server cannot be reached.
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scenes.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/services/HttpTransport.h"

namespace qf {

namespace {

class NoNetwork : public HttpTransport {
 public:
  void Send(Request, Done done) override {
    if (!mHooked) {
      mHooked = true;
      App::AddFrameHook([this](float) { Deliver(); });
      App::AddShutdownHook([this] {
        mHooked = false;
        mWaiting.clear();
      });
    }
    mWaiting.push_back(std::move(done));
  }
  bool WaitIdle(int) override {
    Deliver();
    return true;
  }

 private:
  void Deliver() {
    std::vector<Done> now;
    now.swap(mWaiting);
    for (Done& done : now) done(Reply{0, "", "this program reaches no network"});
  }
  std::vector<Done> mWaiting;
  bool mHooked = false;
};

}  // namespace

std::unique_ptr<HttpTransport> MakeHttpTransport() { return std::make_unique<NoNetwork>(); }

int App::Main(int argc, char** argv) {
  std::string error;
  auto parsed = ParseArgs(argc, argv, &error);
  if (!parsed) return ReportRefusedArgs(error);
  AppOptions o = *parsed;
  o.headless = true;          // there is no window to open
  Engine& e = Engine::Get();  // scenes were registered into it before Main
  e.backend = MakeHeadlessBackend();
  e.fixedRealtime = true;
  SetUpEngine(e, o, HeadlessHostDefaults());
  const std::string first = PickFirstScene(o);
  if (!Scenes::IsRegistered(first)) {
    std::fprintf(stderr, "quilbyfardon: no scene named \"%s\"\n", first.c_str());
    Engine::Shutdown();
    return 2;
  }
  if (e.bootCheck) {
    if (const std::string why = e.bootCheck(); !why.empty()) {
      std::fprintf(stderr, "quilbyfardon: %s\n", why.c_str());
      Engine::Shutdown();
      return 1;
    }
  }
  e.SwitchScene(first);
  if (!o.script.empty()) {
    if (e.scriptHandler) e.scriptHandler(o.script);
    else Log::Debug("--script: the game registered no script handler; ", o.script, " is ignored");
  }
  while (!e.quit) {
    if (o.maxSeconds > 0 && e.gameTime + 1e-9 >= o.maxSeconds) break;
    e.RunFrame(o.dt);
  }
  const int code = e.exitCode;
  Engine::Shutdown();
  return code;
}

}  // namespace qf

/*
 * Takes the program from its command line to its exit code, and lets tests drive the same engine
 * through HeadlessApp. Main parses the options, makes a backend, calls SetUpEngine, switches to
 * the first scene, hands over any script and then runs frames until quit is set or the headless
 * time limit is reached. Headless frames get the fixed dt, windowed ones the measured time. Both
 * classes work on the one shared Engine, so its state must be set up before frames run and is gone
 * after Shutdown.
 */
#include "platform/App.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include <unistd.h>

#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Renderer.h"
#include "platform/Resources.h"
#include "platform/Scenes.h"
#include "platform/System.h"

namespace qf {

// The backends (platform/headless, platform/sdl).
std::unique_ptr<Backend> MakeHeadlessBackend();
// A null result means failure, with the reason in error for Main to print.
std::unique_ptr<Backend> MakeSdlBackend(const AppOptions& options, std::string* error);
void ShutdownSdl();
std::string DefaultDataPath();
std::string SystemLanguage();
std::string ExecutableDir();

namespace {

// The whole text must be a number: an empty string, trailing characters or a range error is
// refused, and out is then left alone.
bool ParseFloat(const char* s, double* out) {
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so an old value would
  // look like a failure.
  errno = 0;
  double v = std::strtod(s, &end);
  if (errno || end == s || *end) return false;
  *out = v;
  return true;
}

bool ParseUint(const char* s, uint64_t* out) {
  // strtoull accepts a leading minus and wraps, which would turn -1 into 18446744073709551615.
  if (!*s || *s == '-') return false;
  char* end = nullptr;
  errno = 0;
  unsigned long long v = std::strtoull(s, &end, 10);
  if (errno || *end) return false;
  *out = v;
  return true;
}

}  // namespace

std::string App::Usage() {
  return "usage: quilbyfardon [options]\n"
         "  --headless            run without a window or sound (fixed frame time)\n"
         "  --dt SECONDS          headless frame time (default 1/60)\n"
         "  --max-seconds S       headless: stop after S seconds of game time\n"
         "  --screenshot-dir DIR  headless: folder for screenshots with a relative path\n"
         "  --scene NAME          first scene (default PreTitleScene, else DemoScene)\n"
         "  --script FILE         script for the game's scripted runner\n"
         "  --seed N              fixed random seed\n"
         "  --data-dir DIR        persistent data folder\n"
         "  --lang en|ja          language\n"
         "  --assets DIR          resource folder\n"
         "  --scale N             window scale (logical pixels to screen pixels)\n"
         "  --size WxH            logical resolution (default 200x356)\n"
         "  --fullscreen          start in full screen (F11 toggles)\n"
         "  --server URL          ranking server address (keys: QF_APP_KEY, QF_CLIENT_KEY or backend.json)\n";
}

// Stops at the first bad argument with the message in error; a repeated option keeps its last
// value. A request for help also returns nullopt, with the usage text as the message.
std::optional<AppOptions> App::ParseArgs(int argc, const char* const* argv, std::string* error) {
  AppOptions o;
  auto fail = [&](std::string msg) -> std::optional<AppOptions> {
    if (error) *error = std::move(msg);
    return std::nullopt;
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) return nullptr;
      (void)name;
      // Moves the loop index on, so the value is not read again as an option. The next argument is
      // taken whatever it looks like, even with leading dashes.
      return argv[++i];
    };
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--help" || a == "-h") {
      return fail(Usage());
    } else if (a == "--dt" || a == "--max-seconds") {
      const char* v = value(a.c_str());
      double d = 0;
      // --dt must be above 0, since it is the length of a frame, while --max-seconds may be 0,
      // which Main treats as no limit.
      if (!v || !ParseFloat(v, &d) || d < 0 || (a == "--dt" && (d <= 0 || d > 1)))
        return fail(a + " needs a number of seconds" + (a == "--dt" ? " above 0 and at most 1" : ""));
      if (a == "--dt") o.dt = float(d); else o.maxSeconds = d;
    } else if (a == "--seed") {
      const char* v = value("--seed");
      uint64_t s = 0;
      if (!v || !ParseUint(v, &s)) return fail("--seed needs a whole number");
      o.seed = s;
    } else if (a == "--scale") {
      const char* v = value("--scale");
      uint64_t s = 0;
      if (!v || !ParseUint(v, &s) || s < 1 || s > 16) return fail("--scale needs a whole number from 1 to 16");
      o.windowScale = int(s);
    } else if (a == "--size") {
      const char* v = value("--size");
      int w = 0, h = 0;
      // Both numbers must be read: "200" alone gives one match and fails.
      if (!v || std::sscanf(v, "%dx%d", &w, &h) != 2 || w < 16 || h < 16 || w > 4096 || h > 4096)
        return fail("--size needs WIDTHxHEIGHT, e.g. 200x356");
      o.logicalWidth = w;
      o.logicalHeight = h;
    } else if (a == "--lang") {
      const char* v = value("--lang");
      if (!v || (std::strcmp(v, "en") != 0 && std::strcmp(v, "ja") != 0)) return fail("--lang needs en or ja");
      o.lang = v;
    } else if (a == "--screenshot-dir" || a == "--data-dir" || a == "--assets" || a == "--scene" || a == "--script" ||
               a == "--server") {
      const char* v = value(a.c_str());
      if (!v || !*v) return fail(a + " needs a value");
      if (a == "--screenshot-dir") o.screenshotDir = v;
      else if (a == "--data-dir") o.dataDir = v;
      else if (a == "--assets") o.assets = v;
      else if (a == "--scene") o.scene = v;
      else if (a == "--server") o.server = v;
      else o.script = v;
    } else {
      return fail("unknown option " + a + "\n" + Usage());
    }
  }
  return o;
}

const AppOptions& App::Options() { return Engine::Get().options; }
// True as long as there is no engine or no backend, so an early call does not dereference a
// missing backend.
bool App::IsHeadless() { return !Engine::Exists() || !Engine::Get().backend || Engine::Get().backend->Headless(); }
// Only records the request; the loops in Main test quit before each further frame.
void App::Quit(int exitCode) {
  Engine::Get().quit = true;
  Engine::Get().exitCode = exitCode;
}
void App::AddFrameHook(FrameHook hook) { Engine::Get().frameHooks.push_back(std::move(hook)); }
void App::SetScriptHandler(ScriptHandler handler) { Engine::Get().scriptHandler = std::move(handler); }
void App::AddShutdownHook(std::function<void()> hook) { ShutdownHooks().push_back(std::move(hook)); }
void App::SetPaused(bool paused) {
  Engine& e = Engine::Get();
  // Asking for the state already in force broadcasts nothing.
  if (e.paused != paused) e.BroadcastPause(paused);
}

// Everything both backends share: data folder, language, resources, seed, surface.
void SetUpEngine(Engine& e, const AppOptions& o) {
  e.options = o;
  e.dt = o.dt;
  // Width and height fall back separately when they are 0 or less.
  e.logicalW = o.logicalWidth > 0 ? o.logicalWidth : 200;
  e.logicalH = o.logicalHeight > 0 ? o.logicalHeight : 356;
  Files::SetPersistentDataPath(!o.dataDir.empty() ? o.dataDir : DefaultDataPath());
  System::SetLanguage(!o.lang.empty() ? o.lang : SystemLanguage());
  // The option wins over QF_ASSET_DIR, and an empty variable counts as unset.
  if (!o.assets.empty()) {
    Resources::SetRoot(o.assets);
  } else if (const char* env = std::getenv("QF_ASSET_DIR"); env && *env) {
    Resources::SetRoot(env);
  } else {
    Resources::SetRoot(ExecutableDir() + "/assets");
  }
  if (o.seed) {
    Random::SetFixedSeed(*o.seed);
    Random::Seed(*o.seed);
  } else {
    // A seed fixed by an earlier setup in the same process must not carry over into this run.
    Random::ClearFixedSeed();
  }
  e.renderer = std::make_unique<Renderer>();
}

// A name from the options is returned unchecked; Main refuses it if it is not registered.
std::string PickFirstScene(const AppOptions& o) {
  if (!o.scene.empty()) return o.scene;
  if (Scenes::IsRegistered("PreTitleScene")) return "PreTitleScene";
  return "DemoScene";
}

int App::Main(int argc, char** argv) {
  std::string error;
  auto parsed = ParseArgs(argc, argv, &error);
  if (!parsed) {
    // Help and errors arrive the same way, and only a message that starts with "usage:" is help:
    // stdout and exit code 0. An unknown option also carries the usage text but starts with other
    // words, so it goes to stderr with code 2. A new first word in Usage() has to be matched here.
    bool help = error.rfind("usage:", 0) == 0;
    std::fprintf(help ? stdout : stderr, "%s%s", help ? "" : "quilbyfardon: ", error.c_str());
    if (!error.empty() && error.back() != '\n') std::fputc('\n', help ? stdout : stderr);
    return help ? 0 : 2;
  }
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
  SetUpEngine(e, o);
  std::string first = PickFirstScene(o);
  if (!Scenes::IsRegistered(first)) {
    std::fprintf(stderr, "quilbyfardon: no scene named \"%s\"\n", first.c_str());
    Engine::Shutdown();
    ShutdownSdl();
    // 2 stands for a bad command line, as after a parse failure; 1 is returned when the window
    // backend cannot be made.
    return 2;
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
      // The 1e-9 absorbs rounding in the summed frame times; without it a sum just under the limit
      // would cost one more frame.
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
        // Restarts the clock so that the time spent paused does not count towards the next frame.
        last = WallClockSeconds();
        continue;
      }
      double now = WallClockSeconds();
      // After a stall of 2 s the frame is told 0.1 s, so game logic does not get one huge step.
      float frameTime = float(std::min(now - last, 0.1));
      last = now;
      e.RunFrame(frameTime);
      int fps = e.targetFps > 0 ? e.targetFps : 60;
      // At 60 fps a frame that took 10 ms leaves about 6.7 ms to sleep; a late frame gives a
      // negative rest and no sleep.
      double spare = 1.0 / fps - (WallClockSeconds() - now);
      if (spare > 0) std::this_thread::sleep_for(std::chrono::duration<double>(spare));
    }
    // Closing the window is the desktop's way of sending the app away: the game hears the
    // pause first (as a phone pauses an app before ending it), so nothing it keeps is lost.
    if (!e.paused) e.BroadcastPause(true);
  }
  // Read now because it lives in the engine that Shutdown ends.
  int code = e.exitCode;
  Engine::Shutdown();
  ShutdownSdl();
  return code;
}

// ---------------------------------------------------------------------------- HeadlessApp

HeadlessApp::HeadlessApp(AppOptions options) {
  // Set before SetUpEngine copies the options, so App::Options() reports headless whatever the
  // caller passed.
  options.headless = true;
  // Tests never touch the player's real data folder unless they name one.
  if (options.dataDir.empty())
    options.dataDir = (std::filesystem::temp_directory_path() / ("qf-headless-" + std::to_string(::getpid()))).string();
  Engine& e = Engine::Get();
  e.backend = MakeHeadlessBackend();
  e.fixedRealtime = true;
  SetUpEngine(e, options);
  // Without a scene name no frame has run when the constructor returns.
  if (!options.scene.empty()) LoadScene(options.scene);
}

// Ends the shared engine, so two HeadlessApp objects must not be alive at the same time.
HeadlessApp::~HeadlessApp() { Engine::Shutdown(); }

void HeadlessApp::LoadScene(const std::string& name) {
  if (Scenes::Load(name)) {
    Engine& e = Engine::Get();
    // The switch is made here at once, so the pending mark is dropped rather than left for a later
    // frame.
    e.hasPendingScene = false;
    e.SwitchScene(name);
  }
  // This frame runs even when Load refused the name.
  Step(1);
}

void HeadlessApp::Step(int frames) {
  Engine& e = Engine::Get();
  for (int i = 0; i < frames; ++i) e.RunFrame(e.options.dt);
}

void HeadlessApp::StepSeconds(double seconds) {
  Engine& e = Engine::Get();
  // Only whole frames run: with a dt of 0.02, asking for 0.05 s takes three frames and ends near
  // 0.06. The 1e-9 keeps rounding from adding a frame to an exact multiple.
  double end = e.gameTime + seconds - 1e-9;
  while (e.gameTime < end) e.RunFrame(e.options.dt);
}

// Press and release go into separate frames, so one frame runs with the pointer down before the
// release arrives.
void HeadlessApp::Tap(Vec2 p) {
  Input::InjectPointerDown(p);
  Step(1);
  Input::InjectPointerUp(p);
  Step(1);
}

void HeadlessApp::Drag(Vec2 from, Vec2 to, int frames) {
  // Keeps the division below defined and gives at least one move. With 4 frames, a drag from x 0
  // to 100 moves to 25, 50, 75 and 100, and six frames run with the press and the release.
  if (frames < 1) frames = 1;
  Input::InjectPointerDown(from);
  Step(1);
  for (int i = 1; i <= frames; ++i) {
    Input::InjectPointerMove(from + (to - from) * (float(i) / float(frames)));
    Step(1);
  }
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

uint32_t HeadlessApp::RawPixelAt(int x, int y) const {
  const Image& s = Engine::Get().surface;
  // A point outside the surface gives 0, which cannot be told from a pixel whose four bytes are
  // all 0.
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return 0;
  return s.pixels[size_t(y) * size_t(s.width) + size_t(x)];
}

Color HeadlessApp::PixelAt(int x, int y) const {
  uint32_t p = RawPixelAt(x, y);
  // Red is the lowest byte and alpha the highest, so 0xff0000ff is opaque red.
  return {float(p & 0xff) / 255.f, float((p >> 8) & 0xff) / 255.f, float((p >> 16) & 0xff) / 255.f,
          float(p >> 24) / 255.f};
}

int HeadlessApp::SurfaceWidth() const { return Engine::Get().surface.width; }
int HeadlessApp::SurfaceHeight() const { return Engine::Get().surface.height; }
bool HeadlessApp::SavePng(const std::string& path) const { return qf::SavePng(Engine::Get().surface, path); }
int HeadlessApp::ExitCode() const { return Engine::Get().exitCode; }
bool HeadlessApp::QuitRequested() const { return Engine::Get().quit; }

}  // namespace qf

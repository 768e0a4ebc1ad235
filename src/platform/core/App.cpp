/*
 * Turns the command line into AppOptions and applies them to the engine. ParseArgs gives either a
 * complete set of options or a message, which ReportRefusedArgs prints and turns into an exit
 * code. SetUpEngine lays accepted options over the host's defaults, and PickFirstScene names the
 * scene to start with. Most other App calls are thin access to the one Engine, which holds the
 * options, hooks and quit state they share.
 */
#include "platform/core/App.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include <unistd.h>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scenes.h"
#include "platform/core/System.h"
#include "platform/render/Renderer.h"
#include "platform/render/Resources.h"
#include "platform/services/Files.h"

namespace qf {

namespace {

// The headless frame time: short enough for any test, long enough that a run ends.
constexpr double kMinFrameTime = 0.0001;
// Both bounds are also written out in the --dt error message, so change them together.
constexpr double kMaxFrameTime = 1.0;

// Takes the string only if all of it is a number: "1.5x" stops at the x and is refused. errno is
// cleared first because strtod sets it on a range error but does not reset it on success. "nan"
// and "inf" do parse, so the caller has to rule them out. On failure *out is untouched.
bool ParseFloat(const char* s, double* out) {
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(s, &end);
  if (errno || end == s || *end) return false;
  *out = v;
  return true;
}

bool ParseUint(const char* s, uint64_t* out) {
  // strtoull accepts a minus sign and wraps the value, so "-1" would come back as
  // 18446744073709551615. An empty string must be caught here too, since the *end test below would
  // pass it.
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
         "  --save-run FILE       scripted runs: write the record of the last finished run\n"
         "  --seed N              fixed random seed\n"
         "  --data-dir DIR        persistent data folder\n"
         "  --lang en|ja          language\n"
         "  --assets DIR          resource folder\n"
         "  --scale N             window scale (logical pixels to screen pixels)\n"
         "  --size WxH            logical resolution (default 200x356)\n"
         "  --fullscreen          start in full screen (F11 toggles)\n"
         "  --server URL          ranking server address (keys: QF_APP_KEY, QF_CLIENT_KEY or backend.json)\n"
         "  --replay FILE         play back a saved run (the bytes --save-run writes), then end\n";
}

int App::ReportRefusedArgs(const std::string& error) {
  // Help travels as an error text and is known only by this prefix, so Usage() must keep starting
  // with it. The unknown-option message holds the usage text further in and still counts as an
  // error: stderr and exit code 2.
  const bool help = error.rfind("usage:", 0) == 0;
  std::FILE* out = help ? stdout : stderr;
  std::fprintf(out, "%s%s", help ? "" : "quilbyfardon: ", error.c_str());
  if (!error.empty() && error.back() != '\n') std::fputc('\n', out);
  return help ? 0 : 2;
}

// Stops at the first bad option and returns nullopt, with the reason in *error if the caller
// passed one. --help leaves by the same path. When an option is repeated, the last value wins.
std::optional<AppOptions> App::ParseArgs(int argc, const char* const* argv, std::string* error) {
  AppOptions o;
  auto fail = [&](std::string msg) -> std::optional<AppOptions> {
    if (error) *error = std::move(msg);
    return std::nullopt;
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Fetches an option's value by advancing the loop's own index, so the loop does not read it
    // again as an option. Returns nullptr at the end of the line, which each caller tests before
    // using the value.
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) return nullptr;
      (void)name;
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
      // Written as "not inside" so that nan, which compares false with everything, is refused.
      const bool dt = a == "--dt";
      // v is tested first because ParseFloat reads through the pointer.
      const bool ok = v && ParseFloat(v, &d) && std::isfinite(d) &&
                      (dt ? d >= kMinFrameTime && d <= kMaxFrameTime : d >= 0);
      if (!ok)
        return fail(a + " needs a number of seconds" +
                    (dt ? " from 0.0001 to 1" : " from 0 (0: no limit)"));
      if (dt) o.dt = float(d);
      else o.maxSeconds = d;
    } else if (a == "--seed") {
      const char* v = value("--seed");
      uint64_t s = 0;
      if (!v || !ParseUint(v, &s)) return fail("--seed needs a whole number");
      o.seed = s;
    } else if (a == "--scale") {
      const char* v = value("--scale");
      uint64_t s = 0;
      // The range is checked on the 64-bit value, before the cast below: 4294967297 would
      // otherwise narrow to 1 and pass.
      if (!v || !ParseUint(v, &s) || s < 1 || s > 16)
        return fail("--scale needs a whole number from 1 to 16");
      o.windowScale = int(s);
    } else if (a == "--size") {
      const char* v = value("--size");
      int w = 0, h = 0;
      // Both numbers must be read: "200x" yields only one and is refused.
      if (!v || std::sscanf(v, "%dx%d", &w, &h) != 2 || w < 16 || h < 16 || w > 4096 || h > 4096)
        return fail("--size needs WIDTHxHEIGHT, e.g. 200x356");
      o.logicalWidth = w;
      o.logicalHeight = h;
    } else if (a == "--lang") {
      const char* v = value("--lang");
      if (!v || (std::strcmp(v, "en") != 0 && std::strcmp(v, "ja") != 0))
        return fail("--lang needs en or ja");
      o.lang = v;
    } else if (a == "--screenshot-dir" || a == "--data-dir" || a == "--assets" || a == "--scene" ||
               a == "--script" || a == "--server" || a == "--save-run" || a == "--replay") {
      const char* v = value(a.c_str());
      // An empty value is refused because SetUpEngine and PickFirstScene read an empty string as
      // "option not given".
      if (!v || !*v) return fail(a + " needs a value");
      // --script has no test of its own and takes the final else. An option added to the condition
      // above needs its own branch here, or its value ends up in o.script.
      if (a == "--screenshot-dir") o.screenshotDir = v;
      else if (a == "--data-dir") o.dataDir = v;
      else if (a == "--assets") o.assets = v;
      else if (a == "--scene") o.scene = v;
      else if (a == "--server") o.server = v;
      else if (a == "--save-run") o.saveRun = v;
      else if (a == "--replay") o.replay = v;
      else o.script = v;
    } else {
      return fail("unknown option " + a + "\n" + Usage());
    }
  }
  return o;
}

const AppOptions& App::Options() { return Engine::Get().options; }
bool App::IsHeadless() {
  // Without an engine or a backend the answer is true. The order matters: each test guards the
  // access in the next.
  return !Engine::Exists() || !Engine::Get().backend || Engine::Get().backend->Headless();
}
// Only records the request; the caller carries on after it returns.
void App::Quit(int exitCode) {
  Engine::Get().quit = true;
  Engine::Get().exitCode = exitCode;
}
void App::AddFrameHook(FrameHook hook) { Engine::Get().frameHooks.push_back(std::move(hook)); }
void App::SetScriptHandler(ScriptHandler handler) {
  Engine::Get().scriptHandler = std::move(handler);
}
void App::SetBootCheck(BootCheck check) { Engine::Get().bootCheck = std::move(check); }
// Goes into a list of its own, not the Engine's, so adding one does not need Engine::Get().
void App::AddShutdownHook(std::function<void()> hook) {
  ShutdownHooks().push_back(std::move(hook));
}
void App::SetPaused(bool paused) {
  Engine& e = Engine::Get();
  // Asking for the state already in force sends no notice.
  if (e.paused != paused) e.BroadcastPause(paused);
}

// The command line wins over the host's defaults, and a host callback is called only when its
// option is empty. The logical size has to be set before FitLogical, which works on it.
void SetUpEngine(Engine& e, const AppOptions& o, const HostDefaults& host) {
  e.options = o;
  e.dt = o.dt;
  e.logicalW = o.logicalWidth > 0 ? o.logicalWidth : 200;
  e.logicalH = o.logicalHeight > 0 ? o.logicalHeight : 356;
  e.FitLogical();  // a window that is already open gives the first scene its shape
  Files::SetPersistentDataPath(!o.dataDir.empty() ? o.dataDir : host.dataPath());
  System::SetLanguage(!o.lang.empty() ? o.lang : host.language());
  // The first of these that is set wins: --assets, a non-empty QF_ASSET_DIR, then the assets
  // folder beside the executable.
  if (!o.assets.empty()) {
    Resources::SetRoot(o.assets);
  } else if (const char* env = std::getenv("QF_ASSET_DIR"); env && *env) {
    Resources::SetRoot(env);
  } else {
    Resources::SetRoot(host.executableDir() + "/assets");
  }
  // Tests whether a seed was given, not its value, so --seed 0 also fixes the sequence. Otherwise
  // any seed fixed earlier is cleared.
  if (o.seed) {
    Random::SetFixedSeed(*o.seed);
    Random::Seed(*o.seed);
  } else {
    Random::ClearFixedSeed();
  }
  e.renderer = std::make_unique<Renderer>();
}

std::string PickFirstScene(const AppOptions& o) {
  // A named scene wins even over a replay and is returned without checking that it is registered.
  // The DemoScene fallback is not checked either.
  if (!o.scene.empty()) return o.scene;
  // A saved run plays back in the game's main scene, without the boot scene's detour.
  if (!o.replay.empty() && Scenes::IsRegistered("MainScene")) return "MainScene";
  if (Scenes::IsRegistered("PreTitleScene")) return "PreTitleScene";
  return "DemoScene";
}

}  // namespace qf

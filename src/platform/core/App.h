#pragma once
// The app: command line, backend choice and the frame loop.
//
// One frame, in order:
//   1. input events (SDL's, or injected ones) are handled; pointer events reach the widgets
//   2. frame hooks run (scripted runs drive the game here)
//   3. Start() of components that have not started, then Update(dt) of every active component,
//      parents before children
//   4. the world and the canvas are drawn into the logical surface
//   5. routines are resumed; screenshots asked for during the frame are written
//   6. nodes marked for destruction are destroyed; a requested scene load happens
//   7. (windowed) the surface is shown, scaled up by nearest neighbour
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Math.h"

namespace qf {

struct AppOptions {
  bool headless = false;
  float dt = 1.0f / 60.0f;    // headless frame time
  double maxSeconds = 0;      // headless: stop after this much game time (0 = until Quit)
  std::string screenshotDir;  // headless: where relative screenshot paths go
  std::string dataDir;        // persistent data folder
  std::string lang;           // "en" or "ja"; empty = the system's
  std::string assets;         // resource root
  std::string scene;    // first scene; empty = "PreTitleScene" if registered, else "DemoScene"
  std::string script;   // handed to the script handler
  std::string saveRun;  // the scripted runner writes its last finished run's record here
  std::string server;   // ranking server address (http://host:port)
  std::string replay;   // a saved run to play back (the game's main scene shows it, then ends)
  std::optional<uint64_t> seed;
  int logicalWidth = 200;  // logical resolution: width, and height (0 = from the window, else 356)
  int logicalHeight = 0;
  int windowScale = 0;  // windowed: 0 = 3 if the display fits it, else 2
  bool fullscreen = false;
};

class App {
 public:
  // Parses the command line; nullopt with a message in *error for bad arguments or --help.
  static std::optional<AppOptions> ParseArgs(int argc, const char* const* argv, std::string* error);
  // What a program says of a command line ParseArgs refused: the usage on standard output for
  // --help (exit code 0), else the message on standard error (exit code 2). Returns the code.
  static int ReportRefusedArgs(const std::string& error);
  static std::string Usage();
  // The whole program: parse, set up, run the frame loop, shut down. Returns the exit code.
  static int Main(int argc, char** argv);
  static const AppOptions& Options();
  static bool IsHeadless();
  static void Quit(int exitCode = 0);  // ends the loop after this frame

  // Runs every frame before the frame's updates, after input (scripted runs).
  using FrameHook = std::function<void(float dt)>;
  static void AddFrameHook(FrameHook hook);
  // Receives the --script file path once, after the first scene is loaded and before the first
  // frame. Only one handler; the game registers it in RegisterGameScenes.
  using ScriptHandler = std::function<void(const std::string& path)>;
  static void SetScriptHandler(ScriptHandler handler);
  // Run by the program once the resource folder is known, before the first scene: a non-empty
  // answer is printed as one line and the program stops with status 1 (a resource the game
  // needs is missing or broken).
  using BootCheck = std::function<std::string()>;
  static void SetBootCheck(BootCheck check);
  // Runs whenever the engine shuts down (end of the program, end of a HeadlessApp): services
  // that keep scene nodes in singletons forget them here, so the next engine starts clean.
  static void AddShutdownHook(std::function<void()> hook);
  // Pause/resume as the OS does it (app to background): OnPause(true/false) to every component.
  static void SetPaused(bool paused);
};

// Writes the RGBA surface (or any picture) as PNG. False when it cannot be written.
struct Image;
bool SavePng(const Image& image, const std::string& path);

}  // namespace qf

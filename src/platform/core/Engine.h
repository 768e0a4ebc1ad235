#pragma once
// Engine internals shared by the platform's own sources (not for game code): the two roots,
// the frame clock, pending scene loads, routines and the backend hooks.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/App.h"
#include "platform/core/Backend.h"
#include "platform/core/Node.h"
#include "platform/core/Routine.h"
#include "platform/core/Sprite.h"
#include "platform/core/System.h"

namespace qf {

class Camera;
class Renderer;

class Engine {
 public:
  static Engine& Get();
  static bool Exists();
  static void Shutdown();  // destroys every node (OnDestroy runs) and the engine state

  Node& SceneRoot() { return *sceneRoot_; }
  Node& PersistentRoot() { return *persistentRoot_; }

  // --- scenes ---
  std::string currentScene;
  std::string pendingScene;
  bool hasPendingScene = false;
  void SwitchScene(const std::string& name);  // immediately (end of frame)

  // --- the frame ---
  float dt = 1.0f / 60.0f;
  double gameTime = 0;        // at the start of this frame
  double realStart = 0;       // wall clock at start-up (seconds)
  bool fixedRealtime = true;  // headless: realtime follows the game clock
  uint64_t frame = 0;
  int targetFps = 60;
  bool paused = false;
  bool quit = false;
  int exitCode = 0;
  int walking = 0;  // >0 while the tree is being walked
  bool destroyPending = false;
  uint64_t nextSerial = 1;

  // Runs one frame with the given frame time (the steps listed in App.h).
  void RunFrame(float frameTime);
  void UpdateTree(Node& n, float frameTime);
  void ReleaseDestroyed();
  void BroadcastPause(bool p);
  void BroadcastScreenResized();

  // --- routines ---
  struct RoutineSlot {
    RoutineId id = 0;
    Node* owner = nullptr;  // nullptr = the scene
    std::function<bool()> step;
    std::unique_ptr<Routine> co;
    bool stopped = false;
  };
  std::vector<std::unique_ptr<RoutineSlot>> routines;
  RoutineId nextRoutine = 1;
  void RunRoutines();

  // --- hooks ---
  std::vector<App::FrameHook> frameHooks;
  App::ScriptHandler scriptHandler;
  App::BootCheck bootCheck;
  AppOptions options;

  // --- drawing ---
  std::unique_ptr<Backend> backend;
  std::unique_ptr<Renderer> renderer;
  int logicalW = 200, logicalH = 356;
  struct PendingScreenshot {
    std::string path;
    System::ScreenshotDone done;
  };
  std::vector<PendingScreenshot> pendingScreenshots;
  // --- the window's shape ---
  // The window shows the game's picture with the banner's own strip below it, bannerStripH
  // logical rows (0 without a banner on screen); canvas y runs from -bannerStripH at the
  // window's bottom to logicalH at its top. A strip asked for during a frame comes into force at
  // the start of the next one, as does a change of the window's size.
  Image window;         // the whole window's picture: the game's, then the strip
  int windowGameH = 0;  // the window's rows that are the game's picture (the rest: the strip)
  // The box of the window's picture drawn since a backend last took it, [x0, x1) x [y0, y1):
  // a backend that keeps the last picture on screen puts only that part there.
  struct DrawnBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
  };
  DrawnBox windowDrawn;
  // Widens windowDrawn by [x0, x1) x [y0, y1); TakeWindowDrawn() hands it over and empties it.
  void NoteWindowDrawn(int x0, int y0, int x1, int y1);
  DrawnBox TakeWindowDrawn();
  // The game's picture after the last frame (screenshots, the share): the window's picture less
  // the strip, copied out only when asked for.
  Image GamePicture() const;
  int bannerStripH = 0;
  int wantedBannerStripH = 0;
  bool windowChanged = false;
  void WindowResized() { windowChanged = true; }
  // Fits logicalW x logicalH to the window (when the backend follows it) less the strip; true
  // when the size changed.
  bool FitLogical();
  // At the start of a frame: applies the window's size and the strip; if the game's picture
  // changed size, every component hears OnScreenResized.
  void ApplyScreenShape();
  std::vector<Camera*> cameras;
  void ResizeLogical();
  void WriteScreenshots();

 private:
  Engine();
  ~Engine();
  std::unique_ptr<Node> sceneRoot_;
  std::unique_ptr<Node> persistentRoot_;
  friend struct std::default_delete<Engine>;
};

// What the desktop tells a program when its options leave it open: the data folder (asked only
// without --data-dir, since asking may make the folder), the language and the folder of the
// executable. The SDL backend asks SDL; a headless test asks the environment.
struct HostDefaults {
  std::function<std::string()> dataPath;
  std::function<std::string()> language;
  std::function<std::string()> executableDir;
};

// Everything both backends share: data folder, language, resources, seed, surface.
void SetUpEngine(Engine& e, const AppOptions& o, const HostDefaults& host);
// --scene NAME, else "PreTitleScene" when registered, else "DemoScene".
std::string PickFirstScene(const AppOptions& o);

double WallClockSeconds();
// Scene builders by name; they outlive engine restarts (tests run many engines in turn).
std::map<std::string, std::function<void(Node&)>>& SceneRegistry();
std::vector<std::function<void()>>& ShutdownHooks();

}  // namespace qf

#pragma once
// The main scene during a run, for measuring one frame's logic and its drawing apart, with the
// game's renderer and the plain one it must match, side by side on the same frames.
//
// The hero climbs a step every ten frames and hops on from step 8, so animations, monster turns,
// floor re-initialisation and the stage scroll all run; the floor it stands on is emptied before
// it walks on (outside the timing), so that the run goes on and on.
//
// Nothing here needs Google Benchmark: MeasureMainSceneFrames is a plain function, so the same
// measurement builds for any target the game builds for (the browser's too).
#include <memory>
#include <string>

#include "platform/core/Image.h"
#include "platform/render/Renderer.h"

namespace qf {

class HeadlessApp;
class WorldManager;

namespace bench {

class MainSceneRun {
 public:
  // A headless game with its data in `dataDir` (made when missing), on a run in play.
  explicit MainSceneRun(const std::string& dataDir);
  ~MainSceneRun();
  MainSceneRun(const MainSceneRun&) = delete;
  MainSceneRun& operator=(const MainSceneRun&) = delete;

  // Whatever the run needs before the next frame that a player would not do (an emptied floor,
  // a new run after a death). Not part of any frame's cost.
  void Prepare();
  // One frame without its drawing: the frame's command when one is due, input, every
  // component's step, routines and the end of the frame.
  void Logic();
  // Draws the frame as it stands (the fast renderer drawing again only what changed since the
  // frame it drew last, or the whole frame when `whole`).
  void Draw(RendererMode mode, bool whole = false);
  int SpritesDrawn() const;
  int TextsDrawn() const;

 private:
  void ClearBase();
  void Restart();
  std::unique_ptr<HeadlessApp> app_;
  Renderer plain_;  // the plain renderer, drawing into a window picture of its own
  Image plainWindow_;
  WorldManager* world_ = nullptr;
  int frame_ = 0;
  bool restart_ = false;
};

// Medians over the frames, in milliseconds.
struct FrameCosts {
  int frames = 0;
  double logicMs = 0;
  double referenceDrawMs = 0;  // the plain renderer
  double fastDrawMs = 0;       // the game's renderer, as it draws in the game
  double fastWholeDrawMs = 0;  // the game's renderer drawing the whole frame anew
  double ReferenceFrameMs() const { return logicMs + referenceDrawMs; }
  double FastFrameMs() const { return logicMs + fastDrawMs; }
  double sprites = 0, texts = 0;  // drawn a frame, on average
};

// Plays `frames` frames of a run (after `warmUp` untimed ones) and times on every frame its
// logic and its drawing by the game's renderer (which draws again only what changed since the
// last frame), as in the game; then plays the same frames again, from the same start, and times
// each drawn by the plain renderer and by the game's from nothing. `gameOnly`: only the logic
// and the game's renderer as in the game (for a profiler).
FrameCosts MeasureMainSceneFrames(int frames, int warmUp = 60, const std::string& dataDir = "",
                                  bool gameOnly = false);

}  // namespace bench
}  // namespace qf

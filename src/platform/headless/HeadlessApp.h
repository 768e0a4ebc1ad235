#pragma once
#include <cstdint>
#include <string>

#include "platform/core/App.h"
#include "platform/core/Math.h"

namespace qf {

// The headless backend for tests: the whole engine without a window. Stepping runs complete
// frames with the fixed frame time. One at a time per process. Without options.dataDir the data
// folder is a temporary one of this process (never the player's own).
class HeadlessApp {
 public:
  explicit HeadlessApp(AppOptions options = {});
  ~HeadlessApp();
  HeadlessApp(const HeadlessApp&) = delete;
  HeadlessApp& operator=(const HeadlessApp&) = delete;

  void LoadScene(const std::string& name);  // and runs one frame so it is in place
  void Step(int frames = 1);
  void StepSeconds(double seconds);
  // Pointer helpers in canvas units; each runs the frames it needs.
  void Tap(Vec2 canvasPos);
  // A drag over `frames` frames; with holdFrames the finger rests at `to` that many frames before
  // it lifts (a placed drag), without them it lifts while moving (a flick, where lists glide on).
  void Drag(Vec2 from, Vec2 to, int frames = 10, int holdFrames = 0);
  void Wheel(float steps, Vec2 canvasPos);
  void Type(const std::string& utf8);
  // Gives the pretend window a size in pixels, as a player resizing it (or a phone turning)
  // would; the game lays itself out afresh at the start of the next frame. Without it the window
  // is the logical size the options gave.
  void Resize(int windowWidth, int windowHeight);
  // The logical surface after the last frame: RGBA at (x, y), y from the top.
  Color PixelAt(int x, int y) const;
  uint32_t RawPixelAt(int x, int y) const;
  int SurfaceWidth() const;
  int SurfaceHeight() const;
  // What the window shows: the game's picture, with the banner's strip below it when a banner
  // is on screen (PixelAt and the share's screenshot see the game's picture only).
  bool SavePng(const std::string& path) const;
  int ExitCode() const;
  bool QuitRequested() const;
};

}  // namespace qf

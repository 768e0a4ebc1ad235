#pragma once
// What differs between the SDL window and the headless run (internal to the platform layer):
// each backend (platform/sdl, platform/headless) implements it; the engine core holds one.
#include <string>

#include "platform/core/Image.h"

namespace qf {

// What differs between the SDL window and the headless run.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual bool Headless() const = 0;
  virtual int WindowWidth() const = 0;
  virtual int WindowHeight() const = 0;
  virtual void PumpEvents() {}  // turns OS events into injected input
  virtual void Present(const Image&) {}
  virtual void StartTextInput(int, int, int, int) {}
  virtual void StopTextInput() {}
  // The focused field's text as the game keeps it (after its length cut and cleaning), told
  // every frame while text input runs: a page's own text field keeps the same text.
  virtual void TextInputContent(const std::string&) {}
  virtual void OpenURL(const std::string&) {}
  virtual void SetFullScreen(bool) {}
  virtual bool FullScreen() const { return false; }
  // Whether the game's picture takes its shape from the window (else it keeps the logical size
  // it was given, letterboxed, and a banner strip is added below it).
  virtual bool FollowsWindow() const { return false; }
  // Asks for a window of w x h pixels (the SDL window, a headless test's pretend one); the
  // engine refits the picture at the start of the next frame.
  virtual void SetWindowSize(int w, int h) {
    (void)w;
    (void)h;
  }
  // Windowed: what the window shows (after scaling), for the window tests.
  virtual bool ReadWindowPixels(Image&) { return false; }
  // Windowed: where the logical surface lies in the window, in window pixels.
  virtual void SurfaceRect(int& x, int& y, int& w, int& h) const {
    x = y = 0;
    w = WindowWidth();
    h = WindowHeight();
  }
};

}  // namespace qf

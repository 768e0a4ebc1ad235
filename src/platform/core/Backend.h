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
  virtual void OpenURL(const std::string&) {}
  virtual void SetFullScreen(bool) {}
  virtual bool FullScreen() const { return false; }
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

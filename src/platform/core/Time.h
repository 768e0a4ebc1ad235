#pragma once
// The frame clock. All game timing uses these values; they change only between frames.
#include <cstdint>

namespace qf {

class Time {
 public:
  static float DeltaTime();  // seconds of this frame (fixed in headless runs)
  static float GameTime();   // game clock: seconds since start-up at the start of this frame
  static double
  RealtimeSinceStartup();        // wall-clock seconds since start-up (headless: = game time)
  static uint64_t FrameCount();  // frames completed so far
  static void SetTargetFrameRate(int fps);  // 0 or less = as fast as the display allows
  static int TargetFrameRate();
};

}  // namespace qf

/*
 * These calls read and set clock fields held by the engine, and the wall-clock reading is the one
 * time value here that can advance within a frame.
 */
#include "platform/core/Time.h"

#include "platform/core/Engine.h"

namespace qf {

float Time::DeltaTime() { return Engine::Get().dt; }
float Time::GameTime() { return float(Engine::Get().gameTime); }
double Time::RealtimeSinceStartup() {
  Engine& e = Engine::Get();
  if (e.fixedRealtime) return e.gameTime;
  return WallClockSeconds() - e.realStart;
}
uint64_t Time::FrameCount() { return Engine::Get().frame; }
void Time::SetTargetFrameRate(int fps) { Engine::Get().targetFps = fps; }
int Time::TargetFrameRate() { return Engine::Get().targetFps; }

}  // namespace qf

/*
 * Window size and full-screen state come from the backend when there is one; without it the window
 * counts as exactly the logical size, full screen reads false and setting it does nothing.
 */
#include "platform/core/Screen.h"

#include "platform/core/Engine.h"

namespace qf {

int Screen::Width() {
  Engine& e = Engine::Get();
  return e.backend ? e.backend->WindowWidth() : e.logicalW;
}
int Screen::Height() {
  Engine& e = Engine::Get();
  return e.backend ? e.backend->WindowHeight() : e.logicalH;
}
int Screen::LogicalWidth() { return Engine::Get().logicalW; }
int Screen::LogicalHeight() { return Engine::Get().logicalH; }
bool Screen::FullScreen() {
  Engine& e = Engine::Get();
  return e.backend && e.backend->FullScreen();
}
void Screen::SetFullScreen(bool on) {
  Engine& e = Engine::Get();
  if (e.backend) e.backend->SetFullScreen(on);
}

}  // namespace qf

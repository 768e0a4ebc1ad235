#include "flow/MainCamera.h"

#include <string>

#include "core/UiPalette.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"

namespace qf {

Node* MainCamera::BuildCameraAndWorld(Node& root) {
  Node* camNode = root.CreateChild("MainCamera");
  camNode->AddComponent<Camera>()->SetBackgroundColor(UiPalette::SKY);
  // Comes after the Camera, which Awake looks up on this node; without one the fit is skipped.
  camNode->AddComponent<MainCamera>();

  Node* world = root.CreateChild("World");
  world->SetLocalScale({WORLD_SCALE, WORLD_SCALE, 1});
  return world;
}

float MainCamera::CalcHalfHeight(int width, int height) {
  if (width <= 0 || height <= 0) return 0.1f;  // no surface yet: treat it as square
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  // At 1080 x 1920 the aspect is 0.5625, giving about 0.178: some 356 stage units from bottom to
  // top.
  return 0.1f / aspect;
}

void MainCamera::Awake() { Fit(); }

void MainCamera::OnScreenResized() { Fit(); }

// The screen is the game's picture: the window less the banner's strip, at the shape it is drawn
// in (the window's own pixels may be letterboxed around it).
void MainCamera::Fit() {
  const int w = Screen::LogicalWidth();
  const int h = Screen::LogicalHeight();
  const float aspect = h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
  Log::Debug("tovek asp : " + std::to_string(aspect));
  if (auto* cam = GetComponent<Camera>()) cam->SetOrthographicHalfHeight(CalcHalfHeight(w, h));
}

}  // namespace qf

#pragma once
// Fits the orthographic camera it sits beside so that every screen shape shows the same width
// of the tower; a taller phone sees more floors above and below. The fit is made when the camera
// is created and again whenever the game's picture changes shape (a resized window, full
// screen, the banner's strip coming or going), so a resized game looks as a fresh start at that
// shape does.
#include "platform/core/Component.h"

namespace qf {

class MainCamera : public Component {
 public:
  void Awake() override;
  void OnScreenResized() override;

  // Fits the camera to the game's picture as it is now.
  void Fit();
  // Half-height for a screen of the given size in pixels (visible width 0.2 world units).
  static float CalcHalfHeight(int width, int height);

  // Stage units (one logical pixel each) in world units.
  static constexpr float WORLD_SCALE = 0.001f;
  // The two nodes every game scene starts with: "MainCamera", a camera on the sky fitted by a
  // MainCamera, and "World", which scales stage units into world units. Returns the world.
  static Node* BuildCameraAndWorld(Node& root);
};

}  // namespace qf

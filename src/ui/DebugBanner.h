#pragma once
// A frame-rate read-out for debug builds of the game: it hides itself unless the game runs in
// debug mode, and otherwise shows "FPS:59.8", measured over half a second.
#include <string>

#include "platform/core/Component.h"
#include "platform/ui/UiText.h"

namespace qf {

class DebugBanner : public Component {
 public:
  UiText* TEXT_DEBUG = nullptr;

  void Start() override;
  void Update(float dt) override;
  void CheckWiring(WiringCheck& w) const override;
  void UpdateDebugBanner();
  void UpdateText();

  float GetFps() const { return mFps; }
  // The frame rate in its short decimal form: "60", "59.8".
  static std::string FpsText(float fps);

 private:
  int mFrameCount = 0;
  float mPrevTime = 0;
  float mFps = 0;
};

}  // namespace qf

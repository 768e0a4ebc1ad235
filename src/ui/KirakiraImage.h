#pragma once
// Sparkle on a UI image: while enabled, the image takes a new random light colour every 0.15 s.
#include "platform/Component.h"
#include "platform/UiImage.h"

namespace qf {

class KirakiraImage : public Component {
 public:
  static constexpr float KIRAKIRA_INTERVAL = 0.15f;

  bool ENABLE_FLG = false;
  UiImage* IMG_TARGET = nullptr;

  // Switching on or off both restart the sparkle and leave the image opaque white for now.
  void SetEnableFlg(bool flg);
  bool GetEnableFlg() const { return ENABLE_FLG; }
  void Update(float dt) override;

 private:
  float mKiraKiraCount = 0;
};

}  // namespace qf

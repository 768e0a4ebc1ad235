#pragma once
// Sparkle on a UI text: while enabled, the text takes a new random light colour every 0.15 s.
#include "platform/Component.h"
#include "platform/UiText.h"

namespace qf {

class KirakiraText : public Component {
 public:
  static constexpr float KIRAKIRA_INTERVAL = 0.15f;

  bool ENABLE_FLG = false;
  UiText* TXT_TARGET = nullptr;

  // Switching on or off both restart the sparkle and leave the text opaque white for now.
  void SetEnableFlg(bool flg);
  bool GetEnableFlg() const { return ENABLE_FLG; }
  void Update(float dt) override;

 private:
  float mKiraKiraCount = 0;
};

}  // namespace qf

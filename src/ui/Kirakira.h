#pragma once
// Sparkle on a UI widget: while enabled, the widget takes a new random light colour every 0.15 s.
// KirakiraImage and KirakiraText are the two kinds the scenes wire; they differ only in the widget.
#include "platform/core/Component.h"

namespace qf {

template <class Widget>
class Kirakira : public Component {
 public:
  static constexpr float KIRAKIRA_INTERVAL = 0.15f;

  bool ENABLE_FLG = false;

  // Switching on or off both restart the sparkle and leave the widget opaque white for now.
  void SetEnableFlg(bool flg);
  bool GetEnableFlg() const { return ENABLE_FLG; }
  void Update(float dt) override;

 protected:
  // The wired widget (IMG_TARGET or TXT_TARGET).
  virtual Widget* Target() const = 0;

 private:
  float mKiraKiraCount = 0;
};

}  // namespace qf

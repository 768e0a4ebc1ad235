#pragma once
// Sparkle on a UI text: while enabled, the text takes a new random light colour every 0.15 s.
#include "platform/core/Wiring.h"
#include "platform/ui/UiText.h"

#include "ui/Kirakira.h"

namespace qf {

class KirakiraText : public Kirakira<UiText> {
 public:
  UiText* TXT_TARGET = nullptr;

  void CheckWiring(WiringCheck& w) const override { w.need(TXT_TARGET, "TXT_TARGET"); }

 protected:
  UiText* Target() const override { return TXT_TARGET; }
};

}  // namespace qf

#pragma once
// Sparkle on a UI image: while enabled, the image takes a new random light colour every 0.15 s.
#include "platform/core/Wiring.h"
#include "platform/ui/UiImage.h"

#include "ui/Kirakira.h"

namespace qf {

class KirakiraImage : public Kirakira<UiImage> {
 public:
  UiImage* IMG_TARGET = nullptr;

  void CheckWiring(WiringCheck& w) const override { w.need(IMG_TARGET, "IMG_TARGET"); }

 protected:
  UiImage* Target() const override { return IMG_TARGET; }
};

}  // namespace qf

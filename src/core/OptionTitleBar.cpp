#include "core/OptionTitleBar.h"

#include "platform/core/Node.h"
#include "platform/core/Wiring.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"

namespace qf {

void OptionTitleBar::InitOptionTitleBar(const std::string& label) {
  TXT_LABEL->SetText(label);
  GetNode()->SetLocalEuler({0, 0, TILT_DEGREES});
  // Drawn as pixel art: a stair of whole columns under upright glyphs.
  if (auto* rect = GetNode()->GetComponent<UiRect>()) rect->SetPixelTilt(true);
}

// Without this remap a copied header would write into the original's label.
void OptionTitleBar::OnCloned(const CloneMap& map) { TXT_LABEL = map.Get(TXT_LABEL); }

void OptionTitleBar::CheckWiring(WiringCheck& w) const { w.need(TXT_LABEL, "TXT_LABEL"); }

}  // namespace qf

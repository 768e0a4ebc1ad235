#include "core/OptionTitleBar.h"

#include "platform/Node.h"
#include "platform/UiText.h"

namespace qf {

void OptionTitleBar::InitOptionTitleBar(const std::string& label) {
  if (TXT_LABEL) TXT_LABEL->SetText(label);
  GetNode()->SetLocalEuler({0, 0, TILT_DEGREES});
}

void OptionTitleBar::OnCloned(const CloneMap& map) {
  if (TXT_LABEL) TXT_LABEL = map.Get(TXT_LABEL);
}

}  // namespace qf

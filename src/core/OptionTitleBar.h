#pragma once
// The section header of the shop and option lists; every header sits tilted by 8 degrees.
#include <string>

#include "platform/core/Component.h"

namespace qf {

class UiText;

class OptionTitleBar : public Clonable<OptionTitleBar> {
 public:
  static constexpr float TILT_DEGREES = 8;

  UiText* TXT_LABEL = nullptr;

  void InitOptionTitleBar(const std::string& label);
  void CheckWiring(WiringCheck& w) const override;
  void OnCloned(const CloneMap& map) override;
};

}  // namespace qf

#pragma once
// One of the eighteen layout buttons of the option board: shows the picture of its layout and
// picks that layout when tapped.
#include "platform/core/Component.h"

namespace qf {

class OptionBoard;

class InputPatternButton : public Clonable<InputPatternButton> {
 public:
  OptionBoard* OPTION_BOARD = nullptr;
  void CheckWiring(WiringCheck& w) const override;

  // Stores the layout, shows its picture (when the node carries a UI image) and binds the
  // node's button to BtnAction.
  void InitInputPatternButton(int typeIndex);
  void BtnAction();

  int GetTypeIndex() const { return mTypeIndex; }

 private:
  int mTypeIndex = 0;
};

}  // namespace qf

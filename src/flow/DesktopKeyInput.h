#pragma once
// Desktop and controller play in the main scene, beside the touch panels (which take the arrow
// keys, Space and the D-pad themselves): the title shows which keys do what under the current
// layout, and Enter (a controller's Start) retries on the result.
#include <functional>

#include "platform/Component.h"

namespace qf {

class InputPanelManager;
class Node;
class UiText;
class WorldManager;

class DesktopKeyInput : public Component {
 public:
  WorldManager* WORLD_MANAGER = nullptr;
  InputPanelManager* INPUT_PANEL_MANAGER = nullptr;
  UiText* TXT_KEYS = nullptr;   // the key hint on the title
  Node* TITLE_GROUP = nullptr;  // the key hint, shown on the title only
  Node* TITLE_LOGO = nullptr;   // likewise the game's name
  std::function<void()> retry;  // the retry button's action

  void Update(float dt) override;

 private:
  int mHintLayout = -1000;
  bool mHintEng = true;
};

}  // namespace qf

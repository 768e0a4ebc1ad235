#pragma once
// Desktop and controller play in the main scene: the arrow keys (or the D-pad and stick) and
// Space (controller A) press the touch area that carries the matching command under the current
// layout, so the area flashes as under a finger; Enter (controller Start) retries on the result;
// the title shows which keys do what.
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Input.h"

namespace qf {

class InputPanelManager;
class Node;
class OptionBoard;
class RankingBoard;
class ReplayBoard;
class ShopBoard;
class UiText;
class WorldManager;

class DesktopKeyInput : public Component {
 public:
  WorldManager* WORLD_MANAGER = nullptr;
  ShopBoard* SHOP_BOARD = nullptr;        // keys wait while the shop is open
  OptionBoard* OPTION_BOARD = nullptr;    // and while the options
  RankingBoard* RANKING_BOARD = nullptr;  // or the ranking are
  ReplayBoard* REPLAY_BOARD = nullptr;    // and while a run plays back
  InputPanelManager* INPUT_PANEL_MANAGER = nullptr;
  UiText* TXT_KEYS = nullptr;   // the key hint on the title
  Node* TITLE_GROUP = nullptr;  // the key hint, shown on the title only
  Node* TITLE_LOGO = nullptr;   // likewise the game's name
  Node* CLIMB_HINT = nullptr;   // how to climb, on the title while the best score is low
  std::function<void()> retry;  // the retry button's action

  void Update(float dt) override;
  void CheckWiring(WiringCheck& w) const override;

  // What keeps the player's moves from the tower now (a board or the share sheet over it, a
  // full-screen advert), nullptr when nothing does. Keys and scripted moves both ask it.
  const char* BlockedBy() const;

  // The touch area (1 to 3) a key presses under a layout, 0 for none. Under the screen-side
  // layouts Left and Right step that way; under the front/back layouts Right is front and Left
  // is back (the first floor is walked to the right). Up (and Space) hops.
  static int AreaForCommand(int typeIndex, InputCommand command);
  static std::string KeyHint(int typeIndex, bool eng);

 private:
  int mHintLayout = -1000;
  bool mHintEng = true;
};

}  // namespace qf

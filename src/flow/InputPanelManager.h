#pragma once
// The three touch areas that steer the hero. One of eighteen layouts decides which area hops and
// which steps (toward a screen side, or front/back along the floor) and which of the four panel
// arrangements A to D is shown.
//
// BuildInputPanelManager(parent) makes the four panels under `parent`, a canvas node whose
// rectangle is the touch region (the panels stretch over it and follow its size). Set WORLD_MANAGER
// on the result, then call InitPanelManager with the record's layout (the main scene's start does).
#include <array>
#include <functional>
#include <string>

#include "flow/InputPanel.h"
#include "platform/core/Component.h"
#include "platform/core/Node.h"

namespace qf {

class WorldManager;

class InputPanelManager : public Component {
 public:
  using TouchProcess = std::function<void(WorldManager&)>;
  // What a touch area does; the layout table is made of these.
  enum class Command { HOP, LEFT, RIGHT, FRONT, BACK };
  static constexpr int LAYOUT_NUM = 18;
  // The areas' resting white tints (opacity): the hop area a shade lighter than the steps, at
  // most 8 levels of 255 apart over any colour.
  static constexpr float RESTING_TINT_HOP = 0.04f;
  static constexpr float RESTING_TINT_STEP = 0.02f;

  WorldManager* WORLD_MANAGER = nullptr;
  InputPanel* PANEL_A = nullptr;
  InputPanel* PANEL_B = nullptr;
  InputPanel* PANEL_C = nullptr;
  InputPanel* PANEL_D = nullptr;

  InputPanelManager();

  void InitPanelManager(int typeIndex);
  void DoTouchProcess1();
  void DoTouchProcess2();
  void DoTouchProcess3();
  void DoDemoFlash();
  void CheckWiring(WiringCheck& w) const override;

  int GetTypeIndex() const { return mTypeIndex; }
  // The panel shown for a layout: 0 to 3 for A to D (D also for values outside the table).
  static int PanelIndexOf(int typeIndex);
  // The commands of areas 1, 2 and 3 (the commands of layout 0 outside the table).
  static std::array<Command, 3> LayoutCommands(int typeIndex);
  static const char* CommandName(Command c);
  // The word written faintly on an area.
  static std::string CommandLabel(Command c, bool eng);
  // The shown panel, for the scene and tests.
  InputPanel* GetActivePanel() const;

 private:
  int mTypeIndex = 0;
  TouchProcess TouchProcess1;
  TouchProcess TouchProcess2;
  TouchProcess TouchProcess3;
};

InputPanelManager* BuildInputPanelManager(Node& parent);

}  // namespace qf

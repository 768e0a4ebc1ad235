#pragma once
// The main scene's controller: title, play, result (and later shop, ranking and options) all
// happen in this one scene. It wires the screen groups, the touch panels and the world to the
// frame skeleton and carries the result buttons.
#include <string>

#include "flow/BaseSceneManager.h"

namespace qf {

class InputPanelManager;
class Node;
class ReplayBoard;
class WorldManager;

class MainSceneManager : public BaseSceneManager {
 public:
  Node* TOP_GROUP = nullptr;
  Node* BOTTOM_GROUP = nullptr;
  Node* MOST_TOP_GROUP = nullptr;
  Node* MOST_BOTTOM_GROUP = nullptr;
  InputPanelManager* INPUT_PANEL_MANAGER = nullptr;
  WorldManager* WORLD_MANAGER = nullptr;
  // While a run plays back the world stands still and the back key closes the playback.
  ReplayBoard* REPLAY_BOARD = nullptr;

  void BtnRetry();
  void BtnRanking();
  void BtnShare();
  void BtnReview();

  // --replay FILE: plays the saved run at once; its close ends the program (a file that is no
  // run of this game ends it at once with status 2).
  void StartReplayFromFile(const std::string& path);

  // Tall phones move the edge groups inward. Checked at the start and at every change of the
  // game picture's shape.
  void CheckAspect();
  void OnScreenResized() override;

 protected:
  void CheckWiring(WiringCheck& w) const override;
  void SubStart() override;
  void SubUpdate(float deltaTime) override;
  void SubUpdateBySec() override;
  void SubBackKeyAction() override;
  void SubOnPauseAction() override;
};

}  // namespace qf

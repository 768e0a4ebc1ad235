#pragma once
// The pool of eleven floors that shows a window of eleven consecutive floors around the hero's
// floor: five below, the base floor, five above. When the hero goes up a floor, the one floor
// object that drops out at the bottom is re-initialised as the new top floor, so the tower seems
// endless while only eleven floors ever exist. It also fans the action clock, the monsters' turn
// clock and the magma level out to every floor.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "tower/Floor.h"

namespace qf {

class FloorManager : public Clonable<FloorManager> {
 public:
  static constexpr int MAX_FLOOR_NUM = 11;
  static constexpr int YOBI_FLOOR_NUM = 5;  // spare floors on each side of the base floor

  std::vector<Floor*> LIST_FLOOR;  // pool order; one wired, the rest cloned

  // Builds the pool's node under `parent` with one wired floor.
  static FloorManager* Create(Node* parent, std::string name = "FloorManager");

  // The tower of a run: fills the pool, shows every floor of the rules' window afresh and lays
  // the window around its base floor (the guard bar of floor 0 over `magmaGuardNum` steps).
  void ShowTower(const FloorWindow& window, int magmaGuardNum);
  // The rules' window moved up: only the floor that entered it is shown afresh.
  void RefleshTower(const FloorWindow& window, int magmaGuardNum);
  // Every unit poses for the ratio from its values, then takes the rules' values.
  void PoseFloors(float actionRatio);
  void FollowRules(const FloorWindow& window);

  // A tower on its own (the gallery, benches): every floor laid out by Floor::InitFloor.
  void InitFloorManager(int baseFloor);
  // Moves the window to baseFloor, re-initialising only the floors that are missing.
  void RefleshFloorManager(int baseFloor);
  void UpdateFloorManager(float actionRatio);
  void UpdateMonstersActionTurn();
  Floor* GetBaseFloor() const;
  Floor* GetFloor(int floorNum) const;
  void UpdateMagmaVolume(int floorNum, int stepNum, float actionTime);

  // The window, lowest floor first (for tests and the gallery).
  const std::vector<Floor*>& GetFloorList() const { return mFloorList; }

  void CheckWiring(WiringCheck& w) const override;
  void OnCloned(const CloneMap& map) override;

 private:
  void FillPool();
  void Relay(int baseFloor, const std::function<void(Floor&, int floorNum)>& init);

  std::vector<Floor*> mFloorList;
  std::vector<Floor*> mWorkList;
};

}  // namespace qf

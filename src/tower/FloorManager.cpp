/*
 * Matches a fixed pool of floor objects to a moving range of floor numbers. LIST_FLOOR holds them
 * in pool order, while Relay rebuilds mFloorList in ascending floor order and sets the heights
 * from it. ShowTower, RefleshTower and FollowRules read the rules' window; InitFloorManager and
 * RefleshFloorManager let the floors lay themselves out. Either path must fill the pool before its
 * first Relay.
 */
#include "tower/FloorManager.h"

#include <algorithm>

#include "core/MyNodeUtil.h"
#include "platform/core/Wiring.h"

namespace qf {

FloorManager* FloorManager::Create(Node* parent, std::string name) {
  Node* root = parent ? parent->CreateChild(std::move(name)) : Node::Create(std::move(name));
  auto* pool = root->AddComponent<FloorManager>();
  pool->LIST_FLOOR.push_back(Floor::Create(root, "Floor"));
  return pool;
}

// Clones the first floor, so LIST_FLOOR must already hold the wired one. A failed clone ends the
// loop with a shorter pool, and the next call tries again.
void FloorManager::FillPool() {
  if (static_cast<int>(LIST_FLOOR.size()) > MAX_FLOOR_NUM - 1) return;
  Node* first = LIST_FLOOR.front()->GetNode();
  const int missing = MAX_FLOOR_NUM - static_cast<int>(LIST_FLOOR.size());
  for (int i = 0; i < missing; ++i) {
    Node* copy = first->Clone(first->Parent());
    Floor* floor = copy ? copy->GetComponent<Floor>() : nullptr;
    if (!floor) break;
    copy->SetLocalScale({1, 1, 1});
    copy->SetLocalPosition({0, 0, 0});
    LIST_FLOOR.push_back(floor);
  }
}

// With baseFloor 1 a full pool gets floors -4 to 6. Relay then finds every number present and only
// orders and places them.
void FloorManager::InitFloorManager(int baseFloor) {
  FillPool();
  // Every floor is drawn anew, also those already showing the right number.
  for (size_t i = 0; i < LIST_FLOOR.size(); ++i)
    LIST_FLOOR[i]->InitFloor(baseFloor + static_cast<int>(i) - YOBI_FLOOR_NUM);
  RefleshFloorManager(baseFloor);
}

void FloorManager::RefleshFloorManager(int baseFloor) {
  Relay(baseFloor, [](Floor& floor, int floorNum) { floor.InitFloor(floorNum); });
  UpdateFloorManager(1);
}

void FloorManager::ShowTower(const FloorWindow& window, int magmaGuardNum) {
  FillPool();
  auto show = [&window, magmaGuardNum](Floor& floor, int floorNum) {
    if (const FloorRules* rules = window.Get(floorNum)) floor.ShowFloor(*rules, magmaGuardNum);
    else floor.InitFloor(floorNum);  // never: the window is as wide as the pool
  };
  for (size_t i = 0; i < LIST_FLOOR.size(); ++i)
    show(*LIST_FLOOR[i], window.baseFloor + static_cast<int>(i) - YOBI_FLOOR_NUM);
  Relay(window.baseFloor, show);
  PoseFloors(1);
}

void FloorManager::RefleshTower(const FloorWindow& window, int magmaGuardNum) {
  Relay(window.baseFloor, [&window, magmaGuardNum](Floor& floor, int floorNum) {
    if (const FloorRules* rules = window.Get(floorNum)) floor.ShowFloor(*rules, magmaGuardNum);
  });
  // Floors that stayed take their new values before the pose, which works from the values a unit
  // holds.
  FollowRules(window);
  PoseFloors(1);
}

void FloorManager::PoseFloors(float actionRatio) {
  for (Floor* floor : LIST_FLOOR) floor->PoseFloor(actionRatio);
}

void FloorManager::FollowRules(const FloorWindow& window) {
  for (Floor* floor : LIST_FLOOR)
    if (const FloorRules* rules = window.Get(floor->GetFloorNum())) floor->FollowRules(*rules);
}

// Numbers are claimed from lowest to highest, so on a move up the kept floors go before the
// missing top one. From base 7 to 8, floors 3 to 12 are found and the object of floor 2 is left
// for 13. The next call matches by GetFloorNum, so init has to renumber it.
void FloorManager::Relay(int baseFloor, const std::function<void(Floor&, int)>& init) {
  mWorkList = LIST_FLOOR;
  mFloorList.clear();
  for (size_t i = 0; i < LIST_FLOOR.size(); ++i) {
    const int wanted = baseFloor - YOBI_FLOOR_NUM + static_cast<int>(i);
    auto it = std::find_if(mWorkList.begin(), mWorkList.end(),
                           [wanted](const Floor* f) { return f->GetFloorNum() == wanted; });
    if (it == mWorkList.end()) {
      // The floor left over from the old window becomes the missing one.
      it = mWorkList.begin();
      init(**it, wanted);
    }
    mFloorList.push_back(*it);
    mWorkList.erase(it);
  }
  for (size_t k = 0; k < mFloorList.size(); ++k) {
    // The base floor sits at 0 and the lowest, k = 0, at -5 * 24 = -120.
    MyNodeUtil::SetLocalPositionY(*mFloorList[k]->GetNode(),
                                  (static_cast<float>(k) - YOBI_FLOOR_NUM) * Floor::FLOOR_DIFF_Y);
  }
}

void FloorManager::UpdateFloorManager(float actionRatio) {
  for (Floor* floor : LIST_FLOOR) floor->UpdateFloor(actionRatio);
}

void FloorManager::UpdateMonstersActionTurn() {
  for (Floor* floor : LIST_FLOOR) floor->UpdateMonstersActionTurn();
}

Floor* FloorManager::GetBaseFloor() const {
  return static_cast<int>(mFloorList.size()) > YOBI_FLOOR_NUM ? mFloorList[YOBI_FLOOR_NUM]
                                                              : nullptr;
}

Floor* FloorManager::GetFloor(int floorNum) const {
  for (Floor* floor : LIST_FLOOR)
    if (floor->GetFloorNum() == floorNum) return floor;
  return nullptr;
}

void FloorManager::UpdateMagmaVolume(int floorNum, int stepNum, float actionTime) {
  // Every floor restarts its cross-fade, also when its level stays.
  for (Floor* floor : LIST_FLOOR) {
    const int n = floor->GetFloorNum();
    // For floorNum 3 and stepNum 4, floors below 3 get 10, floor 3 gets 4 and those above get 0.
    floor->SetMagmaVolume(n < floorNum ? 10 : (n == floorNum ? stepNum : 0), actionTime);
  }
}

void FloorManager::CheckWiring(WiringCheck& w) const { w.needList(LIST_FLOOR, "LIST_FLOOR"); }

// Both lists must point at the clone's own floors; the work list is scratch that Relay refills.
void FloorManager::OnCloned(const CloneMap& map) {
  for (Floor*& floor : LIST_FLOOR) floor = map.Get(floor);
  for (Floor*& floor : mFloorList) floor = map.Get(floor);
  mWorkList.clear();
}

}  // namespace qf

#pragma once
// A minimal controller for a test scene: its button plays OK or NG at random.
#include "flow/BaseSceneManager.h"
#include "platform/core/Wiring.h"

namespace qf {

class Node;

class SampleSceneManager : public BaseSceneManager {
 public:
  Node* TOP_GROUP = nullptr;
  Node* BOTTOM_GROUP = nullptr;

  void BtnAction();
  void CheckAspect();
  void OnScreenResized() override {
    if (Started()) CheckAspect();
  }

 protected:
  void CheckWiring(WiringCheck& w) const override {
    w.need(TOP_GROUP, "TOP_GROUP").need(BOTTOM_GROUP, "BOTTOM_GROUP");
  }
  void SubStart() override { CheckAspect(); }
  void SubUpdate(float deltaTime) override { (void)deltaTime; }
};

// "SampleScene": a test scene with one button ("action") that sounds OK or NG at random.
void BuildSampleScene(Node& root);

}  // namespace qf

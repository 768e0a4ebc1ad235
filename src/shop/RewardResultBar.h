#pragma once
// The bar that slides up after a rewarded video with the coin balance before and after the
// bonus: from 200 units below its place to its place, in half a second.
//
// BuildRewardResultBar(parent, pos) makes it under `parent` (a canvas node) at `pos`, hidden.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace qf {

class Node;
class UiText;

class RewardResultBar : public Component {
 public:
  static constexpr float ACTION_TIME = 0.5f;
  static constexpr float HIDE_DISTANCE_Y = -200;

  Node* MSG_BOARD = nullptr;
  UiText* TXT_MESSAGE = nullptr;

  void ShowRewardResultBar(int prevCoin, int newCoin);
  void HideRewardResultBar();
  void UpdateRewardResultBar(float ratio);
  void Update(float dt) override;
  void CheckWiring(WiringCheck& w) const override;

  // "Get the bonus!　120G → 150G" or "ボーナス獲得！　120G → 150G".
  static std::string MessageText(int prevCoin, int newCoin, bool eng);

 private:
  float mActionCount = 0;
};

RewardResultBar* BuildRewardResultBar(Node& parent, Vec2 pos);

}  // namespace qf

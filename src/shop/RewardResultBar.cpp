/*
 * Shows a message with the coin balance before and after a bonus, on a board that slides into
 * place. ShowRewardResultBar sets the text and restarts the countdown, and Update moves the board
 * from its offset to rest. It then stays there until HideRewardResultBar is called.
 */
#include "shop/RewardResultBar.h"

#include <algorithm>

#include "core/MyNodeUtil.h"
#include "persistence/Global.h"
#include "platform/core/Node.h"
#include "platform/core/Wiring.h"
#include "platform/render/Resources.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"

namespace qf {

std::string RewardResultBar::MessageText(int prevCoin, int newCoin, bool eng) {
  const std::string amounts = std::to_string(prevCoin) + "G → " + std::to_string(newCoin) + "G";
  return (eng ? "Get the bonus!　" : "ボーナス獲得！　") + amounts;
}

void RewardResultBar::ShowRewardResultBar(int prevCoin, int newCoin) {
  TXT_MESSAGE->SetText(MessageText(prevCoin, newCoin, Global::Instance().IsEnglish()));
  mActionCount = ACTION_TIME;
  // Ratio 1 puts the board at its full offset before the node becomes active, so it is not seen at
  // rest for a moment first.
  UpdateRewardResultBar(1);
  GetNode()->SetActive(true);
}

void RewardResultBar::HideRewardResultBar() { GetNode()->SetActive(false); }

void RewardResultBar::UpdateRewardResultBar(float ratio) {
  // Only the inner board moves; the outer node keeps the position given to the builder.
  MyNodeUtil::SetLocalPositionY(*MSG_BOARD, ratio * HIDE_DISTANCE_Y);
}

void RewardResultBar::CheckWiring(WiringCheck& w) const {
  w.need(MSG_BOARD, "MSG_BOARD").need(TXT_MESSAGE, "TXT_MESSAGE");
}

void RewardResultBar::Update(float dt) {
  if (!(mActionCount > 0)) return;
  // Clamping at 0 makes the last step end exactly at y = 0, however long the frame was. The ratio
  // falls evenly with time, so halfway through the countdown the board is at half of
  // HIDE_DISTANCE_Y.
  mActionCount = std::max(0.0f, mActionCount - dt);
  UpdateRewardResultBar(mActionCount / ACTION_TIME);
}

RewardResultBar* BuildRewardResultBar(Node& parent, Vec2 pos) {
  Node* node = parent.CreateChild("REWARD_RESULT_BAR");
  node->AddComponent<UiRect>(Vec2{180, 24});
  node->SetLocalPosition({pos.x, pos.y, 0});
  auto* bar = node->AddComponent<RewardResultBar>();

  Node* board = node->CreateChild("MSG_BOARD");
  board->AddComponent<UiRect>(Vec2{180, 24});
  auto* img = board->AddComponent<UiImage>();
  if (auto sprites = Resources::LoadAllSprites("Sprites/Ui/panel_message"); !sprites.empty()) {
    img->SetSprite(sprites[0]);
  } else {
    img->SetColor({0.95f, 0.92f, 0.8f, 1});
  }
  // The panel is only a display and should not take presses meant for controls beneath it.
  img->SetRaycastTarget(false);
  Node* text = board->CreateChild("TXT_MESSAGE");
  text->AddComponent<UiRect>(Vec2{172, 12});
  auto* t = text->AddComponent<UiText>();
  t->SetColor({0.16f, 0.12f, 0.1f, 1});
  t->SetAlign(TextAlign::MiddleCenter);
  bar->MSG_BOARD = board;
  bar->TXT_MESSAGE = t;
  // Hidden until the first ShowRewardResultBar; both pointers are wired by now, so no further
  // setup is needed.
  node->SetActive(false);
  return bar;
}

}  // namespace qf

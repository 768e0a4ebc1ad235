/*
 * Turns a run's coins into a bonus offer on a button and pays it when the video's callback
 * arrives. InitAdCoinButton fixes the amount in mCoinNum, a press hides the button and starts the
 * video, and the callback adds that stored amount to the saved record and refreshes the coin
 * read-outs. InitAdCoinButton must run before a press, because mCoinNum is 0 until then.
 */
#include "shop/AdCoinButton.h"

#include <algorithm>

#include "core/GameConst.h"
#include "core/UiPalette.h"
#include "persistence/Global.h"
#include "platform/core/Node.h"
#include "platform/core/Wiring.h"
#include "platform/render/Resources.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"
#include "services/AudioManager.h"
#include "shop/RewardResultBar.h"
#include "ui/InfoBoard.h"

namespace qf {

// Ten is added after rounding down, so the bonus is at least 10 and always above the run's coins:
// 0 gives 10, 27 gives 30, 30 gives 40.
int AdCoinButton::CalcBonusCoin(int baseCoinNum) {
  if (baseCoinNum < 0) baseCoinNum = 0;
  if (baseCoinNum > GameConst::MAX_INT_VALUE) baseCoinNum = GameConst::MAX_INT_VALUE;
  return baseCoinNum - (baseCoinNum % 10) + 10;
}

std::string AdCoinButton::MessageText(int coinNum, bool eng) {
  const std::string n = std::to_string(coinNum);
  return eng ? "Watch the ads → Coin +" + n + "G" : "動画広告を見てコイン+" + n + "Gゲット";
}

void AdCoinButton::InitAdCoinButton(int baseCoinNum) {
  mCoinNum = CalcBonusCoin(baseCoinNum);
  TXT_MESSAGE->SetText(MessageText(mCoinNum, Global::Instance().IsEnglish()));
  // The button grows to hold the whole offer (the Japanese one and big bonuses are longer than
  // its usual width), up to the screen's width less a margin.
  const float textW = TXT_MESSAGE->PreferredSize().x;
  // The text is set first because its width is measured here: 150 units of text give a 158-unit
  // button and a 154-unit label.
  const float w = std::clamp(textW + 2 * TEXT_MARGIN, MIN_WIDTH, MAX_WIDTH);
  if (auto* rect = GetNode()->GetComponent<UiRect>()) rect->SetSize({w, rect->Size().y});
  if (auto* rect = TXT_MESSAGE->GetNode()->GetComponent<UiRect>())
    rect->SetSize({w - TEXT_MARGIN, rect->Size().y});
}

void AdCoinButton::BtnAction() {
  // The offer is taken once per result, whatever follows.
  GetNode()->SetActive(false);
  if (!RewardedVideo::IsReady(GameConst::REWARD_ADS_PLACEMENT_ID)) {
    AudioManager::Instance().PlayOneShotSe(SoundId::SE_NG);
    return;
  }
  AudioManager::Instance().PlayOneShotSe(SoundId::SE_OK);
  // The video can outlive this component, so the callback holds a weak reference: lock() fails
  // once the component is freed, and the inner pointer is null from OnDestroy on.
  std::weak_ptr<AdCoinButton*> self = mSelf;
  RewardedVideo::Show(GameConst::REWARD_ADS_PLACEMENT_ID, [self](RewardedVideo::ShowResult result) {
    if (auto alive = self.lock(); alive && *alive) (*alive)->AdsCallbackSuccess(result);
  });
}

void AdCoinButton::AdsCallbackSuccess(RewardedVideo::ShowResult result) {
  SystemSaveData& record = Global::Instance().GetSystemSD();
  const int prevCoin = record.mCoinNum;
  record.AddCoin(mCoinNum);
  INFO_BOARD->UpdateCoinNum(record.mCoinNum);
  if (result == RewardedVideo::ShowResult::Finished)
    AudioManager::Instance().PlayOneShotSe(SoundId::SE_BUY);
  REWARD_RESULT_BAR->ShowRewardResultBar(prevCoin, record.mCoinNum);
}

void AdCoinButton::CheckWiring(WiringCheck& w) const {
  w.need(INFO_BOARD, "INFO_BOARD").need(TXT_MESSAGE, "TXT_MESSAGE");
  w.need(REWARD_RESULT_BAR, "REWARD_RESULT_BAR");
}

void AdCoinButton::OnDestroy() { *mSelf = nullptr; }

AdCoinButton* BuildAdCoinButton(Node& parent, Vec2 pos) {
  Node* node = parent.CreateChild("ad_coin");
  node->AddComponent<UiRect>(Vec2{AdCoinButton::MIN_WIDTH, 18});
  node->SetLocalPosition({pos.x, pos.y, 0});
  auto* img = node->AddComponent<UiImage>();
  if (auto sprites = Resources::LoadAllSprites("Sprites/Ui/btn_wide_gold"); !sprites.empty()) {
    img->SetSprite(sprites[0]);
  } else {
    img->SetColor({0.95f, 0.75f, 0.2f, 1});
  }
  auto* button = node->AddComponent<UiButton>();
  auto* coin = node->AddComponent<AdCoinButton>();
  button->onClick = [coin] { coin->BtnAction(); };
  Node* text = node->CreateChild("TXT_MESSAGE");
  text->AddComponent<UiRect>(Vec2{AdCoinButton::MIN_WIDTH - AdCoinButton::TEXT_MARGIN, 12});
  auto* t = text->AddComponent<UiText>();
  t->SetColor(UiPalette::TEXT_PRICE);
  coin->TXT_MESSAGE = t;
  // INFO_BOARD and REWARD_RESULT_BAR are still null here; the caller sets them before the button
  // is used.
  node->SetActive(false);
  return coin;
}

}  // namespace qf

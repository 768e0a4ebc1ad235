#pragma once
// The result screen's offer of a coin bonus for watching a rewarded video: the run's coins
// rounded down to ten, plus ten. One press takes the offer away, whatever follows; the bonus is
// paid for every end of the video (finished, skipped or failed), with the purchase sound only
// for a video watched to the end, and the result bar shows the old and the new balance.
//
// BuildAdCoinButton(parent, pos) makes the button under `parent` (a canvas node) at `pos`.
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/services/RewardedVideo.h"

namespace qf {

class InfoBoard;
class Node;
class RewardResultBar;
class UiText;

class AdCoinButton : public Component {
 public:
  InfoBoard* INFO_BOARD = nullptr;
  UiText* TXT_MESSAGE = nullptr;
  RewardResultBar* REWARD_RESULT_BAR = nullptr;

  // The button's width: at least MIN_WIDTH, else its text with a margin on each side, at most
  // MAX_WIDTH (the 200-unit screen less a margin).
  static constexpr float MIN_WIDTH = 120;
  static constexpr float MAX_WIDTH = 192;
  static constexpr float TEXT_MARGIN = 4;

  void InitAdCoinButton(int baseCoinNum);
  void BtnAction();
  void AdsCallbackSuccess(RewardedVideo::ShowResult result);
  int GetCoinNum() const { return mCoinNum; }

  static int CalcBonusCoin(int baseCoinNum);
  // "Watch the ads → Coin +30G" or "動画広告を見てコイン+30Gゲット".
  static std::string MessageText(int coinNum, bool eng);

  void OnDestroy() override;
  void CheckWiring(WiringCheck& w) const override;

 private:
  int mCoinNum = 0;
  // Lets a video that ends after the button is gone (a scene load) pass without touching it.
  std::shared_ptr<AdCoinButton*> mSelf = std::make_shared<AdCoinButton*>(this);
};

AdCoinButton* BuildAdCoinButton(Node& parent, Vec2 pos);

}  // namespace qf

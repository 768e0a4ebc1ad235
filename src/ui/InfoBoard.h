#pragma once
// The header's three read-outs: total play time, coins held and the best score. They read the
// same in both languages ("1:02:05", "120G", "BEST SCORE 12F.3").
//
// BuildInfoBoard(parent) makes the board under `parent`, a canvas node whose rectangle is the
// header strip (it stretches over the parent, so give the parent the strip's size): play time at
// the top left, coins at the top right, the best score under them.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Node.h"
#include "platform/ui/UiText.h"

namespace qf {

class InfoBoard : public Component {
 public:
  UiText* TXT_PLAY_TIME = nullptr;
  UiText* TXT_COIN_NUM = nullptr;
  UiText* TXT_BEST_SCORE = nullptr;
  void CheckWiring(WiringCheck& w) const override;

  void UpdatePlayTime(int sec);
  void UpdateCoinNum(int num);
  void UpdateBestScore(int score);

  static std::string CoinText(int num);
  static std::string BestScoreText(int score);
};

InfoBoard* BuildInfoBoard(Node& parent);

}  // namespace qf

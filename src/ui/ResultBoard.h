#pragma once
// The result panel after a run: the score reached, the message of how the run went and ended,
// and a little scene in which the hero keeps hopping in front of the monster that ended the run
// (the monster's turn counter shown over it). The world opens it and fills it with
// InitResultBoard; while the panel is shown it runs the hop loop itself.
//
// BuildResultBoard(parent) makes the panel under `parent`, a canvas node anchored to the top of
// the screen (200 wide, 240 high): a dark panel 184 x 160 from 44 units below the top edge, so
// the header stays readable above it. The hero and the monster are drawn at twice their size,
// through UnitImageMirror (the canvas draws UI pictures only).
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Node.h"
#include "platform/ui/UiText.h"
#include "run/ResultData.h"

namespace qf {

class UnitHero;
class UnitMonster;

class ResultBoard : public Component {
 public:
  static constexpr float ACTION_INTERVAL = 1.0f;

  UiText* TXT_NEW_RECORD = nullptr;
  UiText* TXT_SCORE = nullptr;
  UiText* TXT_MESSAGE = nullptr;
  UnitHero* UNIT_HERO = nullptr;
  UnitMonster* UNIT_MONSTER = nullptr;
  UiText* TXT_ACTION_TURN = nullptr;

  void InitResultBoard(const ResultData& resultData);
  void Update(float dt) override;
  void CheckWiring(WiringCheck& w) const override;

  // " 12F.3step !!" or " 12階3歩に到達！！".
  static std::string ScoreText(int score, bool eng);
  // The play time as the message counts it: rounded to the nearest whole second.
  static int PlayTimeSeconds(float playTime);

 private:
  float mActionCount = 0;
};

ResultBoard* BuildResultBoard(Node& parent);

}  // namespace qf

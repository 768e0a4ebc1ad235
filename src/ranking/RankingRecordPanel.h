#pragma once
// One row of the ranking board: the rank, the score with the coins and the name, and two little
// figures, the hero in the row's skins and the monster that ended the row's run, which hop once
// a second. The board poses the figures; the row only fills itself. A tap on the row asks the
// board to show the row's run (onTapped, set by the board).
#include <functional>
#include <string>

#include "persistence/RankingRecordData.h"
#include "platform/core/Component.h"

namespace qf {

class UiText;
class UnitHero;
class UnitMonster;

class RankingRecordPanel : public Component {
 public:
  // {0} floor, {1} step, {2} coins, {3} name; the gap before the bracket in Japanese is an
  // ideographic space.
  static constexpr const char* FMT_ENG = "{0}F.{1}step ({2}G)\r\n {3}";
  static constexpr const char* FMT_JPN = "{0}階{1}歩\u3000({2}G)\r\n {3}";

  UiText* TXT_RANK = nullptr;
  UiText* TXT_LABEL = nullptr;
  UnitHero* UNIT_HERO = nullptr;
  UnitMonster* UNIT_MONSTER = nullptr;

  // Runs when the row is tapped, with the row it shows.
  std::function<void(const RankingRecordData&)> onTapped;

  void InitRankingRecordPanel(const RankingRecordData& rrd);
  void BtnRankingRecord();
  const RankingRecordData& GetRecordData() const { return mRecordData; }
  void UpdateActionTurn();
  void UpdateObjs(float actionRatio);
  void CheckWiring(WiringCheck& w) const override;

  // "12" or "12位".
  static std::string RankText(int rank, bool eng);
  static std::string LabelText(const RankingRecordData& rrd, bool eng);

 private:
  RankingRecordData mRecordData;
};

}  // namespace qf

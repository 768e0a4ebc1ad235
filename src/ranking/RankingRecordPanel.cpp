#include "ranking/RankingRecordPanel.h"

#include "tower/UnitHero.h"
#include "persistence/Global.h"
#include "platform/ui/UiText.h"
#include "tower/EncountMaster.h"
#include "tower/MonsterId.h"
#include "tower/UnitMonster.h"

namespace qf {

namespace {

// Replaces every "{i}" of a format with its argument.
std::string Format(std::string fmt, const std::string (&args)[4]) {
  for (int i = 0; i < 4; ++i) {
    const std::string key = "{" + std::to_string(i) + "}";
    for (size_t at = fmt.find(key); at != std::string::npos; at = fmt.find(key, at + args[i].size()))
      fmt.replace(at, key.size(), args[i]);
  }
  return fmt;
}

}  // namespace

std::string RankingRecordPanel::RankText(int rank, bool eng) {
  return std::to_string(rank) + (eng ? "" : "位");
}

std::string RankingRecordPanel::LabelText(const RankingRecordData& rrd, bool eng) {
  const std::string args[4] = {std::to_string(rrd.mScore / 10), std::to_string(rrd.mScore % 10),
                               std::to_string(rrd.mCoin), rrd.mName};
  return Format(eng ? FMT_ENG : FMT_JPN, args);
}

void RankingRecordPanel::InitRankingRecordPanel(const RankingRecordData& rrd) {
  const bool eng = Global::Instance().IsEnglish();
  if (TXT_RANK) TXT_RANK->SetText(RankText(rrd.mRank, eng));
  if (TXT_LABEL) TXT_LABEL->SetText(LabelText(rrd, eng));
  if (UNIT_HERO) {
    UNIT_HERO->InitObj();
    UNIT_HERO->SetWeaponSkin(rrd.GetWeaponId());
    UNIT_HERO->SetArmorSkin(rrd.GetArmorId());
    UNIT_HERO->SetLeftFlg(false);
  }
  if (UNIT_MONSTER) {
    // A monster the viewer has not met yet stays a mystery.
    const MonsterId::ID monster = rrd.GetMonsterId();
    const int best = Global::Instance().GetSystemSD().mBestScore;
    UNIT_MONSTER->InitMonster(EncountMaster::IsUnlockMonster(monster, best) ? monster
                                                                            : MonsterId::UNKNOWN);
    UNIT_MONSTER->SetLeftFlg(true);
  }
}

void RankingRecordPanel::UpdateActionTurn() {
  if (UNIT_MONSTER) UNIT_MONSTER->UpdateActionTurn();
  if (UNIT_HERO) UNIT_HERO->SetAction(UnitHero::HOP);
}

void RankingRecordPanel::UpdateObjs(float actionRatio) {
  if (UNIT_MONSTER) UNIT_MONSTER->UpdateObj(actionRatio);
  if (UNIT_HERO) UNIT_HERO->UpdateObj(actionRatio);
}

}  // namespace qf

/*
 * Turns one ranking record into a row's texts and its two posed figures, and hands that record
 * back on a tap. Filling comes first: it stores the record, which a tap then passes on. After that
 * the owner drives the motion, starting a turn with UpdateActionTurn and posing both figures
 * through UpdateObjs with the same ratio.
 */
#include "ranking/RankingRecordPanel.h"

#include "persistence/Global.h"
#include "platform/core/Wiring.h"
#include "platform/ui/UiText.h"
#include "tower/EncountMaster.h"
#include "tower/MonsterId.h"
#include "tower/UnitHero.h"
#include "tower/UnitMonster.h"

namespace qf {

namespace {

// Replaces every "{i}" of a format with its argument.
std::string Format(std::string fmt, const std::string (&args)[4]) {
  for (int i = 0; i < 4; ++i) {
    const std::string key = "{" + std::to_string(i) + "}";
    // The search resumes behind the inserted text, so an argument holding its own key cannot loop
    // forever. The name goes in last, so "{0}" inside a name stays as typed.
    for (size_t at = fmt.find(key); at != std::string::npos;
         at = fmt.find(key, at + args[i].size()))
      fmt.replace(at, key.size(), args[i]);
  }
  return fmt;
}

}  // namespace

std::string RankingRecordPanel::RankText(int rank, bool eng) {
  return std::to_string(rank) + (eng ? "" : "位");
}

std::string RankingRecordPanel::LabelText(const RankingRecordData& rrd, bool eng) {
  // The last decimal digit is the step: score 57 gives floor 5, step 7.
  const std::string args[4] = {std::to_string(rrd.mScore / 10), std::to_string(rrd.mScore % 10),
                               std::to_string(rrd.mCoin), rrd.mName};
  return Format(eng ? FMT_ENG : FMT_JPN, args);
}

void RankingRecordPanel::InitRankingRecordPanel(const RankingRecordData& rrd) {
  mRecordData = rrd;
  const bool eng = Global::Instance().IsEnglish();
  TXT_RANK->SetText(RankText(rrd.mRank, eng));
  TXT_LABEL->SetText(LabelText(rrd, eng));
  UNIT_HERO->InitObj();
  UNIT_HERO->SetWeaponSkin(rrd.GetWeaponId());
  UNIT_HERO->SetArmorSkin(rrd.GetArmorId());
  UNIT_HERO->SetLeftFlg(false);
  // A monster the viewer has not met yet stays a mystery.
  const MonsterId::ID monster = rrd.GetMonsterId();
  // The viewer's best is read at filling, so a later unlock shows only after a refill.
  const int best = Global::Instance().GetSystemSD().mBestScore;
  UNIT_MONSTER->InitMonster(EncountMaster::IsUnlockMonster(monster, best) ? monster
                                                                          : MonsterId::UNKNOWN);
  UNIT_MONSTER->SetLeftFlg(true);
}

void RankingRecordPanel::BtnRankingRecord() {
  // Calling an empty std::function would throw, so an unset handler ignores the tap.
  if (onTapped) onTapped(mRecordData);
}

void RankingRecordPanel::UpdateActionTurn() {
  UNIT_MONSTER->UpdateActionTurn();
  UNIT_HERO->SetAction(UnitHero::HOP);
}

void RankingRecordPanel::UpdateObjs(float actionRatio) {
  UNIT_MONSTER->UpdateObj(actionRatio);
  UNIT_HERO->UpdateObj(actionRatio);
}

void RankingRecordPanel::CheckWiring(WiringCheck& w) const {
  w.need(TXT_RANK, "TXT_RANK").need(TXT_LABEL, "TXT_LABEL");
  w.need(UNIT_HERO, "UNIT_HERO").need(UNIT_MONSTER, "UNIT_MONSTER");
}

}  // namespace qf

/*
 * Builds the panel's node tree, fills it from a run's result and animates it on a one-second beat.
 * BuildResultBoard must come first, because it sets the pointers that InitResultBoard and Update
 * use without a check. InitResultBoard writes the texts and dresses the two units; Update then
 * advances the monster's turn, starts the hero's hop and poses both for the mirrors to copy.
 */
#include "ui/ResultBoard.h"

#include "core/UiPalette.h"
#include "persistence/Global.h"
#include "platform/core/Wiring.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "tower/UnitHero.h"

#include "services/MyStringUtil.h"
#include "tower/MonsterId.h"
#include "tower/UnitMonster.h"
#include "ui/BoardUi.h"
#include "ui/KirakiraText.h"
#include "ui/UnitImageMirror.h"

namespace qf {

// Ten steps make a floor: 123 gives 123 / 10 = 12 and 123 % 10 = 3, and a score below ten reads as
// floor 0.
std::string ResultBoard::ScoreText(int score, bool eng) {
  const std::string f = std::to_string(score / 10);
  const std::string s = std::to_string(score % 10);
  if (eng) return " " + f + "F." + s + "step !!";
  return " " + f + "階" + s + "歩に到達！！";
}

int ResultBoard::PlayTimeSeconds(float playTime) { return static_cast<int>(playTime + 0.5f); }

void ResultBoard::InitResultBoard(const ResultData& resultData) {
  const bool eng = Global::Instance().IsEnglish();
  TXT_NEW_RECORD->GetNode()->SetActive(resultData.mNewRecordFlg);
  TXT_SCORE->SetText(ScoreText(resultData.mScore, eng));
  TXT_MESSAGE->SetText(MyStringUtil::CreateResultMessage(eng, PlayTimeSeconds(resultData.mPlayTime),
                                                         resultData.mScore, resultData.mCoin,
                                                         resultData.mAttackerMnsId,
                                                         resultData.mLastMoveDir, false));
  UNIT_MONSTER->InitMonster(resultData.mAttackerMnsId);
  UNIT_MONSTER->SetLeftFlg(true);
  const SystemSaveData& record = Global::Instance().GetSystemSD();
  UNIT_HERO->InitObj();
  UNIT_HERO->SetWeaponSkin(static_cast<WeaponId::ID>(record.mSkinWeaponId));
  UNIT_HERO->SetArmorSkin(static_cast<ArmorId::ID>(record.mSkinArmorId));
  UNIT_HERO->SetLeftFlg(false);
  // The hop timer is not reset: it keeps the beat it had when the panel was last shown.
}

void ResultBoard::Update(float dt) {
  // The count starts at 0, so the first Update fires a beat at once and fills the turn text, which
  // neither the build nor InitResultBoard writes.
  mActionCount -= dt;
  if (mActionCount <= 0) {
    // Set anew rather than added to, so a long frame causes one beat and not a burst of them.
    mActionCount = ACTION_INTERVAL;
    UNIT_MONSTER->UpdateActionTurn();
    UNIT_HERO->SetAction(UnitHero::HOP);
    // Read after UpdateActionTurn so that the text shows the new turn; a turn of 0 is shown as 1.
    TXT_ACTION_TURN->SetText(std::to_string(UNIT_MONSTER->GetActionTurn() + 1));
  }
  // Both units get the time left in the beat, not dt: 1 on the beat itself, then falling toward 0.
  UNIT_MONSTER->UpdateObj(mActionCount);
  UNIT_HERO->UpdateObj(mActionCount);
}

void ResultBoard::CheckWiring(WiringCheck& w) const {
  w.need(TXT_NEW_RECORD, "TXT_NEW_RECORD").need(TXT_SCORE, "TXT_SCORE");
  w.need(TXT_MESSAGE, "TXT_MESSAGE").need(TXT_ACTION_TURN, "TXT_ACTION_TURN");
  w.need(UNIT_HERO, "UNIT_HERO").need(UNIT_MONSTER, "UNIT_MONSTER");
}

namespace {

using boardui::UiChild;

// Texts hang from the parent's top centre, so pos.y is the negative distance down to their top
// edge: the score, at -18 and 18 high, covers 18 to 36 and clears the stage at 40.
UiText* Text(Node& parent, const char* name, Vec2 size, Vec2 pos, int fontSize, TextAlign align) {
  Node* n = UiChild(parent, name, size, {0.5f, 1}, {0.5f, 1}, pos);
  auto* t = n->AddComponent<UiText>();
  t->SetFontSize(fontSize);
  t->SetAlign(align);
  return t;
}

}  // namespace

ResultBoard* BuildResultBoard(Node& parent) {
  Node* root = UiChild(parent, "ResultBoard", {184, 160}, {0.5f, 1}, {0.5f, 1}, {0, -44});
  // A thin light frame: the panel's own picture, with the dark back one unit inside it.
  root->AddComponent<UiImage>()->SetColor(UiPalette::PANEL_FRAME);
  auto* board = root->AddComponent<ResultBoard>();
  Node* back = root->CreateChild("Back");
  back->AddComponent<UiRect>()->SetStretch(true, 1);
  auto* backImg = back->AddComponent<UiImage>();
  backImg->SetColor(UiPalette::PANEL_BACK);
  backImg->SetRaycastTarget(false);

  board->TXT_NEW_RECORD =
      Text(*root, "TxtNewRecord", {176, 10}, {0, -6}, 8, TextAlign::MiddleCenter);
  // Written once, in the language of the build; InitResultBoard only shows or hides it, so a
  // language switch needs a new board.
  board->TXT_NEW_RECORD->SetText(Global::Instance().IsEnglish() ? "NEW RECORD !!" : "新記録！！");
  auto* kira = board->TXT_NEW_RECORD->GetNode()->AddComponent<KirakiraText>();
  kira->TXT_TARGET = board->TXT_NEW_RECORD;
  kira->ENABLE_FLG = true;

  board->TXT_SCORE = Text(*root, "TxtScore", {176, 18}, {0, -18}, 16, TextAlign::MiddleCenter);
  board->TXT_SCORE->SetColor(UiPalette::TEXT_GOLD);

  // The little scene: the hero on the left facing right, the attacker on the right facing it.
  Node* stage = UiChild(*root, "Stage", {176, 52}, {0.5f, 1}, {0.5f, 1}, {0, -40});
  auto* floorImg = UiChild(*stage, "Ground", {120, 2}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -13})
                       ->AddComponent<UiImage>();
  floorImg->SetColor({0.55f, 0.45f, 0.35f, 1});
  floorImg->SetRaycastTarget(false);

  Node* heroSlot = UiChild(*stage, "HeroSlot", {1, 1}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-24, 1});
  // The unit and its mirror both hang under this slot, and the mirror copies places relative to
  // it, so the doubling reaches the picture exactly once.
  heroSlot->SetLocalScale({2, 2, 1});
  board->UNIT_HERO = UnitHero::Create(heroSlot, "UnitHero");
  heroSlot->CreateChild("HeroImage")->AddComponent<UnitImageMirror>()->SOURCE =
      board->UNIT_HERO->GetNode();

  Node* monsterSlot = UiChild(*stage, "MonsterSlot", {1, 1}, {0.5f, 0.5f}, {0.5f, 0.5f}, {24, 1});
  monsterSlot->SetLocalScale({2, 2, 1});
  board->UNIT_MONSTER = UnitMonster::Create(monsterSlot, "UnitMonster");
  monsterSlot->CreateChild("MonsterImage")->AddComponent<UnitImageMirror>()->SOURCE =
      board->UNIT_MONSTER->GetNode();

  // The attacker's turn, beside it: what it will do next is what killed the hero.
  Node* turn = UiChild(*stage, "TxtActionTurn", {16, 10}, {0.5f, 0.5f}, {0.5f, 0.5f}, {50, -2});
  board->TXT_ACTION_TURN = turn->AddComponent<UiText>();
  board->TXT_ACTION_TURN->SetColor(UiPalette::TEXT_VALUE);

  board->TXT_MESSAGE = Text(*root, "TxtMessage", {172, 70}, {0, -96}, 8, TextAlign::UpperLeft);
  board->TXT_MESSAGE->SetWrap(true);
  board->TXT_MESSAGE->SetLineSpacing(1.25f);
  return board;
}

}  // namespace qf

/*
 * Builds and runs the ranking board: the two cached lists in one scroll view, the form that sends
 * a score, and taps on rows that ask for the run behind them. Opening the board copies the run's
 * result, decides whether the form is offered and draws the lists from the saved data. Network
 * work goes through MyBackendManager, and its answers come back as ShareData flags, which are
 * cleared when they are handled, mostly in Update. Row panels are a growing pool that both lists
 * share, top list first, and a redraw repositions and refills them. BuildRankingBoard creates the
 * nodes and fills the board's fields, so it has to run before the other methods are used.
 */
#include "ranking/RankingBoard.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/MyImageUtil.h"
#include "core/MyNodeUtil.h"
#include "core/UiPalette.h"
#include "persistence/Global.h"
#include "persistence/RankingRecordData.h"
#include "persistence/RankingSaveData.h"
#include "platform/core/Wiring.h"
#include "platform/render/Resources.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiInputField.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiText.h"
#include "ranking/MyBackendManager.h"
#include "ranking/RankingRecordPanel.h"
#include "services/AudioManager.h"
#include "tower/UnitHero.h"
#include "tower/UnitMonster.h"
#include "ui/BoardUi.h"
#include "ui/UnitImageMirror.h"

namespace qf {

namespace {

// Every row (and the highlight over it) leans like the section headers.
constexpr float kRowTilt = 8.0f;
// The form's line after a send that did not get through.
constexpr Color kSendErrorColor{1.0f, 0.5f, 0.45f, 1};

// Where the rows and headings stand (their middles), y up from the top heading.
constexpr float kTopRowY = -18.0f;         // 2 below the top heading
// This and the next value hold for an empty top list; InitRankingBoard lowers both by one row step
// for each top row shown.
constexpr float kAroundHeadingY = -16.0f;  // 4 below the last top row (or the top heading)
constexpr float kAroundRowY = -34.0f;      // 2 below the around heading
// Above the top heading's middle: half the heading; below the last row: the footer.
constexpr float kContentBase = 128.0f;

// A row's own picture, text and figures lean with it (see UiRect::SetPixelTilt).
void Tilt(Node& n) {
  n.SetLocalEuler({0, 0, kRowTilt});
  // Needs the UiRect to be there already: on a node without one only the angle is set, so callers
  // add the rect first.
  if (auto* r = n.GetComponent<UiRect>()) r->SetPixelTilt(true);
}

}  // namespace

// The last digit is the step and the rest is the floor: 123 gives "12F.3step" in English and "12階
// 3歩" in Japanese.
std::string RankingBoard::ScoreText(int score, bool eng) {
  const std::string f = std::to_string(score / 10);
  const std::string s = std::to_string(score % 10);
  return eng ? f + "F." + s + "step" : f + "階 " + s + "歩";
}

bool RankingBoard::IsScoreSendBoardShown() const { return SCORE_SEND_BOARD->ActiveSelf(); }

// Both are tested because OpenRankingBoard sets the error line's own state even when the form
// around it stays hidden.
bool RankingBoard::IsSendErrorShown() const {
  return SCORE_SEND_BOARD->ActiveSelf() && TXT_SEND_ERROR->GetNode()->ActiveSelf();
}

// A run marked as a new record is offered even if its score is not above the sent one. After a
// confirmed send the sent score equals the run's score and CheckSendAnswer has removed the mark,
// so neither condition holds any longer. While a send is out nothing is offered, which prevents a
// second one.
bool RankingBoard::IsAbleSendScore() const {
  const int sent = Global::Instance().GetSystemSD().mSentScore;
  return !mSendingFlg && (mShownResultData.mNewRecordFlg || mShownResultData.mScore > sent);
}

// Moves the outcome of a send from the shared flags into the board's own state, clearing each flag
// so that it counts once. It compares with mSentResultData, not with the shown run, because the
// board may have been opened with another run since the send.
void RankingBoard::CheckSendAnswer() {
  ShareData& share = Global::Instance().GetShareData();
  if (share.mRankingDataSendFinishFlg) {
    share.mRankingDataSendFinishFlg = false;
    mSendingFlg = false;
    mSendFailFlg = false;
    // That run is sent: it offers the form no more, also when the board opens with it again.
    if (mResultData && *mResultData == mSentResultData) mResultData->mNewRecordFlg = false;
    // The caller's result was changed for later openings; this copy is changed too, because
    // IsAbleSendScore looks at the copy.
    if (mShownResultData == mSentResultData) mShownResultData.mNewRecordFlg = false;
  }
  if (share.mRankingDataSendFailFlg) {
    share.mRankingDataSendFailFlg = false;
    mSendingFlg = false;
    mSendFailFlg = true;
  }
}

bool RankingBoard::IsRunHintShown() const { return TXT_RUN_HINT->GetNode()->ActiveSelf(); }

// With 0 seconds the line stays until it is replaced or hidden, since Update counts down only
// values above zero; the loading line uses this.
void RankingBoard::ShowRunHint(const char* eng, const char* jpn, float seconds) {
  TXT_RUN_HINT->SetText(Global::Instance().IsEnglish() ? eng : jpn);
  TXT_RUN_HINT->GetNode()->SetActive(true);
  mRunHintCount = seconds;
}

void RankingBoard::HideRunHint() {
  TXT_RUN_HINT->GetNode()->SetActive(false);
  mRunHintCount = 0;
}

void RankingBoard::BtnWatchRankingRun(const RankingRecordData& row) {
  // A first identity number of 0 marks an empty record, for which there is no run to ask.
  if (row.mUuid1 == 0) return;
  PlaySe(SoundId::ID::SE_OK);
  // Copied, because the panel that owns the row may be refilled with another player while the
  // download runs. A tap on a second row replaces the copy, and the manager drops the answer to
  // the first.
  mWatchRecordData = row;
  mRunLoadingFlg = true;
  ShowRunHint(RUN_LOADING_ENG, RUN_LOADING_JPN, 0);
  MyBackendManager::Instance().DownloadRunData(row.mUuid1, row.mUuid2);
}

void RankingBoard::CheckRunAnswer() {
  ShareData& share = Global::Instance().GetShareData();
  MyBackendManager& backend = MyBackendManager::Instance();
  if (share.mRunDataDownloadFinishFlg) {
    share.mRunDataDownloadFinishFlg = false;
    mRunLoadingFlg = false;
    // A real copy is needed: GetRunData returns a reference to the manager's own buffer, which
    // ClearRunData empties on the next line.
    const std::vector<uint8_t> run = backend.GetRunData();
    backend.ClearRunData();
    // The callback gets the bytes and the tapped row and returns whether it took the run. A
    // missing callback and a refusal end alike, with the "unplayable" line.
    if (onRunDownloaded && onRunDownloaded(run, mWatchRecordData)) {
      HideRunHint();
    } else {
      PlaySe(SoundId::ID::SE_NG);
      ShowRunHint(RUN_UNPLAYABLE_ENG, RUN_UNPLAYABLE_JPN, RUN_HINT_TIME);
    }
  }
  if (share.mRunDataNotFoundFlg) {
    share.mRunDataNotFoundFlg = false;
    mRunLoadingFlg = false;
    PlaySe(SoundId::ID::SE_NG);
    ShowRunHint(RUN_NOT_FOUND_ENG, RUN_NOT_FOUND_JPN, RUN_HINT_TIME);
  }
  if (share.mRunDataDownloadFailFlg) {
    share.mRunDataDownloadFailFlg = false;
    mRunLoadingFlg = false;
    PlaySe(SoundId::ID::SE_NG);
    ShowRunHint(RUN_LOAD_ERROR_ENG, RUN_LOAD_ERROR_JPN, RUN_HINT_TIME);
  }
}

// Keeps a pointer to resultData, so that object must stay alive while the board may still use it;
// CheckSendAnswer writes through the pointer. The run record is copied instead, and a null one
// means there is no recorded run to send.
void RankingBoard::OpenRankingBoard(ResultData& resultData, const RunRecord* runRecord) {
  mResultData = &resultData;
  // A run asked for before the board last closed is not shown now.
  MyBackendManager::Instance().ClearRunData();
  mRunLoadingFlg = false;
  HideRunHint();
  // Has to come before the result is copied and the offer is decided: it can remove the new-record
  // mark from resultData, and an answer handled later would let a run that is already sent be
  // offered again.
  CheckSendAnswer();
  if (!(mShownResultData == resultData)) mSendFailFlg = false;  // that failure was another run's
  mShownResultData = resultData;
  mShownRunFlg = runRecord != nullptr;
  mShownRun = runRecord ? *runRecord : RunRecord{};
  // The close button takes the place of the option button, whose position is read on each opening.
  BTN_CLOSE->GetNode()->SetWorldPosition(BTN_OPTION->GetNode()->WorldPosition());

  Global& global = Global::Instance();
  const bool eng = global.IsEnglish();
  const SystemSaveData& record = global.GetSystemSD();
  const int sent = record.mSentScore;
  const bool offer = IsAbleSendScore();
  // The name and score texts are filled only when the form is offered. A download dropped here is
  // reserved again by a confirmed send; until then the board shows the saved lists.
  if (offer) {
    // No download starts while the player decides.
    global.GetShareData().mRankingDataDownloadReserveFlg = false;
    TXT_OLD_SCORE->SetText(sent >= 1 ? ScoreText(sent, eng) : "－");
    TXT_NEW_SCORE->SetText(ScoreText(mShownResultData.mScore, eng));
    IF_PLAYER_NAME->SetText(record.mPlayerName);
  }
  SCORE_SEND_BOARD->SetActive(offer);
  TXT_SEND_ERROR->GetNode()->SetActive(mSendFailFlg);

  mInitFlg = true;
  InitRankingBoard();
  // Set after InitRankingBoard, which gives the content its new height for the current number of
  // rows.
  SCROLL_VIEW->SetNormalizedPosition(1);
  mOpenFlg = true;
  GetNode()->SetActive(true);
}

// Drops a run download that is still out, but leaves a score send running: mSendingFlg stays set,
// and its answer is picked up by Update or by the next opening.
void RankingBoard::CloseRankingBoard() {
  mOpenFlg = false;
  MyBackendManager::Instance().ClearRunData();
  mRunLoadingFlg = false;
  HideRunHint();
  IF_PLAYER_NAME->EndEdit();
  GetNode()->SetActive(false);
}

void RankingBoard::BtnCloseRankingBoard() {
  PlaySe(SoundId::ID::SE_CANCEL);
  CloseRankingBoard();
}

void RankingBoard::BtnCloseScoreSendBoard() {
  PlaySe(SoundId::ID::SE_CANCEL);
  SCORE_SEND_BOARD->SetActive(false);
}

void RankingBoard::BtnSendHighScore() {
  const std::string name = IF_PLAYER_NAME->Text();
  // Without a name nothing is sent and the form stays open; the flash count makes Update draw the
  // red overlay fading over the field.
  if (name.empty()) {
    PlaySe(SoundId::ID::SE_NG);
    mInputFlashCount = INPUT_FLASH_TIME;
    return;
  }
  if (mResultData && !mSendingFlg) {
    // The record takes the name and the score when the server has confirmed them.
    mSentResultData = mShownResultData;
    mSendingFlg = true;
    mSendFailFlg = false;
    // A recorded run brings its own setup, so the equipment sent with the score is that of the
    // run, even if the player has changed it since.
    const RunSetup* setup = mShownRunFlg ? &mShownRun.setup : nullptr;
    MyBackendManager::Instance().UploadMyRankData(
        CreateSendRecord(mShownResultData, setup, Global::Instance().GetSystemSD(), name),
        mShownRunFlg ? mShownRun.Encode() : std::vector<uint8_t>{});
  }
  // The form closes at once, without waiting for the answer; Update brings it back if the send
  // fails. The name field is not emptied, so the typed name is still there then.
  PlaySe(SoundId::ID::SE_OK);
  IF_PLAYER_NAME->EndEdit();
  SCORE_SEND_BOARD->SetActive(false);
  TXT_SEND_ERROR->GetNode()->SetActive(false);
}

// Skins and guard count come from the run's setup when there is one, else from the current record;
// the input type comes from the record in both cases. The rank is passed as 0 because it is
// unknown here, and SetUpdateData sends none.
RankingRecordData RankingBoard::CreateSendRecord(const ResultData& result, const RunSetup* setup,
                                                 const SystemSaveData& record,
                                                 const std::string& name) {
  const WeaponId::ID weapon = setup ? setup->weaponSkin : record.GetSkinWeaponId();
  const ArmorId::ID armor = setup ? setup->armorSkin : record.GetSkinArmorId();
  const int guards = setup ? setup->magmaGuardNum : record.mMagmaGuardNum;
  RankingRecordData rrd;
  // Adding 0.5 before the cast rounds the play time to whole seconds: 83.6 becomes 84 and 83.4
  // becomes 83.
  rrd.InitRankingRecordData(record.mBackendUuid1, record.mBackendUuid2, 0, name, result.mScore,
                            static_cast<int>(result.mPlayTime + 0.5f), result.mCoin,
                            RankingRecordData::CreatePlayerInfo(weapon, armor,
                                                                result.mAttackerMnsId, guards,
                                                                record.mInputTypeIndex));
  return rrd;
}

// --- the lists ---

RankingRecordPanel* RankingBoard::GetRankingRecord(int index, float posY) {
  if (index < 0) return nullptr;
  // The pool grows until the index exists and never shrinks here. Entry 0 is the template that the
  // others are cloned from, so the list must already hold it.
  while (static_cast<int>(LIST_RANKING_RECORD.size()) <= index) {
    const RankingRecordPanel* tmpl = LIST_RANKING_RECORD[0];
    Node* copy = tmpl->GetNode()->Clone(tmpl->GetNode()->Parent());
    copy->SetLocalScale({1, 1, 1});
    // BuildRecordPanel sets neither the lean nor the tap handler, so a copy gets both here.
    Tilt(*copy);
    RankingRecordPanel* panel = copy->GetComponent<RankingRecordPanel>();
    panel->onTapped = [this](const RankingRecordData& row) { BtnWatchRankingRun(row); };
    LIST_RANKING_RECORD.push_back(panel);
  }
  Node* n = LIST_RANKING_RECORD[static_cast<size_t>(index)]->GetNode();
  MyNodeUtil::SetLocalPositionXY(*n, 0, posY);
  n->SetActive(true);
  return LIST_RANKING_RECORD[static_cast<size_t>(index)];
}

// Draws one list into the pool from index `first` and returns how many rows it used, which gives
// the caller the next free index and the height taken. The first empty record ends the list.
// myRank is written only on a match, and a match in a list drawn later replaces an earlier one.
int RankingBoard::FillRows(RankingSaveData& list, int first, float topY, int& myRank) {
  const int myUuid1 = Global::Instance().GetSystemSD().mBackendUuid1;
  RankingRecordData row;
  int count = 0;
  for (int i = 0; i < list.mMaxRecordNum; ++i) {
    list.GetRecordData(i, row);
    if (row.mUuid1 == 0) break;
    // Rows go downwards: the fourth row, i = 3, stands three steps below topY.
    const float y = topY - RECORD_DIFF_Y * static_cast<float>(i);
    if (RankingRecordPanel* panel = GetRankingRecord(first + i, y))
      panel->InitRankingRecordPanel(row);
    // Only the first half of the identity is compared.
    if (row.mUuid1 == myUuid1) {
      MyNodeUtil::SetLocalPositionY(IMG_BLINK_PANEL->GetNode(), y);
      IMG_BLINK_PANEL->GetNode()->SetActive(true);
      myRank = row.mRank;
    }
    ++count;
  }
  return count;
}

// Redraws everything from the saved lists without asking the server. It can run at any time after
// the build, and is called on opening and when a download has finished.
void RankingBoard::InitRankingBoard() {
  Global& global = Global::Instance();
  const bool eng = global.IsEnglish();
  // FillRows only switches the highlight on, so it is switched off first; otherwise it would stay
  // over a row that no longer belongs to the player.
  IMG_BLINK_PANEL->GetNode()->SetActive(false);
  MyNodeUtil::SetLocalPositionY(TITLE_BAR_TOP_10, 0);

  int myRank = -1;  // stays -1 when neither list holds the player's row
  const int n = FillRows(global.GetRankingTop10SD(), 0, kTopRowY, myRank);
  const float nf = static_cast<float>(n);
  // The second heading follows the last top row: with 10 top rows it stands ten row steps lower
  // than with none.
  MyNodeUtil::SetLocalPositionY(TITLE_BAR_MY_RANK, kAroundHeadingY - RECORD_DIFF_Y * nf);
  // Starts at pool index n, directly after the top rows; starting at 0 would overwrite their
  // panels.
  const int m = FillRows(global.GetRankingAroundSD(), n, kAroundRowY - RECORD_DIFF_Y * nf, myRank);

  const Vec2 size = CONTENT_RECT->Size();
  // The width is kept and the height covers the rows of both lists, so that the last one can be
  // scrolled into view.
  CONTENT_RECT->SetSize({size.x, kContentBase + RECORD_DIFF_Y * static_cast<float>(n + m)});
  // Panels left over from a longer earlier list are hidden, not destroyed, and serve again later.
  // With no rows at all the template is hidden too.
  for (size_t i = static_cast<size_t>(n + m); i < LIST_RANKING_RECORD.size(); ++i)
    LIST_RANKING_RECORD[i]->GetNode()->SetActive(false);

  TXT_MY_RANK->SetText(myRank >= 0 ? RankingRecordPanel::RankText(myRank, eng) : "???");
  TXT_UUID->SetText("ID " + std::to_string(global.GetSystemSD().mBackendUuid1));
  mTopRowNum = n;
  mAroundRowNum = m;
}

// Lists the fields BuildRankingBoard has to fill, because the methods use them without null tests.
// onRunDownloaded is not among them, as CheckRunAnswer copes with its absence.
void RankingBoard::CheckWiring(WiringCheck& w) const {
  w.need(BTN_OPTION, "BTN_OPTION").need(BTN_CLOSE, "BTN_CLOSE");
  w.need(SCORE_SEND_BOARD, "SCORE_SEND_BOARD").need(TXT_OLD_SCORE, "TXT_OLD_SCORE");
  w.need(TXT_NEW_SCORE, "TXT_NEW_SCORE").need(IF_PLAYER_NAME, "IF_PLAYER_NAME");
  w.need(IMG_INPUT_FLASH, "IMG_INPUT_FLASH").need(SCROLL_VIEW, "SCROLL_VIEW");
  w.need(CONTENT_RECT, "CONTENT_RECT").need(TXT_UUID, "TXT_UUID");
  w.need(TITLE_BAR_TOP_10, "TITLE_BAR_TOP_10").need(TITLE_BAR_MY_RANK, "TITLE_BAR_MY_RANK");
  w.need(TXT_MY_RANK, "TXT_MY_RANK").needList(LIST_RANKING_RECORD, "LIST_RANKING_RECORD");
  w.need(IMG_BLINK_PANEL, "IMG_BLINK_PANEL").need(TXT_SEND_ERROR, "TXT_SEND_ERROR");
  w.need(TXT_RUN_HINT, "TXT_RUN_HINT");
}

// --- per frame ---

void RankingBoard::Update(float dt) {
  ShareData& share = Global::Instance().GetShareData();
  // The shared flags are read only while a send is out. This comes before the download check, so a
  // confirmed send is settled first and the refresh it reserved starts in the same frame.
  if (mSendingFlg) {
    CheckSendAnswer();
    // Not confirmed: the form comes back, with the typed name, and says so.
    if (!mSendingFlg && mSendFailFlg && IsAbleSendScore()) {
      SCORE_SEND_BOARD->SetActive(true);
      TXT_SEND_ERROR->GetNode()->SetActive(true);
    }
  }
  // A reservation starts a download, and its finish flag redraws the lists in a later step. Each
  // flag is cleared before acting, so one request leads to one action.
  if (share.mRankingDataDownloadReserveFlg) {
    share.mRankingDataDownloadReserveFlg = false;
    MyBackendManager::Instance().DownloadRankingData();
  }
  if (share.mRankingDataDownloadFinishFlg) {
    share.mRankingDataDownloadFinishFlg = false;
    InitRankingBoard();
  }

  if (mInputFlashCount > 0) {
    // Stopped at zero so that the last step leaves the overlay fully clear. The opacity is the
    // share of time left: halfway through it is 0.5.
    mInputFlashCount = std::max(0.0f, mInputFlashCount - dt);
    MyImageUtil::SetOpacity(IMG_INPUT_FLASH, mInputFlashCount / INPUT_FLASH_TIME);
  }

  // All rows share this one countdown, so their figures take turns together. UpdateActionTurn
  // marks the start of a turn, and UpdateObjs further down gets the time left in it every frame.
  mActionCount -= dt;
  if (mActionCount <= 0) {
    mActionCount = ACTION_INTERVAL;
    for (RankingRecordPanel* panel : LIST_RANKING_RECORD) panel->UpdateActionTurn();
  }
  CheckRunAnswer();
  if (mRunHintCount > 0) {
    mRunHintCount = std::max(0.0f, mRunHintCount - dt);
    // Reached only by a line shown with a duration; the loading line has count 0 and skips this
    // block.
    if (!(mRunHintCount > 0)) TXT_RUN_HINT->GetNode()->SetActive(false);
  }
  for (RankingRecordPanel* panel : LIST_RANKING_RECORD) panel->UpdateObjs(mActionCount);

  mBlinkCount -= dt;
  // The sine rises and falls once while the count runs from 1 to 0: at 0.5 it is 1 and the
  // highlight has its full BLINK_OPACITY, at 0 it is clear.
  if (mBlinkCount < 0) mBlinkCount = BLINK_TIME;
  MyImageUtil::SetOpacity(IMG_BLINK_PANEL,
                          std::sin(mBlinkCount * std::numbers::pi_v<float>) * BLINK_OPACITY);
}

// --- the scene ---

namespace {

using namespace boardui;

// Positions are measured from the parent's centre. The click handler is left empty, for the caller
// to set.
UiButton* IconButton(Node& parent, const char* name, const char* sprite, Vec2 pos) {
  Node* n = UiChild(parent, name, {24, 24}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos);
  Picture(*n, sprite, UiPalette::BTN_CLOSE);
  return n->AddComponent<UiButton>();
}

// A figure drawn through a UI mirror (the canvas shows UI pictures only).
Node* FigureSlot(Node& parent, const char* name, float x) {
  Node* slot = UiChild(parent, name, {1, 1}, {0.5f, 0.5f}, {0.5f, 0.5f}, {x, 0});
  return slot;
}

// The contents of one row, left to right: the rank, the hero, the monster that ended the run
// and the two-line label; rows are copied through this builder.
void BuildRecordPanel(Node& n) {
  const Vec2 size{RankingBoard::ROW_WIDTH, RankingBoard::ROW_HEIGHT};
  // The template already has its rect, added before it was tilted, so a second one must not be
  // added; a node without a rect gets it here.
  if (!n.GetComponent<UiRect>()) n.AddComponent<UiRect>(size, Vec2{0.5f, 0.5f}, Vec2{0.5f, 1});
  // The row's picture takes the taps that ask for its run.
  Picture(n, "Sprites/Ui/panel_row", {0.15f, 0.13f, 0.25f, 1});
  auto* panel = n.AddComponent<RankingRecordPanel>();
  // The handler captures the panel made in this same call, so a copied row reports its own record
  // and not the template's.
  n.AddComponent<UiButton>()->onClick = [panel] { panel->BtnRankingRecord(); };
  panel->TXT_RANK =
      Label(n, "TxtRank", "", {20, 10}, {-73, 0}, TextAlign::MiddleCenter, UiPalette::TEXT_GOLD);
  Node* hero = FigureSlot(n, "HeroSlot", -53);
  panel->UNIT_HERO = UnitHero::Create(hero, "UnitHero");
  // The mirror needs the figure's node as its source, so the figure is created first.
  hero->CreateChild("HeroImage")->AddComponent<UnitImageMirror>()->SOURCE =
      panel->UNIT_HERO->GetNode();
  Node* monster = FigureSlot(n, "MonsterSlot", -36);
  panel->UNIT_MONSTER = UnitMonster::Create(monster, "UnitMonster");
  monster->CreateChild("MonsterImage")->AddComponent<UnitImageMirror>()->SOURCE =
      panel->UNIT_MONSTER->GetNode();
  panel->TXT_LABEL = Label(n, "TxtLabel", "", {108, 16}, {28, 0}, TextAlign::MiddleLeft);
}

Node* Heading(Node& content, const char* name, const std::string& text) {
  Node* n =
      UiChild(content, name, {100, RankingBoard::HEADING_HEIGHT}, {0.5f, 0.5f}, {0.5f, 1}, {0, 0});
  // Ignores touches, and starts at height 0; InitRankingBoard gives both headings their final
  // place.
  Picture(*n, "Sprites/Ui/title_bar", UiPalette::TITLE_BAR)->SetRaycastTarget(false);
  Tilt(*n);
  Label(*n, "TxtLabel", text, {96, 10}, {0, 0}, TextAlign::MiddleCenter, UiPalette::TITLE_BAR_TEXT);
  return n;
}

}  // namespace

// Creates the whole board hidden and returns it with its fields filled. Fixed texts take the
// language in use at this moment, while scores, ranks and hints look it up when they are set.
RankingBoard* BuildRankingBoard(Node& parent, UiButton* optionButton) {
  const bool eng = Global::Instance().IsEnglish();

  Node* root = parent.CreateChild("RankingBoard");
  root->AddComponent<UiRect>()->SetStretch(true);
  root->AddComponent<UiImage>()->SetColor(UiPalette::BOARD_DIM);  // catches every touch
  auto* board = root->AddComponent<RankingBoard>();
  board->BTN_OPTION = optionButton;

  Node* panel = BoardPanel(*root, eng ? "RANKING" : "ランキング");

  Node* viewport = UiChild(*panel, "ScrollView", {176, 232}, {0.5f, 1}, {0.5f, 1}, {0, -22});
  auto* scroll = viewport->AddComponent<UiScrollView>();
  board->SCROLL_VIEW = scroll;
  board->CONTENT_RECT = scroll->Content()->GetComponent<UiRect>();
  // Rows hang from a node below the content's top edge, so that the raised right end of the
  // leaning top heading stays clear of the viewport's edge.
  Node* content = UiChild(*scroll->Content(), "List", {176, 1}, {0.5f, 1}, {0.5f, 1}, {0, -14});

  board->TITLE_BAR_TOP_10 = Heading(*content, "TitleBarTop10", eng ? "TOP 10" : "トップ10");
  board->TITLE_BAR_MY_RANK =
      Heading(*content, "TitleBarMyRank", eng ? "AROUND YOU" : "あなたの周辺");

  Node* highlightNode =
      UiChild(*content, "ImgBlinkPanel", {RankingBoard::ROW_WIDTH, RankingBoard::ROW_HEIGHT},
              {0.5f, 0.5f}, {0.5f, 1}, {0, 0});
  // Leans by the same angle as the rows, so that it covers the player's row exactly.
  Tilt(*highlightNode);
  board->IMG_BLINK_PANEL = Picture(*highlightNode, "Sprites/Ui/white", {1, 1, 1, 1});
  // Starts with alpha 0; Update sets the opacity for the blinking. Touches pass through, so the
  // player's own row can still be tapped.
  board->IMG_BLINK_PANEL->SetColor({1, 0.95f, 0.5f, 0});
  board->IMG_BLINK_PANEL->SetRaycastTarget(false);
  highlightNode->SetSortOrder(1);  // over the rows
  highlightNode->SetActive(false);

  Node* rowNode = content->CreateChild("RankingRecordPanel");
  // The rect is added before Tilt, which would otherwise set the angle without the pixel tilt.
  rowNode->AddComponent<UiRect>(Vec2{RankingBoard::ROW_WIDTH, RankingBoard::ROW_HEIGHT},
                                Vec2{0.5f, 0.5f}, Vec2{0.5f, 1});
  Tilt(*rowNode);
  BuildRecordPanel(*rowNode);
  // Stored on the node so that Clone can build the contents of a copy with it, including figures
  // and handlers that belong to that copy.
  rowNode->SetBuilder(BuildRecordPanel);
  rowNode->SetActive(false);
  board->LIST_RANKING_RECORD.push_back(rowNode->GetComponent<RankingRecordPanel>());
  // The template is also the first visible row, so it needs the same handler that GetRankingRecord
  // gives to the copies.
  board->LIST_RANKING_RECORD[0]->onTapped = [board](const RankingRecordData& row) {
    board->BtnWatchRankingRun(row);
  };

  // The line about a tapped row's run, between the list and the rank.
  board->TXT_RUN_HINT = Label(*panel, "TxtRunHint", "", {172, 10}, {0, -113},
                              TextAlign::MiddleCenter, UiPalette::TEXT_GOLD);
  board->TXT_RUN_HINT->GetNode()->SetActive(false);

  // The player's rank and identity along the bottom.
  Label(*panel, "TxtMyRankHead", eng ? "YOUR RANK" : "あなたの順位", {80, 10}, {-46, -126},
        TextAlign::MiddleLeft, UiPalette::TEXT_SOFT);
  board->TXT_MY_RANK = Label(*panel, "TxtMyRank", "???", {40, 10}, {20, -126},
                             TextAlign::MiddleLeft, UiPalette::TEXT_GOLD);
  board->TXT_UUID = Label(*panel, "TxtUuid", "ID 0", {172, 10}, {0, -139}, TextAlign::MiddleCenter,
                          {0.6f, 0.6f, 0.7f, 1});

  // The score-sending form, over the list.
  Node* form = UiChild(*root, "ScoreSendBoard", {160, 108}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 10});
  form->AddComponent<UiImage>()->SetColor(UiPalette::PANEL_FRAME);
  Node* formBack = form->CreateChild("Back");
  formBack->AddComponent<UiRect>()->SetStretch(true, 1);
  formBack->AddComponent<UiImage>()->SetColor(UiPalette::PANEL_BACK);
  board->SCORE_SEND_BOARD = form;
  Label(*form, "TxtFormTitle", eng ? "SEND YOUR SCORE" : "スコアを送信", {150, 10}, {0, 44},
        TextAlign::MiddleCenter, UiPalette::TEXT_GOLD);
  Label(*form, "TxtOldHead", eng ? "LAST SENT" : "前回", {70, 10}, {-38, 30}, TextAlign::MiddleLeft,
        UiPalette::TEXT_SOFT);
  board->TXT_OLD_SCORE =
      Label(*form, "TxtOldScore", "", {74, 10}, {36, 30}, TextAlign::MiddleRight);
  Label(*form, "TxtNewHead", eng ? "THIS RUN" : "今回", {70, 10}, {-38, 18}, TextAlign::MiddleLeft,
        UiPalette::TEXT_SOFT);
  board->TXT_NEW_SCORE = Label(*form, "TxtNewScore", "", {74, 10}, {36, 18}, TextAlign::MiddleRight,
                               UiPalette::TEXT_GOLD);

  Node* field = UiChild(*form, "playername", {120, 16}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0});
  Picture(*field, "Sprites/Ui/input_field", {1, 1, 1, 1});
  auto* input = field->AddComponent<UiInputField>();
  UiText* fieldText =
      Label(*field, "Text", "", {112, 10}, {0, 0}, TextAlign::MiddleLeft, UiPalette::TEXT_DARK);
  UiText* placeholder = Label(*field, "Placeholder", eng ? "YOUR NAME" : "なまえ", {112, 10},
                              {0, 0}, TextAlign::MiddleLeft, {0.55f, 0.55f, 0.6f, 1});
  // The field needs both labels: one shows the typed name, the other the prompt.
  input->SetTextComponent(fieldText);
  input->SetPlaceholder(placeholder);
  input->SetCharacterLimit(RankingBoard::PLAYER_NAME_LIMIT);
  board->IF_PLAYER_NAME = input;
  Node* flash = field->CreateChild("ImgInputFlash");
  flash->AddComponent<UiRect>()->SetStretch(true);
  board->IMG_INPUT_FLASH = flash->AddComponent<UiImage>();
  // Starts fully clear, and BtnSendHighScore triggers it. It covers the whole field, so it must
  // ignore touches or the field could not be tapped.
  board->IMG_INPUT_FLASH->SetColor({1, 0.3f, 0.3f, 0});
  board->IMG_INPUT_FLASH->SetRaycastTarget(false);

  board->TXT_SEND_ERROR = Label(*form, "TxtSendError",
                                eng ? RankingBoard::SEND_ERROR_ENG : RankingBoard::SEND_ERROR_JPN,
                                {156, 10}, {0, -15}, TextAlign::MiddleCenter, kSendErrorColor);
  board->TXT_SEND_ERROR->GetNode()->SetActive(false);

  UiButton* send = IconButton(*form, "send", "Sprites/Ui/btn_send", {30, -38});
  send->onClick = [board] { board->BtnSendHighScore(); };
  UiButton* cancel = IconButton(*form, "cancel", "Sprites/Ui/btn_cancel", {-30, -38});
  cancel->onClick = [board] { board->BtnCloseScoreSendBoard(); };
  form->SetActive(false);

  // The position is only a start value; OpenRankingBoard moves the button over the option button.
  board->BTN_CLOSE = IconButton(*root, "rankingclose", "Sprites/Ui/btn_close", {0, 0});
  board->BTN_CLOSE->onClick = [board] { board->BtnCloseRankingBoard(); };

  // Stays hidden until OpenRankingBoard has filled in the texts and rows.
  root->SetActive(false);
  return board;
}

}  // namespace qf

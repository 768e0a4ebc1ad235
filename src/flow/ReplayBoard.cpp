/*
 * Plays a recorded run by feeding its commands and frame times to a RunRules of its own and
 * passing each result to a RunPresenter that poses a second tower. Opening tests the record,
 * resets the playback's cursors and flags, and hides the live scene; Update then steps the frames,
 * lets the death play out and shows the result. Closing drops the rules and brings the live scene
 * back. mFrameIndex and mCommandIndex move through the record together, while mOpenFlg, mEndFlg
 * and mResultShownFlg decide what Update may still do. The wired pointers must be set before the
 * first opening.
 */
#include "flow/ReplayBoard.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/GameConst.h"
#include "core/MyNodeUtil.h"
#include "core/UiPalette.h"
#include "flow/BaseSceneManager.h"
#include "flow/StageManager.h"
#include "flow/WorldManager.h"
#include "persistence/Global.h"
#include "platform/core/Screen.h"
#include "platform/core/Wiring.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"
#include "ranking/RankingBoard.h"
#include "run/RunReplay.h"
#include "services/AudioManager.h"
#include "tower/FloorManager.h"
#include "tower/UnitHero.h"
#include "ui/BoardUi.h"
#include "ui/ResultBoard.h"

namespace qf {

namespace {

// The live stage's base floor stands this far below the view's centre; so does the playback's.
constexpr float kStageBaseY = -50.0f;
constexpr float kHeaderHeight = 40.0f;

ResultData ResultOf(const RunOutcome& o) {
  ResultData r;
  r.mPlayTime = o.playTime;
  r.mCoin = o.coin;
  r.SetScore(o.score, o.maxFloorNum, o.maxStepNum);
  r.mAttackerMnsId = o.attacker;
  r.mLastMoveDir = o.lastMoveDir;
  return r;
}

}  // namespace

std::string ReplayBoard::SpeedText(int speed) { return "×" + std::to_string(speed); }

// The kind and size of the file are checked before memory is taken for it. A file of exactly
// 1048576 bytes still passes. On an early refusal `bytes` keeps its old content; after a failed
// read its content is of no use.
bool ReplayBoard::ReadRunFile(const std::string& path, std::vector<uint8_t>& bytes,
                              std::string& why) {
  std::error_code ec;
  // With the error_code form a bad path does not throw; it gives false and ends in the same
  // message as a missing file.
  if (!std::filesystem::is_regular_file(path, ec)) {
    why = "no such file (or not a plain file)";
    return false;
  }
  const auto size = std::filesystem::file_size(path, ec);
  // On failure file_size returns the largest value of its type, so the error must be tested first
  // or it would be reported as a file that is too large.
  if (ec) {
    why = ec.message();
    return false;
  }
  if (size > MAX_RUN_FILE_BYTES) {
    why = "larger than " + std::to_string(MAX_RUN_FILE_BYTES) + " bytes";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  bytes.assign(static_cast<size_t>(size), 0);
  // A read that gets fewer bytes than asked also fails, which covers a file that shrank after its
  // size was taken. An empty file passes with an empty buffer.
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    why = "cannot be read";
    return false;
  }
  return true;
}

void ReplayBoard::CheckWiring(WiringCheck& w) const {
  w.need(WORLD, "WORLD").need(LIVE_STAGE, "LIVE_STAGE").need(CANVAS, "CANVAS");
  w.need(TXT_PLAYER_NAME, "TXT_PLAYER_NAME").need(TXT_SCORE, "TXT_SCORE");
  w.need(BTN_SPEED, "BTN_SPEED").need(TXT_SPEED, "TXT_SPEED").need(BTN_CLOSE, "BTN_CLOSE");
  w.need(IMG_CURTAIN, "IMG_CURTAIN").need(RESULT_BOARD, "RESULT_BOARD");
}

// The playback's tower: the same stage, floor pool and hero as the live one, beside it under
// the world node, shown only while a run plays back.
void ReplayBoard::InitReplayBoard() {
  mStageBase = WORLD->CreateChild("ReplayStageBase");
  mStageBase->SetLocalPosition({0, kStageBaseY, 0});
  Node* stage = mStageBase->CreateChild("ReplayStage");
  mStageManager = stage->AddComponent<StageManager>();
  mFloorManager = FloorManager::Create(stage, "ReplayFloorManager");
  mUnitHero = UnitHero::Create(stage, "ReplayUnitHero");
  // The presenter only receives pointers, so the hero, floors and stage have to exist by now.
  mPresenter = RunPresenter(mUnitHero, mFloorManager, mStageManager);
  mStageBase->SetActive(false);
}

// Decoding goes into a local record, so bytes that fail leave a playback already on screen
// untouched. `error` may be null, and is written only on failure.
bool ReplayBoard::OpenReplayBytes(const std::vector<uint8_t>& bytes, const std::string& playerName,
                                  std::string* error) {
  RunRecord record;
  std::string why;
  if (!RunRecord::Decode(bytes, record, why)) {
    if (error) *error = why;
    return false;
  }
  if (!OpenReplayBoard(record, playerName)) {
    if (error) *error = "the run does not play to its end under these rules";
    return false;
  }
  return true;
}

// May be called while another run is playing: the new one then takes over the same tower from its
// first frame. The check simulates the whole record within this call, before the visible playback
// steps it again.
bool ReplayBoard::OpenReplayBoard(const RunRecord& record, const std::string& playerName) {
  // A record the rules cannot take to its end is refused before anything changes.
  if (!ReplayRecord(record).ok) return false;
  if (!mInitFlg) {
    mInitFlg = true;
    InitReplayBoard();
  }
  // The board keeps its own copy, since Update goes on reading the record long after the caller's
  // may be gone.
  mRecord = record;
  mRules.emplace(mRecord.setup);
  mFrameIndex = 0;
  mCommandIndex = 0;
  mSpeedIndex = 0;
  mDeathCount = DEATH_TIME;
  mResultShownFlg = false;
  mEndFlg = false;
  mEndOutcome = RunOutcome{};
  mEndHash = 0;
  // No shown score equals -1 at the start, so the ShowScore call below writes the text even for a
  // score of 0 and replaces what the last run left there.
  mShownScore = -1;
  mStageBase->SetActive(true);
  mPresenter.ShowLayout(*mRules);

  TXT_PLAYER_NAME->SetText(playerName);
  TXT_SPEED->SetText(SpeedText(GetSpeed()));
  ShowScore();
  IMG_CURTAIN->GetNode()->SetActive(false);
  RESULT_BOARD->GetNode()->SetActive(false);
  CheckAspect();

  // Only the first of several openings in a row may do this. A second pass would clear the list of
  // hidden nodes, and would remember the playback's music instead of the world's.
  if (!mOpenFlg) {
    HideLiveParts();
    mPrevBgm = static_cast<int>(AudioManager::Instance().GetBgm());
  }
  PlayPhaseBgm();
  mOpenFlg = true;
  GetNode()->SetActive(true);
  return true;
}

// Tall phones: the header and the result come down as the live ones do.
void ReplayBoard::CheckAspect() {
  const float top = BaseSceneManager::IsLongPhone(Screen::LogicalWidth(), Screen::LogicalHeight())
                        ? GameConst::LONG_PHONE_TOP
                        : 0;
  MyNodeUtil::SetLocalPositionY(TXT_PLAYER_NAME->GetNode()->Parent(), top);
  MyNodeUtil::SetLocalPositionY(RESULT_BOARD->GetNode()->Parent(), top);
}

// A closed board can ignore the resize because every opening places the header and result itself.
void ReplayBoard::OnScreenResized() {
  if (mOpenFlg) CheckAspect();
}

// A second call does nothing, so onClosed runs once per opening. The end outcome and hash stay
// readable after closing if the record was played to its end.
void ReplayBoard::CloseReplayBoard() {
  if (!mOpenFlg) return;
  mOpenFlg = false;
  mRules.reset();
  mStageBase->SetActive(false);
  GetNode()->SetActive(false);
  ShowLiveParts();
  // The music the world had: a piece that loops plays on, a finished jingle stays silent.
  AudioManager& audio = AudioManager::Instance();
  const auto prev = static_cast<SoundId::ID>(mPrevBgm);
  if (prev == SoundId::ID::BGM_TITLE || prev == SoundId::ID::BGM_BATTLE) audio.PlayBgm(prev, true);
  else audio.StopBgm();
  // Called last, so the listener finds the board closed and the live scene already restored.
  if (onClosed) onClosed();
}

void ReplayBoard::BtnCloseReplayBoard() {
  PlaySe(SoundId::ID::SE_CANCEL);
  CloseReplayBoard();
}

void ReplayBoard::BtnChangeReplaySpeed() {
  PlaySe(SoundId::ID::SE_OK);
  // The index wraps, giving ×1, ×2, ×4 and then ×1 again.
  mSpeedIndex = (mSpeedIndex + 1) % SPEED_NUM;
  TXT_SPEED->SetText(SpeedText(GetSpeed()));
}

// Every part of the main canvas but this board is hidden, and remembered to be shown again.
void ReplayBoard::HideLiveParts() {
  mHiddenNodes.clear();
  for (const auto& child : CANVAS->Children()) {
    Node* n = child.get();
    // Parts already hidden are left out of the list, otherwise closing would show them. The parent
    // is skipped too, as hiding it would hide this board.
    if (n == GetNode() || n == GetNode()->Parent() || !n->ActiveSelf()) continue;
    mHiddenNodes.push_back(n);
    n->SetActive(false);
  }
  LIVE_STAGE->SetActive(false);
}

// The list holds plain pointers, so the nodes in it must outlive the playback.
void ReplayBoard::ShowLiveParts() {
  for (Node* n : mHiddenNodes) n->SetActive(true);
  mHiddenNodes.clear();
  LIVE_STAGE->SetActive(true);
}

// After the end the stored copy answers, because the death frames keep stepping mRules. Without
// rules, as before the first opening, the outcome is a default one.
RunOutcome ReplayBoard::GetReplayOutcome() const {
  if (mEndFlg) return mEndOutcome;
  return mRules ? mRules->Outcome() : RunOutcome{};
}

uint64_t ReplayBoard::GetReplayStateHash() const {
  if (mEndFlg) return mEndHash;
  return mRules ? mRules->StateHash() : 0;
}

// Needs mRules to be set. Both title phases share one piece and both game phases another.
void ReplayBoard::PlayPhaseBgm() {
  AudioManager& audio = AudioManager::Instance();
  switch (mRules->Phase()) {
    case RunRules::PHASE::TITLE_OPEN:
    case RunRules::PHASE::TITLE_MAIN: audio.PlayBgm(SoundId::ID::BGM_TITLE, true); break;
    case RunRules::PHASE::GAME_START:
    case RunRules::PHASE::GAME_MAIN: audio.PlayBgm(SoundId::ID::BGM_BATTLE, true); break;
    case RunRules::PHASE::OVER: audio.StopBgm(); break;
  }
}

void ReplayBoard::StepCommands() {
  const auto frame = static_cast<uint32_t>(mFrameIndex);
  // Commands must be sorted by frame, as the loop stops at the first one for a different frame.
  // With frames 3, 3, 5 and mFrameIndex 3, two commands run and the third waits for frame 5.
  while (mCommandIndex < mRecord.commands.size() &&
         mRecord.commands[mCommandIndex].frame == frame) {
    const RunRules::PHASE before = mRules->Phase();
    RunRules::CommandResult r;
    if (mRules->Command(mRecord.commands[mCommandIndex].command, &r))
      mPresenter.ShowCommand(*mRules, r);
    // A refused command is passed over as well; otherwise the loop would try it forever.
    ++mCommandIndex;
    if (mRules->Phase() != before) PlayPhaseBgm();
  }
}

void ReplayBoard::StepFrame(float deltaTime) {
  RunRules::FrameResult r;
  mRules->Frame(deltaTime, &r);
  mPresenter.ShowFrame(*mRules, r, deltaTime);
  if (r.phaseChanged) PlayPhaseBgm();
}

// A record of 3 frames takes three calls: the third steps frame 2, moves the index to 3 and, in
// the same call, runs the commands marked 3 and ends. With no frames the first call ends it.
void ReplayBoard::StepRecordFrame() {
  StepCommands();
  if (mFrameIndex < mRecord.frameMicros.size()) {
    StepFrame(RunRecord::Seconds(mRecord.frameMicros[mFrameIndex]));
    ++mFrameIndex;
  }
  if (mFrameIndex == mRecord.frameMicros.size()) {
    // The commands recorded after the last frame close the record.
    StepCommands();
    mEndFlg = true;
    // Taken after the closing commands and before any death frame, so neither the outcome nor the
    // hash depends on the viewer's frame rate.
    mEndOutcome = mRules->Outcome();
    mEndHash = mRules->StateHash();
  }
}

void ReplayBoard::ShowScore() {
  const int score = GetReplayOutcome().score;
  if (score == mShownScore) return;
  mShownScore = score;
  // Before the first step there is no score yet, as on the form for a score never sent.
  TXT_SCORE->SetText(score >= 1 ? RankingBoard::ScoreText(score, Global::Instance().IsEnglish())
                                : "－");
}

// The run's end: the veil, and the result panel with what the run reached in the player's
// skins.
void ReplayBoard::ShowResult() {
  // From here Update returns at once, so the result is shown and reported once per opening.
  mResultShownFlg = true;
  IMG_CURTAIN->GetNode()->SetActive(true);
  RESULT_BOARD->GetNode()->SetActive(true);
  RESULT_BOARD->InitResultBoard(ResultOf(mEndOutcome));
  RESULT_BOARD->UNIT_HERO->SetWeaponSkin(mRecord.setup.weaponSkin);
  RESULT_BOARD->UNIT_HERO->SetArmorSkin(mRecord.setup.armorSkin);
  AudioManager::Instance().PlayBgm(SoundId::ID::JINGLE_GAME_OVER, false);
  if (onReplayEnded) onReplayEnded(mEndOutcome, mEndHash);
}

// Steps left over after the record's last frame go to the death: at ×4 with two frames left, two
// record frames and two death steps run. Each death step takes dt off DEATH_TIME, so at ×4 that
// second passes in a quarter of the time.
void ReplayBoard::Update(float dt) {
  if (!mOpenFlg || !mRules || mResultShownFlg) return;
  for (int i = 0; i < GetSpeed(); ++i) {
    if (!mEndFlg) {
      StepRecordFrame();
      continue;
    }
    // The record ends with the hero's death, which plays out at the game's pace (the outcome
    // is decided: these frames only pose it).
    StepFrame(RunRecord::Seconds(RunRecord::ToMicros(dt)));
    mDeathCount -= dt;
    if (!(mDeathCount > 0)) {
      ShowScore();
      ShowResult();
      return;
    }
  }
  // Written once after the loop, so at ×4 only the score after the last step reaches the text.
  ShowScore();
}

// --- the scene ---

ReplayBoard* BuildReplayBoard(Node& parent, Node* world, Node* liveStage, Node* canvas) {
  using namespace boardui;
  const bool eng = Global::Instance().IsEnglish();
  Node* root = parent.CreateChild("ReplayBoard");
  root->AddComponent<UiRect>()->SetStretch(true);
  auto* board = root->AddComponent<ReplayBoard>();
  board->WORLD = world;
  board->LIVE_STAGE = liveStage;
  board->CANVAS = canvas;

  // The veil and the result at the end, under the header.
  Node* veil = root->CreateChild("ImgCurtain");
  veil->AddComponent<UiRect>()->SetStretch(true);
  board->IMG_CURTAIN = veil->AddComponent<UiImage>();
  board->IMG_CURTAIN->SetColor({0, 0, 0, WorldManager::RESULT_CURTAIN_OPACITY});
  board->IMG_CURTAIN->SetRaycastTarget(false);
  veil->SetActive(false);
  Node* resultGroup = UiChild(*root, "ReplayResult", {200, 240}, {0.5f, 1}, {0.5f, 1});
  board->RESULT_BOARD = BuildResultBoard(*resultGroup);
  // Only the panel is hidden; its group stays active and is what CheckAspect moves.
  board->RESULT_BOARD->GetNode()->SetActive(false);

  // The header: what is shown, whose run, how far it has come; the speed and the close.
  Node* header = UiChild(*root, "ReplayHeader", {200, kHeaderHeight}, {0.5f, 1}, {0.5f, 1});
  auto* strip = header->AddComponent<UiImage>();
  strip->SetColor({0, 0, 0, 0.6f});
  Label(*header, "TxtReplay", eng ? "REPLAY" : "リプレイ", {120, 10}, {-36, 12},
        TextAlign::MiddleLeft, UiPalette::TEXT_SOFT);
  board->TXT_PLAYER_NAME =
      Label(*header, "TxtPlayerName", "", {120, 10}, {-36, 0}, TextAlign::MiddleLeft);
  board->TXT_SCORE = Label(*header, "TxtScore", "", {120, 10}, {-36, -12}, TextAlign::MiddleLeft,
                           UiPalette::TEXT_GOLD);

  Node* speed = UiChild(*header, "replayspeed", {32, 20}, {0.5f, 0.5f}, {0.5f, 0.5f}, {50, 0});
  speed->AddComponent<UiImage>()->SetColor(UiPalette::BUTTON);
  board->BTN_SPEED = speed->AddComponent<UiButton>();
  // The captured pointer stays valid as long as the button, which hangs under the board's own
  // node.
  board->BTN_SPEED->onClick = [board] { board->BtnChangeReplaySpeed(); };
  board->TXT_SPEED = Label(*speed, "TxtSpeed", ReplayBoard::SpeedText(1), {32, 10}, {0, 0},
                           TextAlign::MiddleCenter);

  Node* close = UiChild(*header, "replayclose", {24, 24}, {0.5f, 0.5f}, {0.5f, 0.5f}, {84, 0});
  Picture(*close, "Sprites/Ui/btn_close", UiPalette::BTN_CLOSE);
  board->BTN_CLOSE = close->AddComponent<UiButton>();
  board->BTN_CLOSE->onClick = [board] { board->BtnCloseReplayBoard(); };

  // The board starts hidden, so a search for it has to include inactive nodes.
  root->SetActive(false);
  return board;
}

}  // namespace qf

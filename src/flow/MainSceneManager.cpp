/*
 * Runs the main scene from the frame skeleton's hooks. Start-up places the edge groups, applies
 * the record's touch layout and initialises the world; afterwards updates, the back key and the
 * result buttons are handed on to the world. An open replay board takes the frame update and the
 * back key in the world's place. The hooks use the scene pointers without null checks, so the
 * scene builder must have set them before the start.
 */
#include "flow/MainSceneManager.h"

#include "core/GameConst.h"
#include "core/MyNodeUtil.h"
#include <cstdio>
#include <filesystem>
#include <vector>

#include "flow/InputPanelManager.h"
#include "flow/ReplayBoard.h"
#include "flow/WorldManager.h"
#include "persistence/Global.h"
#include "platform/core/App.h"
#include "platform/core/Node.h"
#include "platform/core/Screen.h"
#include "platform/core/System.h"
#include "platform/core/Wiring.h"
#include "services/AudioManager.h"

namespace qf {

namespace {
constexpr float LONG_PHONE_TOP = GameConst::LONG_PHONE_TOP;
constexpr float LONG_PHONE_BOTTOM = GameConst::LONG_PHONE_BOTTOM;
}  // namespace

void MainSceneManager::CheckAspect() {
  // Both cases write a position, so a window that changes from long to short puts the groups back
  // at 0, and repeated calls do not add up.
  const bool longPhone = IsLongPhone(Screen::LogicalWidth(), Screen::LogicalHeight());
  MyNodeUtil::SetLocalPositionY(TOP_GROUP, longPhone ? LONG_PHONE_TOP : 0);
  MyNodeUtil::SetLocalPositionY(MOST_TOP_GROUP, longPhone ? LONG_PHONE_TOP : 0);
  MyNodeUtil::SetLocalPositionY(BOTTOM_GROUP, longPhone ? LONG_PHONE_BOTTOM : 0);
  MyNodeUtil::SetLocalPositionY(MOST_BOTTOM_GROUP, longPhone ? LONG_PHONE_BOTTOM : 0);
}

void MainSceneManager::OnScreenResized() {
  if (Started()) CheckAspect();  // before the first frame SubStart checks it
}

void MainSceneManager::CheckWiring(WiringCheck& w) const {
  w.need(TOP_GROUP, "TOP_GROUP").need(BOTTOM_GROUP, "BOTTOM_GROUP");
  w.need(MOST_TOP_GROUP, "MOST_TOP_GROUP").need(MOST_BOTTOM_GROUP, "MOST_BOTTOM_GROUP");
  w.need(INPUT_PANEL_MANAGER, "INPUT_PANEL_MANAGER").need(WORLD_MANAGER, "WORLD_MANAGER");
  w.need(REPLAY_BOARD, "REPLAY_BOARD");
}

void MainSceneManager::SubStart() {
  CheckAspect();
  INPUT_PANEL_MANAGER->InitPanelManager(Global::Instance().GetSystemSD().mInputTypeIndex);
  WORLD_MANAGER->InitWorldManager();

  AudioManager& audio = AudioManager::Instance();
  audio.PlayBgm(SoundId::ID::BGM_TITLE, true);
  // Loaded ahead so that the first step, strike and run start do not wait for the disk.
  audio.AddSe(SoundId::ID::SE_SLASH);
  audio.AddSe(SoundId::ID::SE_STEP);
  audio.AddSe(SoundId::ID::SE_THROW_BLOCK);
  audio.AddBgm(SoundId::ID::BGM_BATTLE);

  // Comes last, once the panels and the world are initialised. An empty option leaves the game at
  // its normal start.
  if (!App::Options().replay.empty()) StartReplayFromFile(App::Options().replay);
}

void MainSceneManager::StartReplayFromFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::string why;
  // The second step runs only if the file could be read. Both get the same why, which the message
  // below prints.
  if (!ReplayBoard::ReadRunFile(path, bytes, why) ||
      !REPLAY_BOARD->OpenReplayBytes(bytes, std::filesystem::path(path).filename().string(),
                                     &why)) {
    std::fprintf(stderr, "quilbyfardon: cannot play the run %s: %s\n", path.c_str(), why.c_str());
    App::Quit(2);
    // Returning here keeps the close handler below, which quits with status 0, from being set
    // after a failed open.
    return;
  }
  REPLAY_BOARD->onClosed = [] { App::Quit(0); };
}

// While a run plays back the world stands still, as under the options.
void MainSceneManager::SubUpdate(float deltaTime) {
  if (!REPLAY_BOARD->IsOpenReplayBoard()) WORLD_MANAGER->UpdateWorldManager(deltaTime);
}

void MainSceneManager::SubUpdateBySec() { WORLD_MANAGER->UpdateWorldManagerBySec(); }

void MainSceneManager::SubBackKeyAction() {
  if (REPLAY_BOARD->IsOpenReplayBoard()) REPLAY_BOARD->BtnCloseReplayBoard();
  else WORLD_MANAGER->BackKeyAction();
}

// The record reaches the disk when the app leaves the foreground from here.
void MainSceneManager::SubOnPauseAction() { Global::Instance().SaveSystemSD(); }

void MainSceneManager::BtnRetry() {
  // The gate stands before the sound, so a press the world does not accept is silent and changes
  // nothing. The ranking and share buttons follow the same order.
  if (!WORLD_MANAGER->IsAbleResultButton()) return;
  AudioManager::Instance().PlayOneShotSe(SoundId::ID::SE_OK);
  WORLD_MANAGER->BtnResultClose();
}

void MainSceneManager::BtnRanking() {
  if (!WORLD_MANAGER->IsAbleResultButton()) return;
  AudioManager::Instance().PlayOneShotSe(SoundId::ID::SE_OK);
  WORLD_MANAGER->OpenRankingBoard();
}

void MainSceneManager::BtnShare() {
  if (!WORLD_MANAGER->IsAbleResultButton()) return;
  AudioManager::Instance().PlayOneShotSe(SoundId::ID::SE_OK);
  WORLD_MANAGER->DoTweet();
}

void MainSceneManager::BtnReview() {
  AudioManager::Instance().PlayOneShotSe(SoundId::ID::SE_OK);
  System::OpenURL(GameConst::APP_URL);
}

}  // namespace qf

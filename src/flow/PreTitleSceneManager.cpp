/*
 * Does all its boot work in one Start call and asks for the next scene last, after input, frame
 * rate and adverts have been set up.
 */
#include "flow/PreTitleSceneManager.h"

#include "core/GameConst.h"
#include "persistence/Global.h"
#include "platform/core/Input.h"
#include "platform/core/Scenes.h"
#include "platform/core/Time.h"
#include "platform/services/RewardedVideo.h"
#include "services/AdNetworkManager.h"

namespace qf {

std::string PreTitleSceneManager::NextSceneName(int totalPlayNum) {
  // Totals 0 and 1 both open the tutorial; 2 is the first to skip it.
  return totalPlayNum > 1 ? "MainScene" : "TutorialScene";
}

void PreTitleSceneManager::Start() {
  Input::SetMultiTouch(false);
  Time::SetTargetFrameRate(60);
  AdNetworkManager::Instance().LoadBanner(true);
  RewardedVideo::Initialize(GameConst::REWARD_ADS_GAME_ID, GameConst::REWARD_ADS_TEST_MODE);
  Scenes::Load(NextSceneName(Global::Instance().GetSystemSD().mTotalPlayNum));
}

}  // namespace qf

#include "flow/PreTitleSceneManager.h"

#include "persistence/Global.h"
#include "platform/Input.h"
#include "platform/Scenes.h"
#include "platform/Time.h"

namespace qf {

std::string PreTitleSceneManager::NextSceneName(int totalPlayNum) {
  return totalPlayNum > 1 ? "MainScene" : "TutorialScene";
}

void PreTitleSceneManager::Start() {
  Input::SetMultiTouch(false);
  Time::SetTargetFrameRate(60);
  // The banner advert request and the rewarded-video start-up go here with the advert services.
  Scenes::Load(NextSceneName(Global::Instance().GetSystemSD().mTotalPlayNum));
}

}  // namespace qf

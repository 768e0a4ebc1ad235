// Every scene of the game is registered here: one line per scene, added by whoever builds it.
#include "app/SceneList.h"
#include "app/GameAssets.h"
#include "debug/DemoScene.h"
#include "debug/GalleryScene.h"
#include "debug/SampleSceneManager.h"

#include "flow/TutorialSceneManager.h"
#include "platform/core/App.h"
#include "platform/core/Scenes.h"

#include "flow/MainScene.h"
#include "flow/ScriptRunner.h"

namespace qf {

void RegisterGameScenes() {
  RegisterDemoScene();
  GalleryScene::Register();
  Scenes::Register("TutorialScene", BuildTutorialScene);
  Scenes::Register("PreTitleScene", BuildPreTitleScene);
  Scenes::Register("MainScene", BuildMainScene);
  Scenes::Register("SampleScene", BuildSampleScene);
  ScriptRunner::Register();
  // A resource missing from the folder stops the program before the first scene.
  App::SetBootCheck([] { return CheckGameAssets(GameAssets()); });
}

}  // namespace qf

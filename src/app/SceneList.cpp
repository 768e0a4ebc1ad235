// Every scene of the game is registered here: one line per scene, added by whoever builds it.
#include "app/SceneList.h"
#include "tower/GalleryScene.h"

namespace qf {

void RegisterGameScenes() {
  RegisterDemoScene();
  GalleryScene::Register();
}

}  // namespace qf

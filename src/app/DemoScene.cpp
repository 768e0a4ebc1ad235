/*
 * Registers a builder under the layout's scene name; building adds one "Demo" child.
 */
#include "app/DemoScene.h"

#include "app/SceneList.h"
#include "platform/Node.h"
#include "platform/Scenes.h"

namespace qf {

void BuildDemoScene(Node& root) { root.CreateChild("Demo"); }

void RegisterDemoScene() { Scenes::Register(DemoLayout::kSceneName, BuildDemoScene); }

}  // namespace qf

/*
 * Builds a small test scene and runs its controller. BuildSampleScene creates the nodes, hands the
 * two edge groups to the controller and binds the button to BtnAction; CheckAspect places the
 * groups when the scene starts and again after a resize.
 */
#include "debug/SampleSceneManager.h"

#include "core/GameConst.h"
#include "core/MyNodeUtil.h"
#include "core/RandomManager.h"
#include "core/UiPalette.h"
#include "persistence/Global.h"
#include "platform/core/Node.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "services/AudioManager.h"
#include "ui/BoardUi.h"

namespace qf {

// Both cases write a position, so a resize from a long screen to a shorter one returns the groups
// to 0. A 1080 x 2160 screen has ratio 2.0 and counts as long; 1080 x 1920, about 1.78, does not.
void SampleSceneManager::CheckAspect() {
  const bool longPhone = IsLongPhone(Screen::LogicalWidth(), Screen::LogicalHeight());
  MyNodeUtil::SetLocalPositionY(TOP_GROUP, longPhone ? GameConst::LONG_PHONE_TOP : 0.0f);
  MyNodeUtil::SetLocalPositionY(BOTTOM_GROUP, longPhone ? GameConst::LONG_PHONE_BOTTOM : 0.0f);
}

void SampleSceneManager::BtnAction() {
  RandomManager& random = RandomManager::Instance();
  random.CheckSeed();
  const bool ok = random.GetRand() < 0.5f;
  AudioManager::Instance().PlayOneShotSe(ok ? SoundId::ID::SE_OK : SoundId::ID::SE_NG);
}

}  // namespace qf

namespace qf {

void BuildSampleScene(Node& root) {
  using namespace boardui;
  const bool eng = Global::Instance().IsEnglish();
  root.CreateChild("MainCamera")->AddComponent<Camera>()->SetBackgroundColor(UiPalette::SKY);
  Node* canvas = root.CreateChild("Canvas");
  canvas->AddComponent<Canvas>();
  Node* top = UiChild(*canvas, "TOP_GROUP", {200, 40}, {0.5f, 1}, {0.5f, 1}, {0, 0});
  Label(*top, "TXT_TITLE", eng ? "SAMPLE" : "サンプル", {200, 12}, {0, 0}, TextAlign::MiddleCenter);
  Node* bottom = UiChild(*canvas, "BOTTOM_GROUP", {200, 60}, {0.5f, 0}, {0.5f, 0}, {0, 0});
  Node* actionNode = UiChild(*bottom, "action", {84, 24}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0});
  actionNode->AddComponent<UiImage>()->SetColor(UiPalette::BUTTON);
  auto* action = actionNode->AddComponent<UiButton>();
  Label(*actionNode, "label", eng ? "ACTION" : "アクション", {84, 24}, {0, 0},
        TextAlign::MiddleCenter);
  auto* scene = root.CreateChild("SceneManager")->AddComponent<SampleSceneManager>();
  scene->TOP_GROUP = top;
  scene->BOTTOM_GROUP = bottom;
  // The lambda keeps a plain pointer to the controller, so the controller must live as long as the
  // button can be pressed.
  action->onClick = [scene] { scene->BtnAction(); };
}

}  // namespace qf

/*
 * Runs a small practice stage and builds its node tree. BuildTutorialScene creates the world, the
 * canvas and then the manager, fills in the manager's pointers and ties the buttons to it. Keys
 * and buttons meet in BtnAction, which moves the hero, picks its action, gives the monsters a turn
 * and restarts the action clock; SubUpdate then plays that clock out frame by frame. A move made
 * at END_POS or beyond also starts the curtain clock, whose end loads the main scene, while
 * BtnGameStart loads it directly.
 */
#include "flow/TutorialSceneManager.h"

#include <algorithm>
#include <string>

#include "core/GameConst.h"
#include "core/MyImageUtil.h"
#include "core/MyNodeUtil.h"
#include "core/UiPalette.h"
#include "flow/MainCamera.h"
#include "persistence/Global.h"
#include "platform/core/Input.h"
#include "platform/core/Scenes.h"
#include "platform/core/Wiring.h"
#include "platform/render/Camera.h"
#include "platform/render/Resources.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/services/ShareSheet.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"
#include "services/AudioManager.h"
#include "tower/MonsterId.h"
#include "tower/UnitHero.h"
#include "tower/UnitMonster.h"
#include "ui/BoardUi.h"

namespace qf {

// SubStart, SubUpdate and BtnAction use these pointers without a null test, so a new pointer of
// that kind belongs in this list too.
void TutorialSceneManager::CheckWiring(WiringCheck& w) const {
  w.need(IMG_CURTAIN, "IMG_CURTAIN").need(UNIT_HERO, "UNIT_HERO");
  w.needList(LIST_UNIT_MONSTER, "LIST_UNIT_MONSTER");
}

void TutorialSceneManager::SubStart() {
  UNIT_HERO->InitObj();

  // The three samples: a bat and a slime facing right, a flame facing left.
  static constexpr MonsterId::ID kKinds[3] = {MonsterId::BAT, MonsterId::SLIME, MonsterId::FLAME};
  // Both bounds matter: a shorter list is not overrun, and a longer one does not read past the
  // three kinds.
  for (size_t i = 0; i < LIST_UNIT_MONSTER.size() && i < 3; ++i) {
    UnitMonster* m = LIST_UNIT_MONSTER[i];
    m->InitMonster(kKinds[i]);
    m->SetLeftFlg(i == 2);
  }
  // Ratio 0 is also what SubUpdate passes when an action ends, so the samples start as they stand
  // after a move.
  for (UnitMonster* m : LIST_UNIT_MONSTER) m->UpdateObj(0);

  MyImageUtil::SetOpacity(IMG_CURTAIN, 0);
  AudioManager::Instance().PlayBgm(SoundId::BGM_TITLE, true);
}

// Keys come first, so a move made by key already advances by this frame's time.
void TutorialSceneManager::SubUpdate(float deltaTime) {
  HandleKeys();

  // The ratio falls from 1 to 0: with 0.45 s of the 0.9 s left it is 0.5. The clamp makes the last
  // update use exactly 0 even when a long frame overshoots, and after that the block stays idle
  // until the next move.
  if (mActionCount > 0) {
    mActionCount = std::max(0.0f, mActionCount - deltaTime);
    const float ratio = mActionCount / ACTION_TIME;
    UNIT_HERO->UpdateObj(ratio);
    for (UnitMonster* m : LIST_UNIT_MONSTER) m->UpdateObj(ratio);
  }

  if (mCurtainCount > 0) {
    mCurtainCount -= deltaTime;
    if (mCurtainCount <= 0) {
      mCurtainCount = 0;
      // BtnGameStart sets this flag too, so a fade still running when the start button is used
      // does not load the scene again.
      if (!mMainSceneRequested) {
        mMainSceneRequested = true;
        Scenes::Load("MainScene");
      }
    }
    // The seconds left serve directly as transparency, which works only because CURTAIN_TIME is 1:
    // with 0.25 s left the opacity is 0.75. Another duration needs a division by CURTAIN_TIME
    // here.
    MyImageUtil::SetOpacity(IMG_CURTAIN, 1 - mCurtainCount);
  }
}

void TutorialSceneManager::SubBackKeyAction() { BtnGameStart(); }

void TutorialSceneManager::BtnGameStart() {
  PlaySe(SoundId::SE_OK);
  mMainSceneRequested = true;
  Scenes::Load("MainScene");
}

void TutorialSceneManager::BtnTop() { BtnAction(0); }
void TutorialSceneManager::BtnLeft() { BtnAction(-1); }
void TutorialSceneManager::BtnRight() { BtnAction(1); }

// dir is -1 for back, 0 for a hop and 1 for front. The action clock is not consulted, so a press
// during an action is accepted and starts the clock afresh.
void TutorialSceneManager::BtnAction(int dir) {
  const int p = mHeroPos;
  UnitHero::ACTION action = UnitHero::HOP;
  SoundId::ID se = SoundId::SE_STEP;
  if (p >= END_POS) {
    // Past the end of the stretch every button walks on; the fade starts once.
    if (!(mCurtainCount > 0)) mCurtainCount = CURTAIN_TIME;
    // dir is ignored here. Arriving at step 4 does not start the fade; the next press does, and it
    // takes the hero to step 5, the first gold one.
    SetHeroPos(p + 1);
    action = UnitHero::STEP_FRONT;
  } else if (dir < 0) {
    // With BACK_LIMIT at -3 the test is p < -2: from -2 the hero may still step to -3, and from -3
    // it gets the warning.
    if (p < BACK_LIMIT + 1) {
      // Only a warning: the hero stays where it is.
      action = UnitHero::DEATH_BACK;
      se = SoundId::SE_DAMAGE;
    } else {
      SetHeroPos(p - 1);
      action = UnitHero::STEP_BACK;
    }
  } else if (dir > 0) {
    SetHeroPos(p + 1);
    action = UnitHero::STEP_FRONT;
  }
  UNIT_HERO->SetAction(action);
  PlaySe(se);

  // The monsters take their turn after every press, including a hop and a refused step back.
  for (UnitMonster* m : LIST_UNIT_MONSTER) m->UpdateActionTurn();
  mActionCount = ACTION_TIME;
}

// Keeps mHeroPos and the node's x together, so moves should go through here. The x is local to
// HeroFloor, and the node jumps to the new step at once.
void TutorialSceneManager::SetHeroPos(int pos) {
  mHeroPos = pos;
  MyNodeUtil::SetLocalPositionX(*UNIT_HERO->GetNode(), pos * GameConst::BLOCK_SIZE);
}

// An open share overlay silences only the keys; the clocks in SubUpdate run on. The tests are
// independent, so several commands pressed in one frame are all carried out, in this order.
void TutorialSceneManager::HandleKeys() {
  if (ShareSheet::IsOverlayOpen()) return;
  if (Input::CommandPressed(InputCommand::Left)) BtnLeft();
  if (Input::CommandPressed(InputCommand::Right)) BtnRight();
  if (Input::CommandPressed(InputCommand::Up)) BtnTop();
  if (Input::CommandPressed(InputCommand::Confirm)) BtnGameStart();
}

// ---------------------------------------------------------------------------------------------
// The scene.
//
// World (stage units = logical pixels, scaled into the camera's 0.2 world units across): one
// floor from step -4 to step 6 with the hero at 0, a ledge above it with the three samples.
// Canvas: the title and the hints at the top, the start button under them, the move buttons at
// the bottom, the curtain over everything.

namespace {

constexpr float kFloorY = -6;  // the floor's surface, stage units from the view's centre
constexpr float kLedgeY = 30;  // the samples' ledge
constexpr Color kStep{0.70f, 0.62f, 0.45f, 1};
constexpr Color kGoal{0.95f, 0.80f, 0.35f, 1};
constexpr Color kStart{0.90f, 0.55f, 0.20f, 1};

// The size is set as the node's scale over a white pixel, so any child added to a block would be
// stretched with it.
SpriteRenderer* Block(Node& parent, const char* name, float x, float y, float w, float h,
                      Color color, int order) {
  Node* n = parent.CreateChild(name);
  n->SetLocalPosition({x, y, 0});
  n->SetLocalScale({w, h, 1});
  n->SetSortOrder(order);
  auto* img = n->AddComponent<SpriteRenderer>();
  img->SetSprite(Resources::WhitePixel());
  img->SetColor(color);
  return img;
}

using boardui::Picture;
using boardui::UiChild;
using boardui::UiSprite;

UiText* Text(Node& parent, const char* name, const std::string& s, Vec2 size, Vec2 pivot,
             Vec2 anchor, Vec2 pos, int fontSize, TextAlign align) {
  auto* t = UiChild(parent, name, size, pivot, anchor, pos)->AddComponent<UiText>();
  t->SetText(s);
  t->SetFontSize(fontSize);
  t->SetAlign(align);
  return t;
}

// A text button on its picture (a plain coloured plate when the picture is missing).
UiButton* Button(Node& parent, const char* name, const std::string& label, Vec2 size, Vec2 anchor,
                 Vec2 pos, Color color, const char* picture) {
  Node* n = UiChild(parent, name, size, {0.5f, 0.5f}, anchor, pos);
  Picture(*n, picture, color);
  auto* b = n->AddComponent<UiButton>();
  Text(*n, "Label", label, size, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, 8, TextAlign::MiddleCenter);
  return b;
}

// A move button: its arrow picture at twice its size with the word under it.
UiButton* MoveButton(Node& parent, const char* name, const std::string& label, float x,
                     const char* picture, const std::string& fallback) {
  // The node's bottom edge is 26 above the group's. The label hangs from 25 down to 15, which
  // clears the key hints at 1 to 11, and its width of 64 equals the spacing of the three buttons,
  // so neighbouring labels do not overlap.
  Node* n = UiChild(parent, name, {48, 48}, {0.5f, 0}, {0.5f, 0}, {x, 26});
  auto* img = n->AddComponent<UiImage>();
  auto* b = n->AddComponent<UiButton>();
  if (const Sprite* s = UiSprite(picture)) {
    img->SetSprite(s);
  } else {
    // Without the picture the image stays a plain coloured plate, and the fallback arrow is
    // written on it.
    img->SetColor(UiPalette::BUTTON);
    Text(*n, "Arrow", fallback, {48, 48}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, 16,
         TextAlign::MiddleCenter);
  }
  Text(*n, "Label", label, {64, 10}, {0.5f, 1}, {0.5f, 0}, {0, -1}, 8, TextAlign::UpperCenter);
  return b;
}

}  // namespace

void BuildTutorialScene(Node& root) {
  const bool eng = Global::Instance().IsEnglish();

  Node* world = MainCamera::BuildCameraAndWorld(root);

  // The practice floor: steps -4 to 6, the last two marked as the way out.
  Node* floor = world->CreateChild("Floor");
  // The shift of -12 cancels the 12 given to the wall and slab, which puts them at stage x 0. Each
  // block's y is half its height above or below 0, so wall and slab meet at the floor's surface.
  floor->SetLocalPosition({-12, kFloorY, 0});
  Block(*floor, "Wall", 12, 11, 140, 22, UiPalette::WALL, 0);
  Block(*floor, "Slab", 12, -5, 140, 10, UiPalette::BLOCK, 1);
  // Step -4 is drawn but cannot be reached, as BACK_LIMIT stops the hero at -3.
  for (int s = -4; s <= 6; ++s) {
    const float x = static_cast<float>(s) * GameConst::BLOCK_SIZE;
    Block(*floor, ("Step" + std::to_string(s)).c_str(), x, -1, 11, 2,
          s > TutorialSceneManager::END_POS ? kGoal : kStep, 2);
  }

  Node* heroFloor = world->CreateChild("HeroFloor");
  // Uses the same x shift as the floor, so a hero position and the step of that number line up;
  // change both together. Subtracting FOOT_Y brings the feet, rather than the node's origin, to
  // the surface.
  heroFloor->SetLocalPosition({-12, kFloorY - BaseObj::FOOT_Y, 0});
  UnitHero* hero = UnitHero::Create(heroFloor, "UnitHero");
  hero->GetNode()->SetSortOrder(5);
  // The hero wears what the player has equipped, facing the way to go.
  const SystemSaveData& record = Global::Instance().GetSystemSD();
  hero->SetWeaponSkin(static_cast<WeaponId::ID>(record.mSkinWeaponId));
  hero->SetArmorSkin(static_cast<ArmorId::ID>(record.mSkinArmorId));
  hero->SetLeftFlg(false);

  // The ledge with the samples, centred over the stretch.
  Node* ledge = world->CreateChild("Ledge");
  ledge->SetLocalPosition({0, kLedgeY, 0});
  Block(*ledge, "Wall", 0, 11, 64, 22, UiPalette::WALL, 0);
  Block(*ledge, "Slab", 0, -3, 64, 6, UiPalette::BLOCK, 1);
  std::vector<UnitMonster*> monsters;
  for (int i = 0; i < 3; ++i) {
    UnitMonster* m = UnitMonster::Create(ledge, "UnitMonster" + std::to_string(i + 1));
    // The samples stand at x -20, 0 and 20, with their feet on the ledge's surface by the same
    // FOOT_Y correction.
    m->GetNode()->SetLocalPosition({static_cast<float>(i - 1) * 20, -BaseObj::FOOT_Y, 0});
    m->GetNode()->SetSortOrder(5);
    monsters.push_back(m);
  }

  Node* canvas = root.CreateChild("Canvas");
  canvas->AddComponent<Canvas>();

  Node* top = UiChild(*canvas, "TopGroup", {200, 120}, {0.5f, 1}, {0.5f, 1}, {0, 0});
  Text(*top, "TxtTitle", eng ? "HOW TO PLAY" : "あそびかた", {196, 16}, {0.5f, 1}, {0.5f, 1},
       {0, -8}, 16, TextAlign::MiddleCenter)
      ->SetColor(UiPalette::TEXT_GOLD);
  Text(*top, "TxtHint",
       eng ? "Step with the arrows, hop with HOP.\r\n"
             "Monsters move once every time\r\nyou move.\r\n"
             "Walk right to the gold steps!\r\n" +
                 std::string(GameConst::CLIMB_HINT_ENG)
           : "やじるしで いっぽ、\r\nジャンプで その場でジャンプ。\r\n"
             "モンスターは きみが うごくたびに\r\nうごくよ。\r\n"
             "きんいろの ゆかまで すすもう！\r\n" +
                 std::string(GameConst::CLIMB_HINT_JPN),
       {190, 60}, {0.5f, 1}, {0.5f, 1}, {0, -30}, 8, TextAlign::UpperCenter)
      ->SetLineSpacing(1.25f);

  // Centred 38 left of the canvas's right edge and 64 wide, it ends 6 short of that edge. Its top
  // is at -92, just under the hint text, whose box ends at -90.
  auto* start = Button(*canvas, "start", eng ? "START" : "スタート", {64, 16}, {1, 1}, {-38, -100},
                       kStart, "Sprites/Ui/btn_wide");

  Node* bottom = UiChild(*canvas, "BottomGroup", {200, 80}, {0.5f, 0}, {0.5f, 0}, {0, 0});
  auto* left =
      MoveButton(*bottom, "left", eng ? "BACK" : "うしろ", -64, "Sprites/Ui/btn_left", "←");
  auto* hop = MoveButton(*bottom, "hop", eng ? "HOP" : "ジャンプ", 0, "Sprites/Ui/btn_hop", "↑");
  auto* right =
      MoveButton(*bottom, "right", eng ? "FRONT" : "まえ", 64, "Sprites/Ui/btn_right", "→");
  Text(*bottom, "TxtKeys",
       eng ? "Keys: ← → Space  Enter: start" : "キー：← → スペース　エンター：スタート", {196, 10},
       {0.5f, 0}, {0.5f, 0}, {0, 1}, 8, TextAlign::MiddleCenter)
      ->SetColor({1, 1, 1, 0.5f});

  Node* curtainNode = canvas->CreateChild("IMG_CURTAIN");
  curtainNode->AddComponent<UiRect>()->SetStretch(true);
  auto* curtain = curtainNode->AddComponent<UiImage>();
  curtain->SetColor({0, 0, 0, 0});
  // The curtain spans the whole canvas even while transparent, so it must not catch presses meant
  // for the buttons beneath it.
  curtain->SetRaycastTarget(false);

  Node* managerNode = root.CreateChild("TutorialSceneManager");
  auto* manager = managerNode->AddComponent<TutorialSceneManager>();
  // SubStart dereferences these, so they must be filled in before it runs.
  manager->IMG_CURTAIN = curtain;
  manager->UNIT_HERO = hero;
  manager->LIST_UNIT_MONSTER = monsters;

  // The handlers hold a bare pointer, so the manager must live as long as the buttons; both hang
  // under root.
  start->onClick = [manager] { manager->BtnGameStart(); };
  left->onPress = [manager] { manager->BtnLeft(); };
  hop->onPress = [manager] { manager->BtnTop(); };
  right->onPress = [manager] { manager->BtnRight(); };
}

}  // namespace qf

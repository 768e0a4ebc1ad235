// Scene assembly. Canvas layout (units, 200 wide, 356 or more high, origin bottom-left):
//   input panels   full screen, lowest, so every other widget sits on top of the touch areas
//   BOTTOM_GROUP   bottom edge: the key hint of the title
//   TOP_GROUP      top edge: the header (play time, coins, best score, progress ring)
//   curtain        full screen, scaled down from the top edge
//   MOST_TOP_GROUP top edge, above the curtain: the result panel
//   MOST_BOTTOM_GROUP bottom edge, above the curtain: the result buttons
//   RANKING_BOARD, OPTION_BOARD  full screen, hidden until opened; the option button (top
//                  right, in MOST_TOP_GROUP) and the back key open the options in every state
//   REPLAY_BOARD   full screen, hidden until a run plays back (a ranking row's, or --replay);
//                  everything else of the canvas hides meanwhile
// World: the camera shows 0.2 world units across; the world node scales stage units (one unit
// = one logical pixel) by 0.001, and the stage's base floor sits a little below the centre so
// that more of the tower shows above the hero than below.
#include "flow/MainScene.h"

#include <cstdint>
#include <string>
#include <vector>

#include "core/GameCalcUtil.h"
#include "core/GameConst.h"
#include "core/UiPalette.h"
#include "flow/DesktopKeyInput.h"
#include "flow/InputPanelManager.h"
#include "flow/MainCamera.h"
#include "flow/MainSceneManager.h"
#include "flow/PreTitleSceneManager.h"
#include "flow/ReplayBoard.h"
#include "flow/StageManager.h"
#include "flow/WorldManager.h"
#include "persistence/Global.h"
#include "platform/core/Node.h"
#include "platform/render/Camera.h"
#include "platform/render/Resources.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"
#include "ranking/RankingBoard.h"
#include "shop/AdCoinButton.h"
#include "shop/AdGuardBlock.h"
#include "shop/RewardResultBar.h"
#include "shop/ShopBoard.h"
#include "tower/FloorManager.h"
#include "tower/UnitHero.h"
#include "ui/BoardUi.h"
#include "ui/InfoBoard.h"
#include "ui/OptionBoard.h"
#include "ui/ResultBoard.h"
#include "ui/ScoreProgressRing.h"

namespace qf {

namespace {

constexpr float kStageBaseY = -50.0f;  // base floor below the view's centre, stage units
constexpr float kHeaderHeight = 40.0f;
const Color kButtonShare{0.25f, 0.70f, 0.45f, 1};
const Color kButtonRanking{0.80f, 0.60f, 0.20f, 1};

using boardui::UiChild;

Node* FullScreen(Node* parent, const std::string& name) {
  Node* n = parent->CreateChild(name);
  n->AddComponent<UiRect>()->SetStretch(true);
  return n;
}

UiText* Label(Node* parent, const std::string& name, const std::string& text, Vec2 size, Vec2 pos,
              TextAlign align = TextAlign::MiddleCenter) {
  Node* n = UiChild(*parent, name, size, {0.5f, 0.5f}, {0.5f, 0.5f}, pos);
  auto* t = n->AddComponent<UiText>();
  t->SetText(text);
  t->SetAlign(align);
  return t;
}

UiButton* Button(Node* parent, const std::string& name, const std::string& text, Vec2 pos,
                 Vec2 size, Color color) {
  Node* n = UiChild(*parent, name, size, {0.5f, 0.5f}, {0.5f, 0.5f}, pos);
  n->AddComponent<UiImage>()->SetColor(color);
  auto* b = n->AddComponent<UiButton>();
  Label(n, "label", text, size, {0, 0});
  return b;
}

}  // namespace

void BuildPreTitleScene(Node& root) {
  Node* cam = root.CreateChild("MainCamera");
  cam->AddComponent<Camera>()->SetBackgroundColor({0, 0, 0, 1});
  root.CreateChild("PreTitleSceneManager")->AddComponent<PreTitleSceneManager>();
}

void BuildMainScene(Node& root) {
  const bool eng = Global::Instance().IsEnglish();

  // --- world: camera, stage, tower, hero ---
  Node* world = MainCamera::BuildCameraAndWorld(root);
  Node* stageBase = world->CreateChild("StageBase");
  stageBase->SetLocalPosition({0, kStageBaseY, 0});
  Node* stage = stageBase->CreateChild("Stage");
  auto* stageManager = stage->AddComponent<StageManager>();
  FloorManager* floorManager = FloorManager::Create(stage);
  UnitHero* hero = UnitHero::Create(stage, "UnitHero");
  // The runs left before the next full-screen advert, in the sky beside the hero's first step,
  // left of the floor number "1F" that stands by the wall there.
  AdGuardBlock* adGuardBlock =
      BuildAdGuardBlock(*stage, {GameCalcUtil::CalcStepPosX(1, 0) - 41, 2, 0});

  // --- canvas ---
  Node* canvas = root.CreateChild("Canvas");
  canvas->AddComponent<Canvas>();

  Node* panels = FullScreen(canvas, "InputPanels");
  InputPanelManager* inputPanels = BuildInputPanelManager(*panels);

  Node* bottom = UiChild(*canvas, "BOTTOM_GROUP", {200, 60}, {0.5f, 0}, {0.5f, 0});
  Node* titleKeys = UiChild(*bottom, "TitleKeys", {200, 60}, {0.5f, 0.5f}, {0.5f, 0.5f});
  // Dark strips keep the hints readable over the magma. The key hint stands right of the shop
  // button (bottom left, 24 wide at x 18), the longest hint fits those 166 units; the climb
  // hint has the whole width below it.
  auto strip = [](Node* parent, const char* name, Vec2 size, Vec2 pos) {
    auto* back =
        UiChild(*parent, name, size, {0.5f, 0.5f}, {0.5f, 0.5f}, pos)->AddComponent<UiImage>();
    back->SetColor({0, 0, 0, 0.6f});
    back->SetRaycastTarget(false);
  };
  strip(titleKeys, "Back", {200, 12}, {0, 14});
  UiText* keys = Label(titleKeys, "TXT_KEYS", "", {166, 12}, {15, 14});
  Node* climb = UiChild(*titleKeys, "CLIMB_HINT", {200, 12}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1});
  strip(climb, "Back", {200, 12}, {0, 0});
  Label(climb, "Text", eng ? GameConst::CLIMB_HINT_ENG : GameConst::CLIMB_HINT_JPN, {196, 12},
        {0, 0})
      ->SetColor(UiPalette::TEXT_GOLD);
  climb->SetActive(false);

  Node* top = UiChild(*canvas, "TOP_GROUP", {200, kHeaderHeight}, {0.5f, 1}, {0.5f, 1});
  Node* header = FullScreen(top, "Header");
  InfoBoard* infoBoard = BuildInfoBoard(*header);
  ScoreProgressRing* ring = BuildScoreProgressRing(*top);
  ring->GetNode()->GetComponent<UiRect>()->SetAnchor({0.5f, 0.5f});
  ring->GetNode()->SetLocalPosition({0, -2, 0});

  // The game's name over the tower while the title shows.
  Node* titleLogo = UiChild(*top, "TitleLogo", {95, 38}, {0.5f, 1}, {0.5f, 0}, {0, -8});
  if (auto sprites = Resources::LoadAllSprites("Sprites/Ui/title_logo"); !sprites.empty()) {
    auto* logo = titleLogo->AddComponent<UiImage>();
    logo->SetSprite(sprites[0]);
    logo->SetRaycastTarget(false);
  }

  Node* curtainNode = FullScreen(canvas, "IMG_CURTAIN");
  curtainNode->GetComponent<UiRect>()->SetPivot({0.5f, 1});  // closes from the top edge down
  auto* curtain = curtainNode->AddComponent<UiImage>();
  curtain->SetColor({0, 0, 0, 1});
  curtain->SetRaycastTarget(false);  // the touch areas stay live under it

  Node* mostTop = UiChild(*canvas, "MOST_TOP_GROUP", {200, 240}, {0.5f, 1}, {0.5f, 1});
  ResultBoard* resultBoard = BuildResultBoard(*mostTop);
  // The option button, above the curtain so it answers in every state.
  Node* optionNode = UiChild(*mostTop, "option", {24, 24}, {0.5f, 0.5f}, {1, 1}, {-14, -27});
  boardui::Picture(*optionNode, "Sprites/Ui/btn_option", UiPalette::BUTTON);
  auto* optionButton = optionNode->AddComponent<UiButton>();

  Node* mostBottom = UiChild(*canvas, "MOST_BOTTOM_GROUP", {200, 60}, {0.5f, 0}, {0.5f, 0});
  Node* resultButtons =
      UiChild(*mostBottom, "RESULT_BUTTONS", {200, 40}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 6});
  UiButton* retry = Button(resultButtons, "retry", eng ? "RETRY" : "リトライ", {-64, 0}, {60, 24},
                           UiPalette::BUTTON);
  UiButton* ranking = Button(resultButtons, "ranking", eng ? "RANKING" : "ランキング", {0, 0},
                             {60, 24}, kButtonRanking);
  UiButton* share =
      Button(resultButtons, "share", eng ? "SHARE" : "シェア", {64, 0}, {60, 24}, kButtonShare);
  // Above them: the rewarded coin offer and, once taken, the bar with the new balance.
  AdCoinButton* adCoin = BuildAdCoinButton(*resultButtons, {0, 34});
  RewardResultBar* rewardBar = BuildRewardResultBar(*resultButtons, {0, 60});
  adCoin->INFO_BOARD = infoBoard;
  adCoin->REWARD_RESULT_BAR = rewardBar;

  // --- controllers ---
  Node* managers = root.CreateChild("SceneManager");
  auto* worldManager = managers->AddComponent<WorldManager>();
  worldManager->INPUT_PANEL_MANAGER = inputPanels;
  worldManager->SCORE_PROGRESS_RING = ring;
  worldManager->INFO_BOARD = infoBoard;
  worldManager->RESULT_BOARD = resultBoard;
  worldManager->RESULT_BUTTONS = resultButtons;
  worldManager->IMG_CURTAIN = curtain;
  worldManager->STAGE_MANAGER = stageManager;
  worldManager->FLOOR_MANAGER = floorManager;
  worldManager->UNIT_HERO = hero;
  worldManager->AD_GUARD_BLOCK = adGuardBlock;
  worldManager->BTN_AD_COIN = adCoin;
  worldManager->REWARD_RESULT_BAR = rewardBar;
  inputPanels->WORLD_MANAGER = worldManager;

  // The shop, over everything of the title; its button at the bottom left with the hint.
  ShopBoard* shopBoard = BuildShopBoard(*canvas, worldManager, infoBoard);
  const ShopButtonParts shopButton = BuildShopButton(*bottom, shopBoard, {18, 52});
  worldManager->SHOP_BUTTON = shopButton.button;
  worldManager->SHOP_INTRODUCTION = shopButton.hint;
  shopBoard->BTN_OPTION = optionButton->GetNode();

  // The ranking and option boards cover the whole screen above everything else, the options
  // on top (they open from the shop and the ranking too).
  RankingBoard* rankingBoard =
      BuildRankingBoard(*FullScreen(canvas, "RANKING_BOARD"), optionButton);
  OptionBoard* optionBoard = BuildOptionBoard(*FullScreen(canvas, "OPTION_BOARD"), optionButton);
  optionBoard->onInputTypeChosen = [inputPanels](int typeIndex) {
    inputPanels->InitPanelManager(typeIndex);
  };
  optionButton->onClick = [optionBoard] { optionBoard->BtnOpenOptionBoard(); };
  worldManager->OPTION_BOARD = optionBoard;
  worldManager->RANKING_BOARD = rankingBoard;

  // A ranking row's run plays back on a tower of its own, over everything.
  ReplayBoard* replayBoard =
      BuildReplayBoard(*FullScreen(canvas, "REPLAY_BOARD"), world, stageBase, canvas);
  rankingBoard->onRunDownloaded = [replayBoard](const std::vector<uint8_t>& run,
                                                const RankingRecordData& row) {
    return replayBoard->OpenReplayBytes(run, row.mName);
  };

  // Keys act before the world's frame step, as touches do.
  auto* keysInput = managers->AddComponent<DesktopKeyInput>();
  keysInput->WORLD_MANAGER = worldManager;
  keysInput->SHOP_BOARD = shopBoard;
  keysInput->INPUT_PANEL_MANAGER = inputPanels;
  keysInput->TXT_KEYS = keys;
  keysInput->TITLE_GROUP = titleKeys;
  keysInput->TITLE_LOGO = titleLogo;
  keysInput->CLIMB_HINT = climb;
  keysInput->REPLAY_BOARD = replayBoard;

  auto* scene = managers->AddComponent<MainSceneManager>();
  scene->TOP_GROUP = top;
  scene->BOTTOM_GROUP = bottom;
  scene->MOST_TOP_GROUP = mostTop;
  scene->MOST_BOTTOM_GROUP = mostBottom;
  scene->INPUT_PANEL_MANAGER = inputPanels;
  scene->WORLD_MANAGER = worldManager;
  scene->REPLAY_BOARD = replayBoard;
  retry->onClick = [scene] { scene->BtnRetry(); };
  ranking->onClick = [scene] { scene->BtnRanking(); };
  share->onClick = [scene] { scene->BtnShare(); };

  keysInput->retry = [scene] { scene->BtnRetry(); };
  keysInput->OPTION_BOARD = optionBoard;
  keysInput->RANKING_BOARD = rankingBoard;

  // Everything of the result is hidden until a run ends; the curtain covers the first title.
  resultBoard->GetNode()->SetActive(false);
  resultButtons->SetActive(false);
}

}  // namespace qf

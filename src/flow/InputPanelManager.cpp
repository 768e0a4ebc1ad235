#include "flow/InputPanelManager.h"

#include "flow/WorldManager.h"
#include "persistence/Global.h"
#include "platform/core/Log.h"
#include "platform/core/Wiring.h"
#include "platform/render/Resources.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"

namespace qf {

namespace {

using Command = InputPanelManager::Command;

// Areas 1, 2, 3 of the eighteen layouts: three families of six (screen sides; back then front;
// front then back). The first four of a family differ only in the panel; the last two move the
// hop to area 2 or 3.
constexpr std::array<std::array<Command, 3>, InputPanelManager::LAYOUT_NUM> kLayouts = {{
    {Command::HOP, Command::LEFT, Command::RIGHT},
    {Command::HOP, Command::LEFT, Command::RIGHT},
    {Command::HOP, Command::LEFT, Command::RIGHT},
    {Command::HOP, Command::LEFT, Command::RIGHT},
    {Command::LEFT, Command::HOP, Command::RIGHT},
    {Command::LEFT, Command::RIGHT, Command::HOP},
    {Command::HOP, Command::BACK, Command::FRONT},
    {Command::HOP, Command::BACK, Command::FRONT},
    {Command::HOP, Command::BACK, Command::FRONT},
    {Command::HOP, Command::BACK, Command::FRONT},
    {Command::BACK, Command::HOP, Command::FRONT},
    {Command::BACK, Command::FRONT, Command::HOP},
    {Command::HOP, Command::FRONT, Command::BACK},
    {Command::HOP, Command::FRONT, Command::BACK},
    {Command::HOP, Command::FRONT, Command::BACK},
    {Command::HOP, Command::FRONT, Command::BACK},
    {Command::FRONT, Command::HOP, Command::BACK},
    {Command::FRONT, Command::BACK, Command::HOP},
}};

// The record keeps its layout index within the same table.
static_assert(SystemSaveData::INPUT_TYPE_NUM == InputPanelManager::LAYOUT_NUM);

bool InTable(int typeIndex) { return typeIndex >= 0 && typeIndex < InputPanelManager::LAYOUT_NUM; }

InputPanelManager::TouchProcess ProcessOf(Command c) {
  switch (c) {
    case Command::HOP: return [](WorldManager& w) { w.BtnHeroHop(); };
    case Command::LEFT: return [](WorldManager& w) { w.BtnHeroMove(true); };
    case Command::RIGHT: return [](WorldManager& w) { w.BtnHeroMove(false); };
    case Command::FRONT: return [](WorldManager& w) { w.BtnHeroMoveEx(true); };
    case Command::BACK: return [](WorldManager& w) { w.BtnHeroMoveEx(false); };
  }
  return [](WorldManager&) {};
}

// Where the three areas lie in each arrangement, as fractions of the touch region
// (x0, y0, x1, y1; y grows upward). They match the layout pictures of the option board.
struct Frac {
  float x0, y0, x1, y1;
};
constexpr Frac kArrangements[4][3] = {
    // A: hop over the top half, left and right halves below it
    {{0, 0.5f, 1, 1}, {0, 0, 0.5f, 0.5f}, {0.5f, 0, 1, 0.5f}},
    // B: hop over the bottom half, left and right halves above it
    {{0, 0, 1, 0.5f}, {0, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 1, 1}},
    // C: the middle column between the left and right columns
    {{1 / 3.0f, 0, 2 / 3.0f, 1}, {0, 0, 1 / 3.0f, 1}, {2 / 3.0f, 0, 1, 1}},
    // D: three rows, areas 1, 2, 3 from the top down
    {{0, 2 / 3.0f, 1, 1}, {0, 1 / 3.0f, 1, 2 / 3.0f}, {0, 0, 1, 1 / 3.0f}},
};

// The size of the region a UI node lies in (a stretched rectangle reports its parent's).
Vec2 EffectiveSize(const Node* n) {
  for (; n; n = n->Parent())
    if (const auto* r = n->GetComponent<UiRect>()) return r->Size();
  return {0, 0};
}

// Keeps a touch area on its fraction of the region when the screen changes shape.
class TouchAreaLayout : public Component {
 public:
  explicit TouchAreaLayout(Frac f) : frac_(f) {}
  void Start() override { Apply(); }
  void Update(float) override { Apply(); }
  void Apply() {
    Node* n = GetNode();
    auto* rect = n->GetComponent<UiRect>();
    if (!rect) return;
    const Vec2 region = EffectiveSize(n->Parent());
    if (region.x == last_.x && region.y == last_.y) return;
    last_ = region;
    rect->SetSize({(frac_.x1 - frac_.x0) * region.x, (frac_.y1 - frac_.y0) * region.y});
    n->SetLocalPosition({frac_.x0 * region.x, frac_.y0 * region.y, 0});
  }

 private:
  Frac frac_;
  Vec2 last_{-1, -1};
};

// The words on the areas; kept with the panel so the layout can rewrite them.
class AreaLabels : public Component {
 public:
  std::array<UiText*, 3> labels{};
  std::array<UiImage*, 3> icons{};
};

}  // namespace

InputPanelManager::InputPanelManager() {
  // Until a layout is applied a touch only leaves a trace in the log.
  TouchProcess1 = [](WorldManager&) { Log::Debug("tovek touch process1"); };
  TouchProcess2 = [](WorldManager&) { Log::Debug("tovek touch process2"); };
  TouchProcess3 = [](WorldManager&) { Log::Debug("tovek touch process3"); };
}

int InputPanelManager::PanelIndexOf(int typeIndex) {
  switch (typeIndex) {
    case 0:
    case 6:
    case 12: return 0;
    case 1:
    case 7:
    case 13: return 1;
    case 2:
    case 8:
    case 14: return 2;
    default: return 3;
  }
}

std::array<Command, 3> InputPanelManager::LayoutCommands(int typeIndex) {
  return kLayouts[static_cast<size_t>(InTable(typeIndex) ? typeIndex : 0)];
}

const char* InputPanelManager::CommandName(Command c) {
  switch (c) {
    case Command::HOP: return "hop";
    case Command::LEFT: return "left";
    case Command::RIGHT: return "right";
    case Command::FRONT: return "front";
    case Command::BACK: return "back";
  }
  return "hop";
}

std::string InputPanelManager::CommandLabel(Command c, bool eng) {
  switch (c) {
    case Command::HOP: return eng ? "HOP" : "ジャンプ";
    case Command::LEFT: return eng ? "LEFT" : "ひだり";
    case Command::RIGHT: return eng ? "RIGHT" : "みぎ";
    case Command::FRONT: return eng ? "FRONT" : "まえ";
    case Command::BACK: return eng ? "BACK" : "うしろ";
  }
  return {};
}

void InputPanelManager::InitPanelManager(int typeIndex) {
  mTypeIndex = typeIndex;
  InputPanel* panels[4] = {PANEL_A, PANEL_B, PANEL_C, PANEL_D};
  for (InputPanel* p : panels) p->GetNode()->SetActive(false);
  InputPanel* shown = panels[PanelIndexOf(typeIndex)];
  shown->GetNode()->SetActive(true);
  // Lay the areas out now: a touch can arrive before the panel's first frame.
  for (auto& area : shown->GetNode()->Children())
    if (auto* layout = area->GetComponent<TouchAreaLayout>()) layout->Apply();

  const auto cmds = LayoutCommands(typeIndex);
  TouchProcess1 = ProcessOf(cmds[0]);
  TouchProcess2 = ProcessOf(cmds[1]);
  TouchProcess3 = ProcessOf(cmds[2]);

  if (shown) {
    if (auto* labels = shown->GetComponent<AreaLabels>()) {
      const bool eng = Global::Instance().IsEnglish();
      // The move signs come in the order of the commands: hop, left, right, front, back.
      const auto signs = Resources::LoadAllSprites("Sprites/Ui/move_icons");
      for (size_t i = 0; i < 3; ++i) {
        if (UiText* t = labels->labels[i]) t->SetText(CommandLabel(cmds[i], eng));
        if (UiImage* icon = labels->icons[i]) {
          const auto sign = static_cast<size_t>(cmds[i]);
          icon->SetSprite(sign < signs.size() ? signs[sign] : nullptr);
          icon->GetNode()->SetActive(sign < signs.size());
        }
      }
    }
  }
}

void InputPanelManager::DoTouchProcess1() {
  if (TouchProcess1) TouchProcess1(*WORLD_MANAGER);
}
void InputPanelManager::DoTouchProcess2() {
  if (TouchProcess2) TouchProcess2(*WORLD_MANAGER);
}
void InputPanelManager::DoTouchProcess3() {
  if (TouchProcess3) TouchProcess3(*WORLD_MANAGER);
}

void InputPanelManager::CheckWiring(WiringCheck& w) const {
  w.need(WORLD_MANAGER, "WORLD_MANAGER").need(PANEL_A, "PANEL_A").need(PANEL_B, "PANEL_B");
  w.need(PANEL_C, "PANEL_C").need(PANEL_D, "PANEL_D");
}

void InputPanelManager::DoDemoFlash() {
  for (InputPanel* p : {PANEL_A, PANEL_B, PANEL_C, PANEL_D})
    if (p->GetNode()->ActiveInHierarchy()) p->DoDemoFlash();
}

InputPanel* InputPanelManager::GetActivePanel() const {
  for (InputPanel* p : {PANEL_A, PANEL_B, PANEL_C, PANEL_D})
    if (p->GetNode()->ActiveSelf()) return p;

  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The scene part: four panels of three areas, each area a button with its flash overlay.

namespace {

InputPanel* BuildPanel(Node& parent, const char* name, int arrangement, InputPanelManager* mgr) {
  Node* pn = parent.CreateChild(name);
  pn->AddComponent<UiRect>()->SetStretch(true);
  auto* panel = pn->AddComponent<InputPanel>();
  panel->INPUT_PANEL_MANAGER = mgr;
  auto* labels = pn->AddComponent<AreaLabels>();

  UiImage** screens[3] = {&panel->IMG_SCREEN_1, &panel->IMG_SCREEN_2, &panel->IMG_SCREEN_3};
  for (int i = 0; i < 3; ++i) {
    const Frac f = kArrangements[arrangement][i];
    Node* area = pn->CreateChild("Area" + std::to_string(i + 1));
    area->AddComponent<UiRect>(Vec2{10, 10}, Vec2{0, 0}, Vec2{0, 0});
    area->AddComponent<TouchAreaLayout>(f);
    // A faint tint tells the areas apart; the hit test does not care about the alpha. The two
    // tints stay within RESTING_TINT_STEP of each other, so no hard seam crosses the tower
    // where one area meets the next (the flash alone lights an area up).
    auto* hit = area->AddComponent<UiImage>();
    hit->SetColor(
        {1, 1, 1,
         i == 0 ? InputPanelManager::RESTING_TINT_HOP : InputPanelManager::RESTING_TINT_STEP});
    auto* btn = area->AddComponent<UiButton>();
    btn->SetPressedColor({1, 1, 1, 1});
    if (i == 0) btn->onPress = [panel] { panel->TouchPanel1(); };
    if (i == 1) btn->onPress = [panel] { panel->TouchPanel2(); };
    if (i == 2) btn->onPress = [panel] { panel->TouchPanel3(); };

    Node* scr = area->CreateChild("Screen");
    scr->AddComponent<UiRect>()->SetStretch(true);
    auto* img = scr->AddComponent<UiImage>();
    img->SetColor({1, 1, 1, 0});
    img->SetRaycastTarget(false);
    *screens[i] = img;

    Node* ln = area->CreateChild("Label");
    ln->AddComponent<UiRect>(Vec2{60, 18}, Vec2{0.5f, 0}, Vec2{0.5f, 0});
    ln->SetLocalPosition({0, 4, 0});
    auto* label = ln->AddComponent<UiText>();
    label->SetColor({1, 1, 1, 0.45f});
    label->SetAlign(TextAlign::LowerCenter);
    labels->labels[static_cast<size_t>(i)] = label;

    Node* in = area->CreateChild("Icon");
    in->AddComponent<UiRect>(Vec2{24, 24}, Vec2{0.5f, 0}, Vec2{0.5f, 0});
    in->SetLocalPosition({0, 14, 0});
    auto* icon = in->AddComponent<UiImage>();
    icon->SetColor({1, 1, 1, 0.4f});
    icon->SetRaycastTarget(false);
    in->SetActive(false);
    labels->icons[static_cast<size_t>(i)] = icon;
  }
  return panel;
}

}  // namespace

InputPanelManager* BuildInputPanelManager(Node& parent) {
  Node* root = parent.CreateChild("InputPanelManager");
  root->AddComponent<UiRect>()->SetStretch(true);
  auto* mgr = root->AddComponent<InputPanelManager>();
  mgr->PANEL_A = BuildPanel(*root, "PanelA", 0, mgr);
  mgr->PANEL_B = BuildPanel(*root, "PanelB", 1, mgr);
  mgr->PANEL_C = BuildPanel(*root, "PanelC", 2, mgr);
  mgr->PANEL_D = BuildPanel(*root, "PanelD", 3, mgr);
  mgr->PANEL_B->GetNode()->SetActive(false);
  mgr->PANEL_C->GetNode()->SetActive(false);
  mgr->PANEL_D->GetNode()->SetActive(false);
  return mgr;
}

}  // namespace qf

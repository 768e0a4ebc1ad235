// The widget demo: shows every widget of the engine layer and a few world sprites under the
// camera. Its controller keeps the labels in step with the widgets.
#include "debug/DemoScene.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/core/App.h"
#include "platform/core/Input.h"
#include "platform/core/Node.h"
#include "platform/core/Scenes.h"
#include "platform/render/Camera.h"
#include "platform/render/Resources.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiInputField.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiText.h"

namespace qf {

namespace {

constexpr const char* kSheet = "Demo/blocks";

// Label and Box both start here, with a child that has a UiRect of the given size. Children that
// should sit centred on their parent pass the anchor {0.5, 0.5} instead of the default.
Node* UiNode(Node* parent, const char* name, Vec2 pos, Vec2 size, Vec2 anchor = {0, 0}) {
  Node* n = parent->CreateChild(name);
  n->AddComponent<UiRect>(size, Vec2{0.5f, 0.5f}, anchor);
  n->SetLocalPosition({pos.x, pos.y, 0});
  return n;
}

UiText* Label(Node* parent, const char* name, Vec2 pos, Vec2 size, std::string text,
              Color color = {}, TextAlign align = TextAlign::MiddleCenter, Vec2 anchor = {0, 0}) {
  Node* n = UiNode(parent, name, pos, size, anchor);
  auto* t = n->AddComponent<UiText>();
  t->SetText(std::move(text));
  t->SetColor(color);
  t->SetAlign(align);
  return t;
}

UiImage* Box(Node* parent, const char* name, Vec2 pos, Vec2 size, Color color,
             Vec2 anchor = {0, 0}) {
  Node* n = UiNode(parent, name, pos, size, anchor);
  auto* img = n->AddComponent<UiImage>();
  img->SetColor(color);
  return img;
}

// Keeps the labels in step with the widgets and animates the ring and the world sprites.
class DemoController : public Component {
 public:
  // The scene builder sets these pointers; the widgets belong to the scene tree, not to the
  // controller, and Update skips a missing ring or scroll view.
  UiText* pressLabel = nullptr;
  UiText* valueLabel = nullptr;
  UiText* rowLabel = nullptr;
  UiText* nameLabel = nullptr;
  UiImage* ring = nullptr;
  UiImage* bar = nullptr;
  UiScrollView* scroll = nullptr;
  UiText* scrollLabel = nullptr;
  // Nodes to turn: the five demo sprites first, then the extra ones, so the index decides the
  // speed.
  std::vector<Node*> spinners;
  int presses = 0;
  float t = 0;

  void Update(float dt) override {
    t += dt;
    // The ring fills once every 3 units of t and starts over: at 4.5 the remainder of 1.5 gives
    // half a ring.
    if (ring) ring->SetFillAmount(std::fmod(t / 3.0f, 1.0f));
    // Three speeds repeat over the list: 90, 180 and 270 degrees per unit of t. The angle is
    // absolute, so it replaces whatever rotation the node was built with.
    for (size_t i = 0; i < spinners.size(); ++i)
      spinners[i]->SetLocalEuler({0, 0, t * 90.0f * float(i % 3 + 1)});
    if (scroll && scrollLabel) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "scroll %.2f", double(scroll->NormalizedPosition()));
      scrollLabel->SetText(buf);
    }
    if (Input::CommandPressed(InputCommand::Back)) {
      // Escape leaves the demo, as the back key leaves an app.
      App::Quit(0);
    }
  }
};

}  // namespace

// Paints a strip of four 12 x 12 cells in memory and registers it under kSheet, so the demo needs
// no picture file. A sheet already loaded under that key is kept, so a repeated call does nothing.
void MakeDemoSheet() {
  if (Resources::IsLoaded(kSheet)) return;
  Image img;
  img.width = 48;
  img.height = 12;
  img.pixels.assign(size_t(48 * 12), 0);
  const uint32_t fill[4] = {0xff3030e0u, 0xff30c030u, 0xffe06030u, 0xff30e0e0u};
  const uint32_t edge[4] = {0xff101070u, 0xff106010u, 0xff703010u, 0xff107070u};
  for (int c = 0; c < 4; ++c)
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) {
        bool border = x == 0 || y == 0 || x == 11 || y == 11;
        bool corner = (x == 0 || x == 11) && (y == 0 || y == 11);
        // Corner is tested before border because a corner pixel is both; it stays 0 and rounds the
        // cell. The strip is 48 wide, so cell 2, x 3, y 1 lands at 48 + 24 + 3 = 75.
        img.pixels[size_t(y * 48 + c * 12 + x)] = corner ? 0u : border ? edge[c] : fill[c];
      }
  Resources::AddSheet(kSheet, std::move(img), 12, 12, 4, 4);
}

// Builds the whole tree under root: camera, world sprites, then the canvas with its widgets. The
// controller is created before the widgets because their callbacks capture its raw pointer, so it
// has to live as long as they can fire.
void BuildDemoScene(Node& root, const DemoOptions& options) {
  MakeDemoSheet();
  auto sprites = Resources::LoadAllSprites(kSheet);

  // --- world: camera with one world unit per logical pixel, sprites in the top band ---
  Node* camNode = root.CreateChild("Main Camera");
  auto* cam = camNode->AddComponent<Camera>();
  cam->SetBackgroundColor(DemoLayout::kBackground);
  // A half height of 178 shows 356 units, so the World node at y 130 sits 48 below the top edge of
  // a view centred on 0.
  cam->SetOrthographicHalfHeight(178);
  Node* world = root.CreateChild("World");
  world->SetLocalPosition({0, 130, 0});
  auto* controller = root.CreateChild("Demo")->AddComponent<DemoController>();
  for (int i = 0; i < 5; ++i) {
    Node* s = world->CreateChild("Sprite" + std::to_string(i));
    s->SetLocalPosition({-64.0f + 32.0f * float(i), 0, 0});
    auto* sr = s->AddComponent<SpriteRenderer>();
    sr->SetSprite(sprites[size_t(i % 4)]);
    if (i == 4) sr->SetColor({1, 1, 1, 0.5f});  // half transparent
    s->SetLocalScale({i == 2 ? 2.0f : 1.0f, i == 2 ? 2.0f : 1.0f, 1});
    controller->spinners.push_back(s);
  }
  for (int i = 0; i < options.extraSprites; ++i) {
    Node* s = world->CreateChild("Extra" + std::to_string(i));
    // Multiplying by a step and taking the remainder scatters the sprites the same way on every
    // run: x falls in -100 to 99, y in -230 to 69. For i = 10 that is x 70, y 0.
    s->SetLocalPosition({float(i * 37 % 200) - 100.0f, float(i * 53 % 300) - 230.0f, 0});
    s->SetLocalEuler({0, 0, float(i * 7 % 360)});
    auto* sr = s->AddComponent<SpriteRenderer>();
    sr->SetSprite(sprites[size_t(i % 4)]);
    sr->SetSortOrder(i % 3);
    controller->spinners.push_back(s);
  }

  // --- canvas ---
  Node* canvasNode = root.CreateChild("Canvas");
  canvasNode->AddComponent<Canvas>();
  Label(canvasNode, "TitleEn", {100, 346}, {200, 8}, "Widget demo", {1, 1, 1, 1});
  Label(canvasNode, "TitleJa", {100, 336}, {200, 8}, "ウィジェットのデモ　日本語",
        {1, 0.9f, 0.5f, 1});

  // images: plain sprite, horizontal bar, radial ring
  auto* plain = Box(canvasNode, "ImagePlain", {30, 272}, {24, 24}, {});
  plain->SetSprite(sprites[3]);
  Box(canvasNode, "BarBack", {100, 272}, {80, 8}, {0.2f, 0.2f, 0.2f, 1});
  // Covers the same rectangle as BarBack, so the dark plate shows wherever the bar is not filled.
  auto* bar = Box(canvasNode, "Bar", {100, 272}, {80, 8}, {0.3f, 0.9f, 0.3f, 1});
  bar->SetFillMethod(FillMethod::Horizontal);
  bar->SetFillAmount(0.5f);
  bar->SetRaycastTarget(false);
  auto* ring = Box(canvasNode, "Ring", {170, 272}, {24, 24}, {1, 0.8f, 0.2f, 1});
  ring->SetFillMethod(FillMethod::Radial360);
  ring->SetFillOrigin(FillOrigin::Top);
  ring->SetFillAmount(0.25f);
  controller->ring = ring;
  controller->bar = bar;

  // button and its counter
  auto* btnImg = Box(canvasNode, "Button", DemoLayout::kButton, DemoLayout::kButtonSize,
                     {0.3f, 0.5f, 0.9f, 1});
  auto* btn = btnImg->GetNode()->AddComponent<UiButton>();
  Label(btnImg->GetNode(), "Label", {0, 0}, DemoLayout::kButtonSize, "Press", {1, 1, 1, 1},
        TextAlign::MiddleCenter, {0.5f, 0.5f});
  controller->pressLabel = Label(canvasNode, "PressCount", {150, 246}, {90, 8}, "Presses: 0");
  // Captures the pointer by value, since the local variable is gone when a click arrives.
  btn->onClick = [controller] {
    ++controller->presses;
    controller->pressLabel->SetText("Presses: " + std::to_string(controller->presses));
  };

  // slider with its value
  Node* sliderNode = Box(canvasNode, "Slider", DemoLayout::kSlider, DemoLayout::kSliderSize,
                         {0.25f, 0.25f, 0.3f, 1})
                         ->GetNode();
  auto* slider = sliderNode->AddComponent<UiSlider>();
  auto* sliderFill =
      Box(sliderNode, "Fill", {0, 0}, DemoLayout::kSliderSize, {0.9f, 0.5f, 0.2f, 1}, {0.5f, 0.5f});
  // The fill covers the whole slider, so it gives up pointer hits and leaves them to the plate
  // that carries the UiSlider.
  sliderFill->SetRaycastTarget(false);
  Node* handle = Box(sliderNode, "Handle", {0, 0}, {4, 12}, {1, 1, 1, 1}, {0, 0.5f})->GetNode();
  slider->SetFill(sliderFill);
  slider->SetHandle(handle);
  controller->valueLabel = Label(canvasNode, "SliderValue", {100, 212}, {200, 8}, "Value 50%");
  slider->SetValueWithoutNotify(0.5f);
  slider->onValueChanged = [controller](float v) {
    // Rounded, not cut: 0.567 shows as 57%.
    controller->valueLabel->SetText("Value " + std::to_string(int(std::lround(v * 100))) + "%");
  };

  // scroll view with rows made from a template
  Node* view = Box(canvasNode, "Scroll", DemoLayout::kScroll, DemoLayout::kScrollSize,
                   {0.15f, 0.15f, 0.18f, 1})
                   ->GetNode();
  auto* scroll = view->AddComponent<UiScrollView>();
  Node* content = scroll->Content();
  content->GetComponent<UiRect>()->SetSize(
      {DemoLayout::kScrollSize.x, DemoLayout::kRowHeight * DemoLayout::kRows});
  controller->rowLabel = Label(canvasNode, "RowPicked", {100, 198}, {200, 8}, "Row: none");
  controller->scroll = scroll;
  controller->scrollLabel = Label(canvasNode, "ScrollValue", {100, 74}, {200, 8}, "scroll 1.00");
  // The template row: a builder makes a fresh row with its button wired.
  auto buildRow = [controller](Node& row) {
    row.AddComponent<UiRect>(Vec2{DemoLayout::kScrollSize.x - 8, DemoLayout::kRowHeight - 2},
                             Vec2{0.5f, 0.5f}, Vec2{0.5f, 1});
    auto* img = row.AddComponent<UiImage>();
    img->SetColor({0.3f, 0.3f, 0.4f, 1});
    auto* label = Label(&row, "Text", {0, 0}, {DemoLayout::kScrollSize.x - 8, 8}, "", {1, 1, 1, 1},
                        TextAlign::MiddleLeft, {0.5f, 0.5f});
    auto* b = row.AddComponent<UiButton>();
    b->onClick = [controller, label] {
      // Cuts off the four characters of "Row ", so "Row 7" gives "Row: 7". The text must have at
      // least four characters, since substr throws past the end; the loop below labels the rows.
      controller->rowLabel->SetText("Row: " + label->Text().substr(4));
    };
  };
  Node* rowTemplate = content->CreateChild("Row");
  buildRow(*rowTemplate);
  // Lets a clone be wired by the same function, so its click reads its own label and not the
  // template's.
  rowTemplate->SetBuilder(buildRow);
  for (int i = 0; i < DemoLayout::kRows; ++i) {
    Node* row = i == 0 ? rowTemplate : rowTemplate->Clone(content);
    row->SetName("Row" + std::to_string(i + 1));
    // Rows hang from the top edge, so y goes negative: the first centre lies half a row height
    // down, the second one and a half.
    row->SetLocalPosition({0, -DemoLayout::kRowHeight * (float(i) + 0.5f), 0});
    if (UiText* t = row->GetComponentInChildren<UiText>())
      t->SetText("Row " + std::to_string(i + 1));
  }

  // text input field
  auto* fieldImg =
      Box(canvasNode, "Field", DemoLayout::kField, DemoLayout::kFieldSize, {0.9f, 0.9f, 0.9f, 1});
  auto* field = fieldImg->GetNode()->AddComponent<UiInputField>();
  // 4 narrower than the field, which leaves a margin of 2 on each side of the centred text box.
  auto* fieldText = Label(fieldImg->GetNode(), "Text", {0, 0}, DemoLayout::kFieldSize - Vec2{4, 0},
                          "", {0.1f, 0.1f, 0.1f, 1}, TextAlign::MiddleLeft, {0.5f, 0.5f});
  auto* placeholder =
      Label(fieldImg->GetNode(), "Placeholder", {0, 0}, DemoLayout::kFieldSize - Vec2{4, 0},
            "Type a name", {0.5f, 0.5f, 0.5f, 1}, TextAlign::MiddleLeft, {0.5f, 0.5f});
  field->SetTextComponent(fieldText);
  field->SetPlaceholder(placeholder);
  field->SetCharacterLimit(DemoLayout::kFieldLimit);
  controller->nameLabel = Label(canvasNode, "NameEcho", {100, 36}, {200, 8}, "Name: ");
  field->onEndEdit = [controller](const std::string& s) {
    controller->nameLabel->SetText("Name: " + s);
  };

  // markers for pixel checks, and a footer
  Box(canvasNode, "RedMarker", DemoLayout::kRedMarker, {8, 8}, {1, 0, 0, 1})
      ->SetRaycastTarget(false);
  Box(canvasNode, "GreenMarker", DemoLayout::kGreenMarker, {8, 8}, {0, 1, 0, 1})
      ->SetRaycastTarget(false);
  Label(canvasNode, "Footer", {100, 16}, {180, 8}, "F11 full screen / Esc quit",
        {0.7f, 0.7f, 0.7f, 1});

  // Scattered by remainders like the extra sprites, with even indices in Japanese and odd ones in
  // English; x stays in 20 to 179 and y in 90 to 289.
  for (int i = 0; i < options.extraTexts; ++i)
    Label(canvasNode, "ExtraText", {float(20 + i * 13 % 160), float(90 + i * 29 % 200)}, {60, 8},
          i % 2 ? "Score 123" : "スコア１２３", {1, 1, 1, 1});
}

void RegisterDemoScene() {
  // Only root is passed on, so a scene opened by name uses the default options; other options need
  // a direct call of BuildDemoScene.
  Scenes::Register(DemoLayout::kSceneName, [](Node& root) { BuildDemoScene(root); });
}

}  // namespace qf

// The software renderer: world sprites under the camera, the canvas over them, fills and text.
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "platform/core/App.h"
#include "platform/core/Node.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/render/Camera.h"
#include "platform/render/Resources.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"

namespace qf {
namespace {

constexpr uint32_t kRed = 0xff0000ffu, kBlue = 0xffff0000u, kBlack = 0xff000000u,
                   kWhite = 0xffffffffu;

// A 4 x 2 sprite: left half red, right half blue, pivot at the centre.
const Sprite* HalfHalf() {
  if (!Resources::IsLoaded("Test/halfhalf")) {
    Image img;
    img.width = 4;
    img.height = 2;
    img.pixels = {kRed, kRed, kBlue, kBlue, kRed, kRed, kBlue, kBlue};
    Resources::AddSheet("Test/halfhalf", std::move(img), 4, 2, 1, 1);
  }
  return Resources::LoadAllSprites("Test/halfhalf")[0];
}

class Render : public ::testing::Test {
 protected:
  void SetUp() override {
    AppOptions o;
    o.logicalWidth = 40;
    o.logicalHeight = 20;
    app = std::make_unique<HeadlessApp>(o);
    Node* cam = Node::Create("cam");
    cam->AddComponent<Camera>()->SetOrthographicHalfHeight(10);  // one world unit per pixel
  }
  // Surface pixel of a world point (the camera looks at the origin).
  uint32_t World(int x, int y) { return app->RawPixelAt(20 + x, 10 - 1 - y); }
  SpriteRenderer* Put(const char* name, Vec3 pos) {
    Node* n = Node::Create(name);
    n->SetLocalPosition(pos);
    auto* sr = n->AddComponent<SpriteRenderer>();
    sr->SetSprite(HalfHalf());
    return sr;
  }
  std::unique_ptr<HeadlessApp> app;
};

TEST_F(Render, SpritesFollowPositionRotationMirrorAndScale) {
  Put("plain", {0, 0, 0});
  Put("mirrored", {10, 0, 0})->GetNode()->SetLocalScale({-1, 1, 1});
  Put("turned", {-10, 0, 0})->GetNode()->SetLocalEuler({0, 0, 90});
  Put("big", {0, 6, 0})->GetNode()->SetLocalScale({2, 2, 1});
  app->Step(1);
  EXPECT_EQ(World(-2, 0), kRed);
  EXPECT_EQ(World(1, -1), kBlue);
  EXPECT_EQ(World(-3, 0), kBlack);
  EXPECT_EQ(World(9, 0), kBlue);  // mirrored: blue on the left
  EXPECT_EQ(World(11, 0), kRed);
  EXPECT_EQ(World(-10, -2), kRed);  // turned a quarter anticlockwise: red below
  EXPECT_EQ(World(-10, 1), kBlue);
  EXPECT_EQ(World(-4, 6), kRed);  // 8 x 4
  EXPECT_EQ(World(3, 4), kBlue);
}

TEST_F(Render, DrawingOrderColourAndOpacity) {
  auto* below = Put("below", {0, 0, 0});
  auto* above = Put("above", {0, 0, 0});
  above->GetNode()->SetLocalPosition({2, 0, 0});
  app->Step(1);
  EXPECT_EQ(World(0, 0), kRed);  // the later sibling draws over the earlier one
  below->SetSortOrder(1);        // an order value puts it on top again
  app->Step(1);
  EXPECT_EQ(World(0, 0), kBlue);
  below->SetColor({1, 1, 1, 0.5f});
  app->Step(1);
  uint32_t mixed = World(0, 0);  // half blue over red
  EXPECT_NEAR(int(mixed & 0xff), 128, 2);
  EXPECT_NEAR(int((mixed >> 16) & 0xff), 128, 2);
  below->SetColor({0, 1, 1, 0});
  app->Step(1);
  EXPECT_EQ(World(0, 0), kRed);
  below->GetNode()->SetActive(false);
  above->SetColor({0, 0, 0, 1});
  app->Step(1);
  EXPECT_EQ(World(-1, 0), kBlack);
}

TEST_F(Render, CanvasDrawsOverTheWorldWithFills) {
  Put("world", {15, 5, 0});
  Node* canvas = Node::Create("canvas");
  canvas->AddComponent<Canvas>();
  // a 10 x 10 white square at the canvas's left, cut by the fill method
  auto square = [&](const char* name, float x, FillMethod m, FillOrigin o, float amount) {
    Node* n = canvas->CreateChild(name);
    n->AddComponent<UiRect>(Vec2{10, 10}, Vec2{0, 0}, Vec2{0, 0});
    n->SetLocalPosition({x, 0, 0});
    auto* img = n->AddComponent<UiImage>();
    img->SetFillMethod(m);
    img->SetFillOrigin(o);
    img->SetFillAmount(amount);
    return img;
  };
  square("bar", 0, FillMethod::Horizontal, FillOrigin::Left, 0.3f);
  square("ring", 10, FillMethod::Radial360, FillOrigin::Top, 0.25f);
  square("full", 20, FillMethod::None, FillOrigin::Left, 1);
  app->Step(1);
  auto canvasPx = [&](int x, int y) { return app->RawPixelAt(x, 20 - 1 - y); };
  EXPECT_EQ(canvasPx(2, 5), kWhite);
  EXPECT_EQ(canvasPx(4, 5), kBlack);  // beyond 30 %
  // a quarter from the top, clockwise: the upper right quarter only
  EXPECT_EQ(canvasPx(17, 8), kWhite);
  EXPECT_EQ(canvasPx(12, 8), kBlack);
  EXPECT_EQ(canvasPx(17, 2), kBlack);
  EXPECT_EQ(canvasPx(25, 5), kWhite);
  EXPECT_EQ(canvasPx(35, 15), kBlue);  // the world shows where the canvas has nothing
}

TEST_F(Render, TextIsCrispInBothLanguages) {
  Node* canvas = Node::Create("canvas");
  canvas->AddComponent<Canvas>();
  Node* n = canvas->CreateChild("text");
  n->AddComponent<UiRect>(Vec2{40, 20}, Vec2{0, 0}, Vec2{0, 0});
  auto* t = n->AddComponent<UiText>();
  t->SetColor({1, 1, 1, 1});
  for (const char* text : {"Ag", "日本"}) {
    for (int size : {8, 16}) {
      t->SetText(text);
      t->SetFontSize(size);
      app->Step(1);
      std::set<uint32_t> colours;
      int lit = 0;
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
          colours.insert(app->RawPixelAt(x, y));
          lit += app->RawPixelAt(x, y) == kWhite;
        }
      // no smoothing: only the text colour and the background
      EXPECT_EQ(colours, (std::set<uint32_t>{kBlack, kWhite})) << text << " " << size;
      EXPECT_GT(lit, size == 16 ? 40 : 10) << text << " " << size;
      EXPECT_FLOAT_EQ(t->PreferredSize().y, float(size)) << text;
    }
  }
  t->SetText("A\r\nB");
  t->SetFontSize(8);
  EXPECT_FLOAT_EQ(t->PreferredSize().y, 16);
}

// Wrapping breaks at a space or after a slash, never inside a word or a link's part: the
// wrapped picture is the picture of the text broken by hand where it should break.
TEST_F(Render, WrappingBreaksAtSpacesAndAfterSlashes) {
  struct Case {
    const char* text;
    int wrapPx;
    const char* lines;  // as it must wrap
  };
  const Case cases[] = {
      {"https://quilbyfardon.example/dl", 108, "https://\nquilbyfardon.example/dl"},
      {"see https://a.example/x/y", 60, "see https://\na.example/x/y"},
      {"The magma rises faster", 60, "The magma rises\nfaster"},
      {"ランキング/TOP", 44, "ランキング/\nTOP"},
  };
  Node* n = Node::Create("text");
  auto* t = n->AddComponent<UiText>();
  t->SetAlign(TextAlign::UpperLeft);
  for (const Case& c : cases) {
    t->SetWrap(true);
    t->SetText(c.text);
    const TextCache got = TextLayout(*t, 1, c.wrapPx);
    t->SetWrap(false);
    t->SetText(c.lines);
    const TextCache& want = TextLayout(*t, 1, 0);
    EXPECT_EQ(got.fontPxW, want.fontPxW) << c.text << " in " << c.wrapPx;
    EXPECT_EQ(got.fontPxH, want.fontPxH) << c.text << " in " << c.wrapPx;
    EXPECT_TRUE(got.mask.pixels == want.mask.pixels) << c.text << " in " << c.wrapPx;
    EXPECT_LE(got.fontPxW, c.wrapPx) << c.text;
  }
  n->Destroy();
}

// Leaning text lifts each glyph by the lean at the middle of its cell, so a cell must span its
// own glyph only: the cells of a line cover exactly that line, never the width of a longer line
// above or below it (a ranking row's short name, "qf" under "1F.1step (0G)", had its last glyph
// lifted up into the score's line).
TEST_F(Render, GlyphCellsCoverTheirOwnLineOnly) {
  const char* texts[] = {"1F.1step (0G)\r\n qf", " gyp\r\nthe longer line",
                         "1階1歩\u3000(0G)\r\n jq"};
  Node* n = Node::Create("text");
  auto* t = n->AddComponent<UiText>();
  for (TextAlign align : {TextAlign::UpperLeft, TextAlign::UpperCenter, TextAlign::UpperRight}) {
    t->SetAlign(align);
    for (const char* text : texts) {
      t->SetText(text);
      const TextCache all = TextLayout(*t, 1, 0);
      const std::string s = text;
      const size_t br = s.find("\r\n");
      const std::string lines[2] = {s.substr(0, br), s.substr(br + 2)};
      for (int li = 0; li < 2; ++li) {
        t->SetText(lines[li]);
        const int width = TextLayout(*t, 1, 0).fontPxW;
        const int col = int(align) % 3;
        const int x0 = col == 0 ? 0 : col == 1 ? (all.fontPxW - width) / 2 : all.fontPxW - width;
        int lo = all.fontPxW, hi = 0;
        for (const TextCache::Cell& c : all.cells) {
          if ((c.y0 == 0) != (li == 0)) continue;
          lo = std::min(lo, c.x0);
          hi = std::max(hi, c.x1);
        }
        EXPECT_EQ(lo, x0) << text << " line " << li << " align " << int(align);
        EXPECT_EQ(hi, x0 + width) << text << " line " << li << " align " << int(align);
      }
    }
  }
  n->Destroy();
}

TEST_F(Render, RunawayTransformsDrawNothingWrongAndNeverCrash) {
  Node* canvas = Node::Create("canvas");
  canvas->AddComponent<Canvas>();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (Vec3 scale : {Vec3{1, 1e-30f, 1}, Vec3{1e30f, 1, 1}, Vec3{nan, 1, 1}, Vec3{1e6f, 1e6f, 1}}) {
    Node* img = canvas->CreateChild("img");
    img->AddComponent<UiRect>(Vec2{10, 10});
    img->AddComponent<UiImage>()->SetColor({1, 0, 0, 1});
    img->SetLocalScale(scale);
    Node* txt = canvas->CreateChild("txt");
    txt->AddComponent<UiRect>(Vec2{10, 10});
    txt->AddComponent<UiText>()->SetText("Big");
    txt->GetComponent<UiText>()->SetWrap(true);
    txt->SetLocalScale(scale);
    Put("sprite", {0, 0, 0})->GetNode()->SetLocalScale(scale);
  }
  app->Step(1);
  SUCCEED();
}

}  // namespace
}  // namespace qf

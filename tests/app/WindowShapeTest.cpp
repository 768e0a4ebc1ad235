// The window's shape: a game whose window changes size (dragged, full screen) looks exactly as a
// game started at that size does, without restarting the run, and keeps its open boards, their
// scroll position and a typed name; a bottom banner has its own strip below the game's picture,
// which the share's screenshot leaves out, and hiding it gives the room back to the game.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "flow/MainCamera.h"
#include "flow/MainSceneManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Screen.h"
#include "platform/core/System.h"
#include "platform/render/Camera.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/Files.h"
#include "platform/ui/UiInputField.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiText.h"
#include "services/AdNetworkManager.h"
#include "support/BoardsFixture.h"
#include "support/GameRuns.h"
#include "support/Picture.h"
#include "support/Screens.h"

namespace qf::test {
namespace {

struct Shape {
  const char* name;
  int w, h;      // the window, in pixels
  int pictureH;  // the game's picture it gives, 200 wide
};

// A tall phone, a landscape window, a full screen of 1280 x 1024, a long phone (tall-phone
// offsets), and the default shape.
constexpr Shape kShapes[] = {
    {"300x900", 300, 900, 466}, {"800x600", 800, 600, 266},   {"1280x1024", 1280, 1024, 266},
    {"360x720", 360, 720, 400}, {"600x1068", 600, 1068, 356},
};

class WindowShapeTest : public BoardsTest {
 protected:
  // A game on the title, `frames` frames after the main scene opened in a window of w x h.
  void FreshStart(int w, int h, int frames) {
    StartApp();
    app->Resize(w, h);
    app->Step(1);
    app->LoadScene("MainScene");
    app->Step(frames);
  }
  // The same game started at the default shape and resized after `before` of the frames.
  void ResizedStart(int w, int h, int before, int frames) {
    StartApp();
    app->Step(1);
    app->LoadScene("MainScene");
    app->Step(before);
    app->Resize(w, h);
    app->Step(frames - before);
  }
  Picture Shot(const std::string& name) {
    const std::string path = ScreenshotPath(name);
    EXPECT_TRUE(app->SavePng(path));
    return Picture::Load(path);
  }
  static int Differing(const Picture& a, const Picture& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return -1;
    int n = 0;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x) {
        const Rgb p = a.At(x, y), q = b.At(x, y);
        n += (p.r != q.r || p.g != q.g || p.b != q.b) ? 1 : 0;
      }
    return n;
  }
  float GroupY(const char* field) {
    auto* scene = Scenes::Root().GetComponentInChildren<MainSceneManager>(true);
    Node* n = std::string(field) == "TOP" ? scene->TOP_GROUP : scene->BOTTOM_GROUP;
    return n->LocalPosition().y;
  }
};

TEST_F(WindowShapeTest, AResizedGameLooksAsAFreshStartAtThatShape) {
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(s.name);
    FreshStart(s.w, s.h, 90);
    ASSERT_EQ(qf::Screen::LogicalHeight(), s.pictureH);
    // the tower is 0.2 world units across at every shape
    const float camera = Camera::Main()->OrthographicHalfHeight();
    EXPECT_NEAR(camera, 0.1f * float(s.pictureH) / 200, 1e-5);
    const float top = GroupY("TOP"), bottom = GroupY("BOTTOM");
    const Picture fresh = Shot(std::string("view-fresh-") + s.name + ".png");
    EXPECT_TRUE(Shows(fresh, Screen::Tower));

    ResizedStart(s.w, s.h, 40, 90);
    ASSERT_EQ(qf::Screen::LogicalHeight(), s.pictureH);
    EXPECT_FLOAT_EQ(Camera::Main()->OrthographicHalfHeight(), camera);
    EXPECT_FLOAT_EQ(GroupY("TOP"), top);
    EXPECT_FLOAT_EQ(GroupY("BOTTOM"), bottom);
    const Picture resized = Shot(std::string("view-resized-") + s.name + ".png");
    EXPECT_EQ(Differing(fresh, resized), 0);
  }
}

TEST_F(WindowShapeTest, AResizeKeepsTheRunTheOpenBoardItsScrollAndATypedName) {
  StartApp();
  app->Step(1);
  app->LoadScene("MainScene");
  world = Scenes::Root().GetComponentInChildren<WorldManager>(true);
  option = Scenes::Root().GetComponentInChildren<OptionBoard>(true);
  ranking = Scenes::Root().GetComponentInChildren<RankingBoard>(true);
  app->StepSeconds(1);
  // in a run
  world->BtnHeroMove(false);
  app->StepSeconds(1);
  ASSERT_EQ(world->GetState(), WorldManager::STATE::GAME_MAIN);
  const float magma = world->GetMagmaPosition();
  option->BtnOpenOptionBoard();
  app->Step(2);
  option->SCROLL_VIEW->SetNormalizedPosition(0.4f);
  app->Step(1);
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(s.name);
    app->Resize(s.w, s.h);
    app->Step(2);
    EXPECT_EQ(qf::Screen::LogicalHeight(), s.pictureH);
    EXPECT_TRUE(option->IsOpenOptionBoard());
    EXPECT_NEAR(option->SCROLL_VIEW->NormalizedPosition(), 0.4f, 1e-4);
    EXPECT_EQ(world->GetState(), WorldManager::STATE::GAME_MAIN);
    EXPECT_FLOAT_EQ(world->GetMagmaPosition(), magma);  // the world still stands still
  }
  Shot("view-resized-option-board.png");
  option->BtnCloseOptionBoard();
  app->Resize(600, 1068);
  app->StepSeconds(30);  // the magma ends the run
  ASSERT_NE(world->GetState(), WorldManager::STATE::GAME_MAIN);

  // a name half typed in the ranking form
  ResultData result;
  result.mScore = 57;
  ranking->OpenRankingBoard(result);
  app->Step(2);
  ranking->IF_PLAYER_NAME->Focus();
  app->Type("Quil");
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(s.name);
    app->Resize(s.w, s.h);
    app->Step(2);
    EXPECT_TRUE(ranking->IsOpenRankingBoard());
    EXPECT_EQ(ranking->IF_PLAYER_NAME->Text(), "Quil");
    EXPECT_TRUE(ranking->IF_PLAYER_NAME->IsFocused());
  }
  app->Type("by");
  EXPECT_EQ(ranking->IF_PLAYER_NAME->Text(), "Quilby");
  Shot("view-resized-ranking-form.png");
}

// Every text the scene shows, with its rectangle in canvas units: (min, max) corners.
std::vector<std::pair<const UiText*, std::pair<Vec2, Vec2>>> ShownTexts() {
  std::vector<std::pair<const UiText*, std::pair<Vec2, Vec2>>> out;
  std::function<void(Node&)> walk = [&](Node& n) {
    if (!n.ActiveSelf()) return;
    if (auto* t = n.GetComponent<UiText>(); t && t->Enabled() && !t->Text().empty()) {
      Vec2 c[4];
      n.GetComponent<UiRect>()->WorldCorners(c);
      Vec2 lo = c[0], hi = c[0];
      for (const Vec2& p : c) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
      }
      out.push_back({t, {lo, hi}});
    }
    for (auto& ch : n.Children()) walk(*ch);
  };
  walk(Scenes::Root());
  return out;
}

// The share of the rows [y0, y1) of a picture in the banner's blue.
double BannerBlue(const Picture& p, int y0, int y1) {
  return p.Share(0, y0, p.Width(), y1 - y0, Rgb{26, 41, 87}, 8);
}

TEST_F(WindowShapeTest, TheBannerHasItsOwnStripBelowTheGameAndHidingItGivesTheRoomBack) {
  StartApp();
  AdNetworkManager::ResetInstance();
  AdNetwork::SetOverlayEnabled(true);  // adverts are drawn, as in the window
  app->Resize(600, 1068);
  app->Step(1);
  app->LoadScene("MainScene");
  world = Scenes::Root().GetComponentInChildren<WorldManager>(true);
  AdNetworkManager::Instance().LoadBanner(true);
  app->StepSeconds(0.5);
  ASSERT_EQ(qf::Screen::LogicalHeight(), 356);  // not loaded yet: the game has the whole window
  const Picture whole = Shot("view-banner-loading.png");
  app->StepSeconds(1.5);
  // Loaded: 16 rows of the window are the banner's, the game's picture is the rest.
  ASSERT_EQ(Engine::Get().bannerStripH, 16);
  EXPECT_EQ(qf::Screen::LogicalHeight(), 340);
  EXPECT_NEAR(Camera::Main()->OrthographicHalfHeight(), 0.1f * 340 / 200, 1e-5);
  const Picture window = Shot("view-banner-strip-title.png");
  ASSERT_EQ(window.Height(), 356);
  EXPECT_GT(BannerBlue(window, 340, 356), 0.5);
  EXPECT_LT(BannerBlue(window, 0, 340), 0.01);
  EXPECT_TRUE(Shows(Picture::Of(*app), Screen::Tower));
  // No text of the game reaches into the strip: the title's LEFT/RIGHT labels, its key line.
  const auto texts = ShownTexts();
  ASSERT_GT(texts.size(), 5u);
  for (const auto& [t, box] : texts) EXPECT_GE(box.first.y, 0) << t->Text();

  // In a run, and on the result: the same.
  PlayShortRun(*app, *world);
  for (const auto& [t, box] : ShownTexts()) EXPECT_GE(box.first.y, 0) << t->Text();
  // The share's screenshot is the game's picture, without the strip.
  world->DoTweet();
  app->StepSeconds(0.3);
  const Picture shared = Picture::Load(Files::PersistentDataPath() + "/quilbyfardon_ss.png");
  ASSERT_FALSE(shared.Empty());
  EXPECT_EQ(shared.Height(), 340);
  EXPECT_LT(BannerBlue(shared, 300, 340), 0.01);
  EXPECT_TRUE(Shows(shared, Screen::Result));

  // Hidden, the banner gives its rows back to the game.
  AdNetworkManager::Instance().HideBanner();
  app->Step(2);
  EXPECT_EQ(Engine::Get().bannerStripH, 0);
  EXPECT_EQ(qf::Screen::LogicalHeight(), 356);
  EXPECT_NEAR(Camera::Main()->OrthographicHalfHeight(), 0.1f * 356 / 200, 1e-5);
  const Picture hidden = Shot("view-banner-hidden.png");
  EXPECT_EQ(hidden.Height(), 356);
  EXPECT_LT(BannerBlue(hidden, 340, 356), 0.01);
  EXPECT_EQ(whole.Height(), 356);
  AdNetworkManager::Instance().ShowBanner();
  app->Step(2);
  EXPECT_EQ(qf::Screen::LogicalHeight(), 340);
}

TEST_F(WindowShapeTest, TheTutorialsKeyLineStandsClearOfTheBanner) {
  StartApp();
  AdNetworkManager::ResetInstance();
  AdNetwork::SetOverlayEnabled(true);
  app->Resize(600, 1068);
  app->Step(1);
  app->LoadScene("PreTitleScene");  // a new player: the boot asks for the banner, then the tutorial
  app->StepSeconds(2.5);
  ASSERT_EQ(Engine::Get().bannerStripH, 16);
  ASSERT_EQ(qf::Screen::LogicalHeight(), 340);
  bool keyLine = false;
  for (const auto& [t, box] : ShownTexts()) {
    EXPECT_GE(box.first.y, 0) << t->Text();
    keyLine = keyLine || t->Text().rfind("Keys:", 0) == 0;
  }
  EXPECT_TRUE(keyLine);
  const Picture window = Shot("view-banner-strip-tutorial.png");
  EXPECT_GT(BannerBlue(window, 340, 356), 0.5);
  EXPECT_TRUE(Shows(Picture::Of(*app), Screen::Tutorial));
}

// Without a window of its own (a plain headless run) the game keeps its picture and the strip is
// added below it.
TEST_F(WindowShapeTest, WithoutAWindowTheStripIsAddedBelowTheGame) {
  StartApp();
  AdNetworkManager::ResetInstance();
  AdNetwork::SetOverlayEnabled(true);
  app->LoadScene("MainScene");
  AdNetworkManager::Instance().LoadBanner(true);
  app->StepSeconds(2);
  ASSERT_EQ(Engine::Get().bannerStripH, 16);
  EXPECT_EQ(qf::Screen::LogicalHeight(), 356);
  EXPECT_EQ(app->SurfaceHeight(), 356);
  const Picture window = Shot("view-banner-strip-headless.png");
  EXPECT_EQ(window.Height(), 372);
  EXPECT_GT(BannerBlue(window, 356, 372), 0.5);
}

}  // namespace
}  // namespace qf::test

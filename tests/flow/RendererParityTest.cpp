// The game's renderer draws exactly what the plain one draws: every registered scene, in both
// languages, a few frames into each, and the main scene through a run, its result and its
// boards, byte for byte, the banner's strip included.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "flow/WorldManager.h"
#include "platform/core/Engine.h"
#include "platform/render/Renderer.h"
#include "shop/ShopBoard.h"
#include "support/BoardsFixture.h"
#include "support/GameRuns.h"

namespace qf::test {
namespace {

// Draws the frame as it stands with both renderers, each into a window picture filled with
// junk first (so that neither can lean on what the other left), and compares the bytes.
::testing::AssertionResult DrawsAlike() {
  Engine& e = Engine::Get();
  Renderer& r = *e.renderer;
  auto drawWith = [&](RendererMode mode, uint32_t junk) {
    r.SetMode(mode);
    e.ResizeLogical();
    std::fill(e.window.pixels.begin(), e.window.pixels.end(), junk);
    std::fill(e.surface.pixels.begin(), e.surface.pixels.end(), junk);
    r.Draw(e);
    return std::make_pair(e.window.pixels, e.surface.pixels);
  };
  const auto plain = drawWith(RendererMode::Reference, 0x5a3c1e7fu);
  const auto fast = drawWith(RendererMode::Fast, 0x0f1e2d3cu);
  r.SetMode(RendererMode::Fast);
  const std::vector<uint32_t>& a = plain.first;
  const std::vector<uint32_t>& b = fast.first;
  if (a.size() != b.size()) return ::testing::AssertionFailure() << "window sizes differ";
  size_t differing = 0, firstAt = 0;
  for (size_t i = a.size(); i-- > 0;)
    if (a[i] != b[i]) {
      ++differing;
      firstAt = i;
    }
  if (differing == 0) {
    if (plain.second != fast.second) return ::testing::AssertionFailure() << "the surfaces differ";
    return ::testing::AssertionSuccess();
  }
  const int w = std::max(1, e.window.width);
  return ::testing::AssertionFailure()
         << differing << " pixels differ; the first at (" << firstAt % size_t(w) << ", "
         << firstAt / size_t(w) << "): plain " << std::hex << a[firstAt] << ", fast " << b[firstAt];
}

class RendererParityTest : public BoardsTest {};

TEST_F(RendererParityTest, EveryRegisteredSceneInBothLanguages) {
  for (const char* lang : {"en", "ja"}) {
    StartApp(lang);
    const std::vector<std::string> names = Scenes::Names();
    ASSERT_GE(names.size(), 5u);
    for (const std::string& name : names) {
      SCOPED_TRACE(std::string(lang) + " " + name);
      app->LoadScene(name);
      int frame = 1;
      for (int at : {1, 2, 5, 20, 60, 150}) {
        app->Step(at - frame);
        frame = at;
        EXPECT_TRUE(DrawsAlike()) << "frame " << at;
      }
    }
  }
}

TEST_F(RendererParityTest, TheMainSceneThroughARunItsResultAndItsBoards) {
  for (const char* lang : {"en", "ja"}) {
    SCOPED_TRACE(lang);
    StartApp(lang);
    Record().mTotalPlayNum = 5;  // past the tutorial
    OpenMainScene();
    auto frames = [&](int n, const char* what) {
      for (int i = 0; i < n; ++i) {
        app->Step(1);
        ASSERT_TRUE(DrawsAlike()) << what << ", frame " << i;
      }
    };
    frames(45, "title");
    // A climb: steps forward, a hop onto the next floor with the stage scrolling, more steps.
    for (int s = 1; s <= 9; ++s) world->SetMonsterForTest(s, MonsterRules{});
    world->BtnHeroMoveEx(true);
    frames(20, "first step");
    for (int i = 0; i < 7; ++i) {
      world->BtnHeroMoveEx(true);
      frames(6, "walking");
    }
    world->BtnHeroHop();
    frames(30, "hop");
    for (int i = 0; i < 12 && world->GetState() == WorldManager::STATE::GAME_MAIN; ++i) {
      world->BtnHeroMoveEx(i % 3 != 2);
      frames(8, "climbing among monsters");
    }
    // However it went, the run ends within a few seconds of magma or monsters.
    for (int i = 0; i < 1200 && world->GetState() != WorldManager::STATE::RESULT_MAIN; ++i) {
      if (world->GetState() == WorldManager::STATE::GAME_MAIN && i % 20 == 0)
        world->BtnHeroMoveEx(false);
      app->Step(1);
      if (i % 7 == 0) {
        ASSERT_TRUE(DrawsAlike()) << "to the end of the run, frame " << i;
      }
    }
    ASSERT_EQ(world->GetState(), WorldManager::STATE::RESULT_MAIN);
    frames(40, "result");
    world->OpenRankingBoard();
    frames(40, "ranking board");
    ranking->BtnCloseRankingBoard();
    frames(20, "ranking board closing");
    world->BtnResultClose();
    frames(60, "back to the title");
    option->BtnOpenOptionBoard();
    frames(40, "option board");
    option->BtnCloseOptionBoard();
    frames(20, "option board closing");
    ShopBoard* shop = Scenes::Root().GetComponentInChildren<ShopBoard>(true);
    ASSERT_NE(shop, nullptr);
    shop->BtnOpenShopBoard();
    frames(40, "shop board");
  }
}

}  // namespace
}  // namespace qf::test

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
#include "support/RendererParity.h"

namespace qf::test {
namespace {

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
        EXPECT_TRUE(FastDrawsAsPlain(at == 1)) << "frame " << at;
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
        ASSERT_TRUE(FastDrawsAsPlain()) << what << ", frame " << i;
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
        ASSERT_TRUE(FastDrawsAsPlain()) << "to the end of the run, frame " << i;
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

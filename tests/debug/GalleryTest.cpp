// The gallery debug scene: its turn clock, its cycles and the review pages of a headless run.
#include <filesystem>
#include <set>
#include <vector>

#include "debug/GalleryScene.h"
#include "debug/GalleryStrips.h"
#include "support/Picture.h"
#include "support/UnitsFixture.h"

namespace qf::test {
namespace {

class GalleryTest : public UnitsFixture {
 protected:
  void SetUp() override {
    UnitsFixture::SetUp();
    GalleryScene::Register();
  }
  UnitMonster* Unit(const char* kind) {
    Node* gallery = Scenes::Root().Find("Gallery");
    Node* n = gallery ? gallery->Find(kind) : nullptr;
    return n ? n->GetComponent<UnitMonster>() : nullptr;
  }
};

TEST_F(GalleryTest, EveryKindAdvancesOneTurnPerSecond) {
  app_->LoadScene(GalleryScene::SCENE_NAME);
  UnitMonster* moler = Unit("MOLER");
  UnitMonster* slime = Unit("SLIME");
  ASSERT_NE(moler, nullptr);
  ASSERT_NE(slime, nullptr);
  app_->StepSeconds(0.5);
  // Nine turns, then struck on its first turn that can be struck, then fresh on turn 0.
  std::vector<int> turns;
  std::vector<bool> struck;
  for (int s = 0; s < GalleryScene::GetCycleLength(MonsterId::MOLER) + 1; ++s) {
    turns.push_back(moler->GetActionTurn());
    struck.push_back(moler->IsDamaged());
    app_->StepSeconds(1.0);
  }
  EXPECT_EQ(turns, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 1, 0}));
  EXPECT_EQ(struck, (std::vector<bool>{false, false, false, false, false, false, false, false,
                                       false, true, false}));
  EXPECT_EQ(moler->GetMonsterId(), MonsterId::MOLER);
  // Every kind is on show, each on its own unit.
  for (MonsterId::ID id : GalleryScene::GetKinds())
    EXPECT_NE(Unit(MonsterId::GetIdName(id)), nullptr);
}

TEST_F(GalleryTest, SlimeCycleLosesAllThreeHitPoints) {
  app_->LoadScene(GalleryScene::SCENE_NAME);
  UnitMonster* slime = Unit("SLIME");
  ASSERT_NE(slime, nullptr);
  app_->StepSeconds(0.5);
  std::vector<int> hp;
  for (int s = 0; s < 5; ++s) {
    hp.push_back(slime->GetHp());
    app_->StepSeconds(1.0);
  }
  EXPECT_EQ(hp, (std::vector<int>{3, 2, 1, 0, 3}));
}

class GalleryStripsTest : public GalleryTest {
 protected:
  void Configure(AppOptions& options) override {
    shots_ = dataDir_ / "shots";
    std::filesystem::create_directories(shots_);
    options.screenshotDir = shots_.string();
  }
  std::filesystem::path shots_;
};

TEST_F(GalleryStripsTest, HeadlessRunWritesAPagePerKindAndEnds) {
  app_->LoadScene(GalleryScene::SCENE_NAME);
  for (int i = 0; i < 400 && !app_->QuitRequested(); ++i) app_->Step(1);
  EXPECT_TRUE(app_->QuitRequested());
  EXPECT_EQ(app_->ExitCode(), 0);
  ASSERT_EQ(GalleryStrips::PageCount(), 21);
  for (int p = 0; p < GalleryStrips::PageCount(); ++p) {
    const auto file = shots_ / GalleryStrips::PageFileName(p);
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_GT(std::filesystem::file_size(file), 200u) << file;
  }
  EXPECT_TRUE(std::filesystem::exists(shots_ / "strip_DRILLSLIME.png"));
  EXPECT_TRUE(std::filesystem::exists(shots_ / "strip_HERO.png"));
  EXPECT_TRUE(std::filesystem::exists(shots_ / "strip_FLOORS.png"));
  for (int n = 0; n < 4; ++n)
    EXPECT_TRUE(std::filesystem::exists(shots_ / ("gallery_" + std::to_string(n) + ".png")));

  // Every page shows pictures: the sheets made above fill each cell with a colour of its own, so
  // a page of units holds many colours, and no two pages are the same.
  std::vector<std::vector<uint32_t>> pages;
  for (int p = 0; p < GalleryStrips::PageCount(); ++p) {
    const Picture page = Picture::Load((shots_ / GalleryStrips::PageFileName(p)).string());
    ASSERT_FALSE(page.Empty()) << GalleryStrips::PageFileName(p);
    std::vector<uint32_t> pixels;
    std::set<uint32_t> colours;
    for (int y = 0; y < page.Height(); ++y)
      for (int x = 0; x < page.Width(); ++x) {
        const Rgb c = page.At(x, y);
        pixels.push_back(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b));
        colours.insert(pixels.back());
      }
    EXPECT_GE(colours.size(), 4u) << GalleryStrips::PageFileName(p);
    for (const auto& other : pages) EXPECT_NE(other, pixels) << GalleryStrips::PageFileName(p);
    pages.push_back(std::move(pixels));
  }
}

}  // namespace
}  // namespace qf::test

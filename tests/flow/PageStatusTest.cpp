// The page's status names what a finger can reach and where: a tap at the place it gives for a
// button, a touch area or a slider reaches that very thing.
#include <nlohmann/json.hpp>

#include "flow/PageStatus.h"
#include "support/BoardsFixture.h"

namespace qf::test {
namespace {

nlohmann::json Status() { return nlohmann::json::parse(PageStatusJson()); }

const nlohmann::json* Named(const nlohmann::json& list, const std::string& name) {
  for (const auto& item : list)
    if (item.value("name", "") == name) return &item;
  return nullptr;
}

Vec2 Centre(const nlohmann::json& box) { return {box["x"].get<float>(), box["y"].get<float>()}; }

class PageStatusTest : public BoardsTest {};

TEST_F(PageStatusTest, TapsWhereItSaysReachWhatItNames) {
  StartApp();
  OpenMainScene();
  app->StepSeconds(1.5);
  nlohmann::json s = Status();
  EXPECT_EQ(s["scene"], "MainScene");
  ASSERT_EQ(s["state"], "TITLE_MAIN");
  EXPECT_EQ(s["option"], false);
  EXPECT_EQ(s["record"]["totalPlayNum"], 0);
  ASSERT_EQ(s["areas"].size(), 3u);
  // the boards' own buttons are hidden while they are shut
  EXPECT_EQ(Named(s["buttons"], "optionclose"), nullptr);

  const nlohmann::json* option = Named(s["buttons"], "option");
  ASSERT_NE(option, nullptr) << s["buttons"].dump();
  app->Tap(Centre(*option));
  app->Step(2);
  s = Status();
  EXPECT_EQ(s["option"], true);
  // the sliders are down the list: drag it up until one is in reach
  ASSERT_EQ(s["lists"].size(), 1u);
  const nlohmann::json list = s["lists"][0];
  for (int i = 0; i < 8 && s["sliders"].empty(); ++i) {
    const Vec2 from = Centre(list) + Vec2{0, -list["h"].get<float>() * 0.3f};
    app->Drag(from, from + Vec2{0, 60}, 10, 5);
    app->Step(2);
    s = Status();
  }
  ASSERT_FALSE(s["sliders"].empty()) << "the option board shows no slider a finger reaches";
  // the title's buttons are under the board now
  EXPECT_EQ(Named(s["buttons"], "option"), nullptr);
  const nlohmann::json& slider = s["sliders"][0];
  const float before = slider["value"].get<float>();
  const float w = slider["w"].get<float>();
  const Vec2 target{slider["x"].get<float>() + (before < 0.5f ? 0.4f : -0.4f) * w,
                    slider["y"].get<float>()};
  app->Tap(target);
  app->Step(1);
  EXPECT_NE(Named(Status()["sliders"], slider["name"])->at("value").get<float>(), before);

  const nlohmann::json* close = Named(s["buttons"], "optionclose");
  ASSERT_NE(close, nullptr);
  app->Tap(Centre(*close));
  app->StepSeconds(0.5);
  s = Status();
  EXPECT_EQ(s["option"], false);
  // a touch area starts the run (the right one: the hero stands at the left wall)
  app->Tap(Centre(s["areas"][2]));
  app->StepSeconds(0.5);
  EXPECT_NE(Status()["state"], "TITLE_MAIN");
}

TEST_F(PageStatusTest, NamesTheTutorialsButtons) {
  StartApp();
  app->LoadScene("TutorialScene");
  app->StepSeconds(0.5);
  const nlohmann::json s = Status();
  EXPECT_EQ(s["scene"], "TutorialScene");
  EXPECT_FALSE(s.contains("state"));
  for (const char* name : {"right", "left", "hop"})
    EXPECT_NE(Named(s["buttons"], name), nullptr) << name << " in " << s["buttons"].dump();
}

}  // namespace
}  // namespace qf::test

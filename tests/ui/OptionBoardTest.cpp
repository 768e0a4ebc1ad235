// The option board in the real main scene: the list's layout, the sliders and the flash preview,
// the layouts, the links, the language switch and the data reset, and the world standing still
// while the board is open.
#include <algorithm>
#include <filesystem>
#include <functional>

#include "core/OptionTitleBar.h"
#include "flow/InputPanelManager.h"
#include "platform/core/System.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/Files.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiText.h"
#include "services/AdNetworkManager.h"
#include "support/BoardsFixture.h"
#include "support/GameRuns.h"
#include "ui/InputPatternButton.h"

namespace qf::test {
namespace {

// Each test starts with the app running and the main scene loaded. A test that needs another
// language or a coarser frame repeats StartApp and OpenMainScene in its own body, in that order,
// before it touches the board.
class OptionBoardTest : public BoardsTest {
 protected:
  void SetUp() override {
    StartApp();
    OpenMainScene();
  }
  // The flash is measured by the alpha of its image's colour, so 0 means nothing can be seen,
  // whatever the image's other channels hold.
  float FlashOpacity() const { return option->IMG_FLASH_SCREEN->GetColor().a; }
};

TEST_F(OptionBoardTest, ListStandsWhereTheLayoutTableSays) {
  option->BtnOpenOptionBoard();
  ASSERT_TRUE(option->IsOpenOptionBoard());
  // The sizes are asserted rather than expected, because the loops below index up to the last
  // element and would read past the end of a shorter list.
  ASSERT_EQ(option->LIST_INPUT_PATTERN_BTN.size(), 18u);
  for (int i = 0; i < 18; ++i) {
    const Vec3 p =
        option->LIST_INPUT_PATTERN_BTN[static_cast<size_t>(i)]->GetNode()->LocalPosition();
    // Three columns, 32 units apart. The integer division in the next check picks the row, so
    // button 13 stands at x = 1 * 32 = 32 and y = -28 - 4 * 32 = -156.
    EXPECT_FLOAT_EQ(p.x, static_cast<float>((i % 3) * 32)) << i;
    EXPECT_FLOAT_EQ(p.y, static_cast<float>(-28 - (i / 3) * 32)) << i;
    EXPECT_EQ(option->LIST_INPUT_PATTERN_BTN[static_cast<size_t>(i)]->GetTypeIndex(), i);
  }
  ASSERT_EQ(option->LIST_TITLE_BAR.size(), 4u);
  // The first gap is the widest because the button grid stands in it: the sixth row lies at -188
  // and the legend line at -210, before the second bar at -234.
  const float bars[] = {0, -234, -332, -430};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(LocalY(option->LIST_TITLE_BAR[i]), bars[i]) << i;
    EXPECT_FLOAT_EQ(option->LIST_TITLE_BAR[i]->GetNode()->LocalEuler().z, 8.0f);
  }
  EXPECT_EQ(option->LIST_TITLE_BAR[0]->TXT_LABEL->Text(), "INPUT LAYOUT");
  EXPECT_EQ(option->LIST_TITLE_BAR[3]->TXT_LABEL->Text(), "CREDIT");

  ASSERT_EQ(option->LIST_TXT_LINE_LEFT.size(), 10u);
  const float left[] = {-210, -252, -284, -350, -382, -448, -472, -496, -528, -560};
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_FLOAT_EQ(LocalY(option->LIST_TXT_LINE_LEFT[i]), left[i]) << i;
    EXPECT_FLOAT_EQ(option->LIST_TXT_LINE_LEFT[i]->GetNode()->LocalScale().x, 0.4f) << i;
  }
  EXPECT_EQ(option->LIST_TXT_LINE_LEFT[0]->Text(), "( F:Front, B:Back )");
  EXPECT_EQ(option->LIST_TXT_LINE_LEFT[9]->Text(), "DEVELOPER");
  // Four value lines, then a name and an address per credit entry, the address a line lower.
  ASSERT_EQ(option->LIST_TXT_LINE_RIGHT.size(), 14u);
  EXPECT_FLOAT_EQ(LocalY(option->LIST_TXT_LINE_RIGHT[4]), -448);
  EXPECT_FLOAT_EQ(LocalY(option->LIST_TXT_LINE_RIGHT[5]), -456);
  EXPECT_FLOAT_EQ(LocalY(option->LIST_TXT_LINE_RIGHT[13]), -568);

  const UiSlider* sliders[] = {option->SLIDER_FLASH_TIME, option->SLIDER_FLASH_BRIGHTNESS,
                               option->SLIDER_VOLUME_BGM, option->SLIDER_VOLUME_SE};
  const float labels[] = {-252, -284, -350, -382};
  for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(LocalY(sliders[i]), labels[i] - 16) << i;

  const UiButton* links[] = {option->BTN_REVIEW, option->BTN_QUENLOWS_GAMES,
                             option->BTN_QUENLOWS_TWITTER, option->BTN_PRIVACY_POLICY};
  const float linkY[] = {-588, -612, -636, -660};
  for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(LocalY(links[i]), linkY[i]) << i;
  EXPECT_FLOAT_EQ(option->CONTENT_RECT->Size().y, 784);
  EXPECT_EQ(option->TXT_VERSION->Text(), "VER 1.0.1");
  EXPECT_FALSE(option->DEBUG_BUTTONS->ActiveSelf());

  // A second opening builds nothing more.
  option->CloseOptionBoard();
  option->OpenOptionBoard();
  // A list filled again on each opening would now hold 20 left lines and 36 buttons.
  EXPECT_EQ(option->LIST_TXT_LINE_LEFT.size(), 10u);
  EXPECT_EQ(option->LIST_INPUT_PATTERN_BTN.size(), 18u);
}

TEST_F(OptionBoardTest, JapaneseListIsBuiltInJapanese) {
  // The language has to be set before the board first opens, since that opening builds the texts
  // and later ones reuse them.
  StartApp("ja");
  OpenMainScene();
  option->OpenOptionBoard();
  EXPECT_EQ(option->LIST_TITLE_BAR[0]->TXT_LABEL->Text(), "入力レイアウト");
  EXPECT_EQ(option->LIST_TXT_LINE_LEFT[0]->Text(), "（ F：前進、 B：後退 ）");
  EXPECT_EQ(option->LIST_TXT_LINE_LEFT[3]->Text(), "BGM");
  EXPECT_EQ(option->LIST_TXT_LINE_LEFT[4]->Text(), "効果音");
  EXPECT_EQ(option->LIST_TXT_LINE_LEFT[9]->Text(), "開発者");
}

TEST_F(OptionBoardTest, SlidersStoreRoundedPercentsAndVolumesApplyAtOnce) {
  struct Case {
    float v;
    int stored;
  };
  // The cases sit on both sides of a half percent: 0.745 is 74.5 and goes up to 75, 0.744 goes
  // down to 74. At the low end 0.51 percent becomes 1 and 0.49 becomes 0, so a very small setting
  // can turn into none.
  for (const Case c : {Case{0.745f, 75}, Case{0.744f, 74}, Case{0.0f, 0}, Case{1.0f, 100},
                       Case{0.0051f, 1}, Case{0.0049f, 0}})
    EXPECT_EQ(OptionBoard::SliderToSetting(c.v), c.stored) << c.v;

  // A handler that runs before the list exists stores the setting and skips the text.
  option->OnSliderValueChangedVolumeSe(0.3f);
  EXPECT_EQ(Record().mSeVolume, 30);

  option->OpenOptionBoard();
  option->SLIDER_VOLUME_BGM->SetValue(0.2f);
  EXPECT_EQ(Record().mBgmVolume, 20);
  // The record keeps whole percents while the audio manager takes the fraction, so one slider move
  // has to reach both in different units.
  EXPECT_FLOAT_EQ(AudioManager::Instance().GetBgmVolume(), 0.2f);
  option->SLIDER_VOLUME_SE->SetValue(0.906f);
  EXPECT_EQ(Record().mSeVolume, 91);
  EXPECT_FLOAT_EQ(AudioManager::Instance().GetSeVolume(), 0.906f);  // the slider value, not 91
  option->SLIDER_FLASH_TIME->SetValue(0.4f);
  EXPECT_EQ(Record().mFlashTime, 40);
  // The shared value is a fraction too, and it must change with the record for the flash preview
  // to use the new length.
  EXPECT_FLOAT_EQ(Share().mFlashTime, 0.4f);

  // The value lines follow the sliders.
  EXPECT_EQ(option->LIST_TXT_LINE_RIGHT[0]->Text(), "40");
  // The value lines run in slider order: flash time, brightness, BGM, SE. Index 1 is left out here
  // because no step above moves the brightness.
  EXPECT_EQ(option->LIST_TXT_LINE_RIGHT[2]->Text(), "20");
  EXPECT_EQ(option->LIST_TXT_LINE_RIGHT[3]->Text(), "91");
}

TEST_F(OptionBoardTest, NewRecordOpensWithoutFlashAndASliderMoveFlashesAtOnce) {
  option->OpenOptionBoard();
  EXPECT_FLOAT_EQ(option->SLIDER_FLASH_TIME->Value(), 0.75f);
  EXPECT_FLOAT_EQ(option->SLIDER_FLASH_BRIGHTNESS->Value(), 0.75f);
  EXPECT_FLOAT_EQ(option->SLIDER_VOLUME_BGM->Value(), 0.5f);
  EXPECT_FLOAT_EQ(option->SLIDER_VOLUME_SE->Value(), 0.5f);
  EXPECT_EQ(option->LIST_TXT_LINE_RIGHT[1]->Text(), "75");
  // Opening fills the sliders from the record. That must not pass for a move by the player, or the
  // screen would flash whenever the board opens.
  EXPECT_FLOAT_EQ(option->GetFlashCount(), 0);
  app->Step(1);
  EXPECT_FLOAT_EQ(FlashOpacity(), 0);

  option->SLIDER_FLASH_BRIGHTNESS->SetValue(0.6f);
  // The counter starts at the flash time, 0.75 seconds, even though the brightness slider was the
  // one moved; the brightness of 0.6 sets just the height of the fade.
  EXPECT_FLOAT_EQ(option->GetFlashCount(), 0.75f);
  app->Step(1);
  // Fades linearly from the brightness over the flash time.
  EXPECT_NEAR(FlashOpacity(), (0.75f - kDt) / 0.75f * 0.6f, 1e-4);
  // With the frame above this makes 25 frames of 1/60 second, about 0.417 seconds. What is left is
  // 0.333 / 0.75 * 0.6, an opacity near 0.267.
  app->StepSeconds(0.4);
  EXPECT_NEAR(FlashOpacity(), (0.75f - 25 * kDt) / 0.75f * 0.6f, 1e-3);
  // Only about 0.333 seconds of the flash remain, so this runs past its end. Counter and opacity
  // must then stop at exactly 0 and not go negative.
  app->StepSeconds(0.5);
  EXPECT_FLOAT_EQ(FlashOpacity(), 0);
  EXPECT_FLOAT_EQ(option->GetFlashCount(), 0);

  // A flash time of 0 shows nothing at all.
  option->SLIDER_FLASH_TIME->SetValue(0);
  app->Step(1);
  // With a length of 0 the fraction used in the checks above would divide by zero, so this case
  // needs its own check.
  EXPECT_FLOAT_EQ(FlashOpacity(), 0);

  // Reopening puts out a running flash.
  option->SLIDER_FLASH_TIME->SetValue(1);
  // No frame is stepped between the slider move and the reopening. The counter can therefore reach
  // 0 only through closing and opening, not because time ran out.
  option->CloseOptionBoard();
  option->OpenOptionBoard();
  EXPECT_FLOAT_EQ(option->GetFlashCount(), 0);
}

TEST_F(OptionBoardTest, ChosenLayoutMovesTheFrameAtOnceAndThePanelsOnClose) {
  auto* panels = Scenes::Root().GetComponentInChildren<InputPanelManager>(true);
  // Asserted because a null pointer here would crash the later checks instead of failing them.
  ASSERT_NE(panels, nullptr);
  option->BtnOpenOptionBoard();
  // The record starts with layout 0, whose button stands at x = 0, so the frame has a real
  // distance to move to button 13.
  EXPECT_EQ(option->IMG_INPUT_PATTERN_FRAME->LocalPosition().x, 0);
  InputPatternButton* b13 = option->LIST_INPUT_PATTERN_BTN[13];
  option->LIST_INPUT_PATTERN_BTN[13]->GetNode()->GetComponent<UiButton>()->Click();
  EXPECT_EQ(Record().mInputTypeIndex, 13);
  EXPECT_FLOAT_EQ(option->IMG_INPUT_PATTERN_FRAME->LocalPosition().x,
                  b13->GetNode()->LocalPosition().x);
  EXPECT_FLOAT_EQ(option->IMG_INPUT_PATTERN_FRAME->LocalPosition().y,
                  b13->GetNode()->LocalPosition().y);
  // While the board is open the choice lives in the record and the frame; the input panels keep
  // the old layout until the close button applies it.
  EXPECT_EQ(panels->GetTypeIndex(), 0);
  option->BtnCloseOptionBoard();
  EXPECT_EQ(panels->GetTypeIndex(), 13);
  EXPECT_FALSE(option->GetNode()->ActiveSelf());
  // The layout buttons carry the pictures of their layouts.
  auto* img = b13->GetNode()->GetComponent<UiImage>();
  ASSERT_NE(img, nullptr);
  EXPECT_NE(img->GetSprite(), nullptr);
  // Comparing with button 0 catches the case where all buttons show one shared picture, which the
  // null check alone would let through.
  EXPECT_NE(img->GetSprite(),
            option->LIST_INPUT_PATTERN_BTN[0]->GetNode()->GetComponent<UiImage>()->GetSprite());
}

TEST_F(OptionBoardTest, OpensScrolledToTheTopWithTheCloseButtonOnTheOptionButton) {
  option->OpenOptionBoard();
  app->Step(1);
  // Position 1 is the top of the list and 0 its end, so 0.2 leaves it far down and the reopening
  // has something to undo.
  option->SCROLL_VIEW->SetNormalizedPosition(0.2f);
  option->CloseOptionBoard();
  option->OpenOptionBoard();
  EXPECT_FLOAT_EQ(option->SCROLL_VIEW->NormalizedPosition(), 1);
  // World positions are compared because local ones depend on each button's parent. Matching
  // places let a second tap on the same spot close the board again.
  const Vec3 a = option->BTN_CLOSE->GetNode()->WorldPosition();
  const Vec3 b = option->BTN_OPTION->GetNode()->WorldPosition();
  EXPECT_NEAR(a.x, b.x, 1e-3);
  EXPECT_NEAR(a.y, b.y, 1e-3);
}

TEST_F(OptionBoardTest, WorldStandsStillWhileOpenAndTheBackKeyTogglesInPlay) {
  StartApp("en", 1.0f / 30.0f);  // a stretch of a run: coarser frames
  OpenMainScene();
  app->StepSeconds(0.8);
  ASSERT_EQ(world->GetState(), WorldManager::STATE::TITLE_MAIN);
  // A hero move on the title starts the run, and the three seconds after it bring the game into
  // its main state.
  world->BtnHeroMove(false);
  app->StepSeconds(3);
  ASSERT_EQ(world->GetState(), WorldManager::STATE::GAME_MAIN);
  const float magma = world->GetMagmaPosition();
  const float playTime = world->GetResultData().mPlayTime;
  // The magma must already have moved. If it still stood at 0, the equality check after the pause
  // would prove nothing.
  ASSERT_GT(magma, 0);

  world->BackKeyAction();
  ASSERT_TRUE(option->IsOpenOptionBoard());
  // Five seconds is longer than the run so far, so a world that kept moving would differ clearly
  // from the values taken above.
  app->StepSeconds(5);
  EXPECT_FLOAT_EQ(world->GetMagmaPosition(), magma);
  EXPECT_FLOAT_EQ(world->GetResultData().mPlayTime, playTime);
  EXPECT_EQ(world->GetState(), WorldManager::STATE::GAME_MAIN);
  world->BackKeyAction();
  EXPECT_FALSE(option->IsOpenOptionBoard());
  // One frame is enough to show that closing resumes the run, and the greater-than checks need no
  // exact speed.
  app->Step(1);
  EXPECT_GT(world->GetMagmaPosition(), magma);
  EXPECT_GT(world->GetResultData().mPlayTime, playTime);
}

TEST_F(OptionBoardTest, TheBackKeyTogglesTheBoardOnTheResult) {
  StartApp("en", 1.0f / 30.0f);
  OpenMainScene();
  app->StepSeconds(0.8);
  // The run is played to its result first, since the back key is handled by the world and depends
  // on the state it is in.
  PlayShortRun(*app, *world);
  // Through the scene's back key too, once per press.
  const int oks = Plays("Sounds/se_ok");
  world->BackKeyAction();
  EXPECT_TRUE(option->IsOpenOptionBoard());
  EXPECT_EQ(Plays("Sounds/se_ok"), oks + 1);
  const int cancels = Plays("Sounds/se_cancel");
  world->BackKeyAction();
  EXPECT_FALSE(option->IsOpenOptionBoard());
  EXPECT_EQ(Plays("Sounds/se_cancel"), cancels + 1);
}

TEST_F(OptionBoardTest, LinkButtonsOpenTheirAddresses) {
  option->OpenOptionBoard();
  // The list of opened addresses may already hold entries, so the checks index from its size
  // before the clicks.
  const size_t before = System::OpenedUrls().size();
  option->BTN_REVIEW->Click();
  option->BTN_QUENLOWS_GAMES->Click();
  option->BTN_QUENLOWS_TWITTER->Click();
  option->BTN_PRIVACY_POLICY->Click();
  const auto& urls = System::OpenedUrls();
  ASSERT_EQ(urls.size(), before + 4);
  EXPECT_EQ(urls[before + 1], OptionBoard::DEVELOPER_URL);
  EXPECT_EQ(urls[before + 2], OptionBoard::TWITTER_URL);
  EXPECT_EQ(urls[before + 3], OptionBoard::PRIVACY_POLICY_URL);
  // The review address has no constant to compare with here; it is just required to differ from
  // the developer's.
  EXPECT_NE(urls[before], urls[before + 1]);
}

TEST_F(OptionBoardTest, LanguageSwitchFlipsTheGameAndRestartsFromTheBootScene) {
  Record().mTotalPlayNum = 5;  // boots back into the main scene
  option->OpenOptionBoard();
  option->BtnLanguage();
  EXPECT_FALSE(Global::Instance().IsEnglish());
  // The stored language is a number: 2 goes with Japanese and 1 with English, as the second switch
  // below shows.
  EXPECT_EQ(Record().mLanguage, 2);
  app->Step(3);
  EXPECT_EQ(Scenes::Current(), "MainScene");
  // The restart has loaded the scene again, so the board is looked up afresh instead of using the
  // fixture's pointer from before the switch.
  auto* again = Scenes::Root().GetComponentInChildren<OptionBoard>(true);
  ASSERT_NE(again, nullptr);
  again->OpenOptionBoard();
  EXPECT_EQ(again->LIST_TITLE_BAR[0]->TXT_LABEL->Text(), "入力レイアウト");
  again->BtnLanguage();
  EXPECT_TRUE(Global::Instance().IsEnglish());
  EXPECT_EQ(Record().mLanguage, 1);
}

// The centre of a widget's rectangle on the canvas, where a finger taps it.
Vec2 CentreOf(const Node* n) {
  Vec2 k[4];
  // Corners 0 and 2 lie diagonally opposite, so their average is the centre. The node must carry a
  // UiRect, since the result is used without a null check.
  n->GetComponent<UiRect>()->WorldCorners(k);
  return {(k[0].x + k[2].x) / 2, (k[0].y + k[2].y) / 2};
}

TEST_F(OptionBoardTest, DataResetAsksForASecondTapAndErasesOnlyThen) {
  Record().mTotalPlayNum = 5;
  Record().mCoinNum = 300;
  // The record is written out first, so that the file checks below tell a kept save from an erased
  // one.
  Global::Instance().SaveSystemSD();
  ASSERT_TRUE(Files::Exists(Global::Instance().SystemSavePath()));
  option->OpenOptionBoard();
  app->Step(1);
  const Vec2 reset = CentreOf(option->BTN_DATA_RESET->GetNode());
  const Vec2 banner = CentreOf(option->BTN_DATA_RESET->GetNode()->Parent()->Find("banner"));
  // The version line serves as a spot with no button under it, to show that a tap on nothing also
  // withdraws the question.
  const Vec2 version = CentreOf(option->TXT_VERSION->GetNode());
  auto expectKept = [&] {
    EXPECT_TRUE(Files::Exists(Global::Instance().SystemSavePath()));
    EXPECT_EQ(Record().mCoinNum, 300);
    EXPECT_EQ(Scenes::Current(), "MainScene");
  };
  auto firstTap = [&] {
    const int oks = Plays("Sounds/se_ok");
    app->Tap(reset);
    EXPECT_TRUE(option->IsDataResetAsked());
    EXPECT_EQ(option->TXT_DATA_RESET->Text(), "TAP AGAIN TO ERASE");
    EXPECT_EQ(Plays("Sounds/se_ok"), oks + 1);
    // The frames give a wrongly triggered erase or scene change time to show before expectKept
    // looks.
    app->Step(2);
    expectKept();
  };

  // Whatever comes between the two taps other than the second tap puts the text back, and the
  // next tap asks again.
  struct Case {
    const char* what;
    std::function<void()> between;
  };
  // Each case must leave the board open and the question withdrawn, because the next round starts
  // with firstTap again. The first one waits 3.05 seconds to be just past the three-second limit.
  const Case cases[] = {
      {"three seconds pass", [&] { app->StepSeconds(3.05); }},
      {"a tap on the banner button", [&] { app->Tap(banner); }},
      {"a tap on no button", [&] { app->Tap(version); }},
      {"the board closes",
       [&] {
         option->BtnCloseOptionBoard();
         option->OpenOptionBoard();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    firstTap();
    c.between();
    EXPECT_FALSE(option->IsDataResetAsked());
    EXPECT_EQ(option->TXT_DATA_RESET->Text(), "DATA RESET");
    expectKept();
  }

  // Two taps within the three seconds erase everything and boot into the tutorial.
  firstTap();
  // With the two frames inside firstTap this is still under three seconds, so the next tap counts
  // as the second one.
  app->StepSeconds(2.5);
  const int ngs = Plays("Sounds/se_ng");
  app->Tap(reset);
  EXPECT_EQ(Plays("Sounds/se_ng"), ngs + 1);
  EXPECT_FALSE(Files::Exists(Global::Instance().SystemSavePath()));
  EXPECT_FALSE(Files::Exists(Global::Instance().SystemSaveBkPath()));
  EXPECT_EQ(Record().mCoinNum, 0);
  app->Step(3);
  // The play count of 5 set at the start would have led back to the main scene; arriving in the
  // tutorial shows the boot saw an empty record.
  EXPECT_EQ(Scenes::Current(), "TutorialScene");
}

// The question in both languages, for people to look at (build/<preset>/screenshots).
class DataResetPictures : public BoardsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DataResetPictures, TheButtonAsksForTheSecondTap) {
  const std::string lang = GetParam();
  StartApp(lang);
  OpenMainScene();
  option->OpenOptionBoard();
  app->Step(1);
  option->BTN_DATA_RESET->Click();
  EXPECT_EQ(option->TXT_DATA_RESET->Text(),
            lang == "en" ? OptionBoard::DATA_RESET_ASK_ENG : OptionBoard::DATA_RESET_ASK_JPN);
  // The frames draw the new text before the picture is taken, and they are far too few to reach
  // the three-second limit.
  app->Step(2);
  EXPECT_TRUE(option->IsDataResetAsked());
  ASSERT_TRUE(app->SavePng(ScreenshotPath("sends_datareset_ask_" + lang + ".png")));
}

// The language is part of the picture's file name, so the two runs do not overwrite each other.
INSTANTIATE_TEST_SUITE_P(Languages, DataResetPictures, ::testing::Values("en", "ja"));

}  // namespace
}  // namespace qf::test

namespace qf::test {
namespace {

// A record without one of the two keys reads as an empty string and so does not match, instead of
// raising an error.
int CountAdCalls(const char* ad, const char* call) {
  int n = 0;
  for (const auto& c : AdNetwork::Calls())
    if (c.value("ad", "") == ad && c.value("call", "") == call) ++n;
  return n;
}

TEST_F(OptionBoardTest, BannerButtonShowsOrHidesTheBannerAtRandom) {
  AdNetworkManager::Instance().LoadBanner(true);  // as the boot scene does
  option->OpenOptionBoard();
  int shows = 0, hides = 0;
  // Twenty presses make a one-sided result very unlikely: with even odds it would happen about
  // once in 524,000 runs.
  for (int i = 0; i < 20; ++i) {
    // The counts are taken anew before each press, so the banner's loading and earlier rounds do
    // not enter the difference.
    const int s0 = CountAdCalls("banner", "show"), h0 = CountAdCalls("banner", "hide");
    const int oks = Plays("Sounds/se_ok");
    option->BtnBanner();
    EXPECT_EQ(Plays("Sounds/se_ok"), oks + 1);
    const int s = CountAdCalls("banner", "show") - s0, h = CountAdCalls("banner", "hide") - h0;
    EXPECT_EQ(s + h, 1) << i;  // exactly one of the two each time
    shows += s;
    hides += h;
    app->Step(3);
  }
  EXPECT_GT(shows, 0);
  EXPECT_GT(hides, 0);
}

}  // namespace
}  // namespace qf::test

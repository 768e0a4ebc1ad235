// The texts a run leaves behind: play time, result messages in both languages and both forms,
// full-width numbers.
#include <gtest/gtest.h>

#include <cctype>

#include "services/MyStringUtil.h"
#include "ui/DebugBanner.h"
#include "ui/InfoBoard.h"
#include "ui/StringConverter.h"

namespace qf {
namespace {

// English shows hours, minutes and seconds in every case, with the hour unpadded. Japanese leaves
// out the larger units while they are zero, but once hours appear, zero minutes stay: 3600 gives
// "1時間00分00秒". Seconds keep two digits in both.
TEST(TimeText, BothLanguages) {
  struct Case {
    int sec;
    const char* eng;
    const char* jpn;
  };
  // The rows sit on each side of the carries, 59 to 60 and up to 3600. The last is 360061 seconds,
  // which is 100 hours (360000) plus 61 seconds, hence 100:01:01.
  const Case cases[] = {
      {0, "0:00:00", "00秒"},
      {5, "0:00:05", "05秒"},
      {59, "0:00:59", "59秒"},
      {60, "0:01:00", "01分00秒"},
      {125, "0:02:05", "02分05秒"},
      {3600, "1:00:00", "1時間00分00秒"},
      {3725, "1:02:05", "1時間02分05秒"},
      {36000 * 10 + 61, "100:01:01", "100時間01分01秒"},  // hours take what they need
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MyStringUtil::CreateTimeStr(c.sec, true), c.eng) << c.sec;
    EXPECT_EQ(MyStringUtil::CreateTimeStr(c.sec, false), c.jpn) << c.sec;
  }
}

// Every way a run ends, as the result panel and the share text tell it.
TEST(ResultMessage, EveryEndInBothLanguages) {
  struct Case {
    const char* what;
    MonsterId::ID attacker;
    int lastMoveDir;
    const char* engPanel;
    const char* jpnPanel;
  };
  // A lastMoveDir of -1 wins over the attacker, so SLIME and MOLER both read as an attack from the
  // back. With 0 or 1 the attacker picks the words, and PLANT falls through to the general
  // "Damage" ending.
  const Case cases[] = {
      {"walked into a striking bat", MonsterId::BAT, 1,
       " - Time : 42sec.\r\n - Coin : 7G.\r\n - Last : Bat clash.",
       " ・プレイ時間　42秒\r\n ・取得コイン　7Ｇ\r\n ・最後は、バットが顔面にぶつかった。"},
      {"stepped back into a monster", MonsterId::SLIME, -1,
       " - Time : 42sec.\r\n - Coin : 7G.\r\n - Last : Attack from the back.",
       " ・プレイ時間　42秒\r\n ・取得コイン　7Ｇ\r\n ・最後は、背後からの攻撃に敗れた。"},
      {"stepped back into a striking monster still reads as the back", MonsterId::MOLER, -1,
       " - Time : 42sec.\r\n - Coin : 7G.\r\n - Last : Attack from the back.",
       " ・プレイ時間　42秒\r\n ・取得コイン　7Ｇ\r\n ・最後は、背後からの攻撃に敗れた。"},
      {"hopped on a floor needle", MonsterId::NEEDLE_UP, 0,
       " - Time : 42sec.\r\n - Coin : 7G.\r\n - Last : Skewering with a needle.",
       " ・プレイ時間　42秒\r\n ・取得コイン　7Ｇ\r\n ・最後は、床の針を踏んだ。"},
      {"struck after bouncing off a mushroom", MonsterId::MUSH, 0,
       " - Time : 42sec.\r\n - Coin : 7G.\r\n - Last : Mushroom spore.",
       " ・プレイ時間　42秒\r\n ・取得コイン　7Ｇ\r\n ・最後は、キノッピの胞子で苦しくなった。"},
      {"caught by the magma", MonsterId::MAGMA, 0,
       " - Time : 42sec.\r\n - Coin : 7G.\r\n - Last : Burned by magma.",
       " ・プレイ時間　42秒\r\n ・取得コイン　7Ｇ\r\n ・最後は、マグマで焼けた。"},
      {"a kind without words of its own", MonsterId::PLANT, 1,
       " - Time : 42sec.\r\n - Coin : 7G.\r\n - Last : Damage.",
       " ・プレイ時間　42秒\r\n ・取得コイン　7Ｇ\r\n ・最後は、やられた。"},
  };
  for (const Case& c : cases) {
    // The 57 is the position reached. The panel form leaves it out, so none of the expected texts
    // contain it; the share form is the one that prints it.
    EXPECT_EQ(MyStringUtil::CreateResultMessage(true, 42, 57, 7, c.attacker, c.lastMoveDir, false),
              c.engPanel)
        << c.what;
    EXPECT_EQ(MyStringUtil::CreateResultMessage(false, 42, 57, 7, c.attacker, c.lastMoveDir, false),
              c.jpnPanel)
        << c.what;
  }
}

// The position splits by tens into floor and step: 57 is floor 5, step 7.
TEST(ResultMessage, ShareFormReadsFloorAndStep) {
  EXPECT_EQ(MyStringUtil::CreateResultMessage(true, 42, 57, 7, MonsterId::GHOST, 1, true),
            "Score 5F.7(7G,42sec). Ghost surprise.");
  EXPECT_EQ(MyStringUtil::CreateResultMessage(false, 42, 57, 7, MonsterId::GHOST, 1, true),
            "42秒かけて7G獲得。5階7歩に到達したが、最後はゴーストにビックリした。");
  // An exact multiple of ten starts the next floor at step 0, so 10 reads as 1F.0 and not as step
  // 10 of floor 0.
  EXPECT_EQ(MyStringUtil::CreateResultMessage(true, 3, 10, 0, MonsterId::MAGMA, 0, true),
            "Score 1F.0(0G,3sec). Burned by magma.");
  // The -1 direction hides the attacker in the share form too, so CACTUS is not mentioned.
  EXPECT_EQ(MyStringUtil::CreateResultMessage(false, 3, 10, 0, MonsterId::CACTUS, -1, true),
            "3秒かけて0G獲得。1階0歩に到達したが、最後は背後からの攻撃に敗れた。");
}

// Every way a run can end, in both languages and both forms, ends its sentence with one stop.
TEST(ResultMessage, NeverTwoFullStops) {
  // Both end values of the enum are included, so they too must produce a finished sentence.
  for (int id = MonsterId::ZERO; id <= MonsterId::NUM; ++id) {
    for (int dir : {-1, 0, 1}) {
      for (bool tweet : {false, true}) {
        const auto mns = static_cast<MonsterId::ID>(id);
        const std::string eng = MyStringUtil::CreateResultMessage(true, 1, 11, 0, mns, dir, tweet);
        const std::string jpn = MyStringUtil::CreateResultMessage(false, 1, 11, 0, mns, dir, tweet);
        // A closing phrase that brings its own stop would show up here as a doubled one. The dot
        // inside the score "1F.1" stands alone and does not trip the search.
        EXPECT_EQ(eng.find(".."), std::string::npos) << eng;
        EXPECT_TRUE(eng.ends_with(".")) << eng;
        EXPECT_EQ(jpn.find("。。"), std::string::npos) << jpn;
        EXPECT_TRUE(jpn.ends_with("。")) << jpn;
      }
    }
  }
}

// True when text has the shape of pattern, where '9' stands for any digit.
bool Shaped(const std::string& text, const std::string& pattern) {
  // Equal lengths are needed before the loop, which uses one index for both strings.
  if (text.size() != pattern.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    // The cast matters because isdigit is undefined for negative char values, which bytes of
    // non-ASCII text can be.
    if (pattern[i] == '9' ? !std::isdigit(static_cast<unsigned char>(text[i]))
                          : text[i] != pattern[i])
      return false;
  }
  return true;
}

// The digits depend on the clock, so the checks compare the shape of the text and not its value.
TEST(TimestampText, FormatsNowInUtcOrLocalTime) {
  const std::string year = MyStringUtil::CreateTimestampStr("%Y", true);
  EXPECT_TRUE(Shaped(year, "9999")) << year;
  const std::string stamp = MyStringUtil::CreateTimestampStr("%Y-%m-%d %H:%M", false);
  EXPECT_TRUE(Shaped(stamp, "9999-99-99 99:99")) << stamp;
  // Formats that give nothing give nothing, without looping.
  EXPECT_EQ(MyStringUtil::CreateTimestampStr("", true), "");
  // %p is the AM/PM mark, which some locales leave empty; this line needs a locale that has one.
  EXPECT_EQ(MyStringUtil::CreateTimestampStr("%p", true).empty(), false);
}

TEST(HeaderText, CoinsAndBestScore) {
  EXPECT_EQ(InfoBoard::CoinText(120), "120G");
  EXPECT_EQ(InfoBoard::CoinText(0), "0G");
  EXPECT_EQ(InfoBoard::BestScoreText(0), "BEST SCORE 0F.0");
  // The same split by tens as in the share text: 123 is floor 12, step 3.
  EXPECT_EQ(InfoBoard::BestScoreText(123), "BEST SCORE 12F.3");
}

TEST(FullwidthNumbers, DigitsAndPadding) {
  EXPECT_EQ(StringConverter::Digit1Num2FullwidthStr(0), "０");
  EXPECT_EQ(StringConverter::Digit1Num2FullwidthStr(9), "９");
  // Anything outside 0 to 9 becomes one full-width space, which takes the same room as a digit.
  EXPECT_EQ(StringConverter::Digit1Num2FullwidthStr(10), "　");
  EXPECT_EQ(StringConverter::Digit1Num2FullwidthStr(-1), "　");
  // Zero still takes one place, a case that counting by repeated division by ten would miss.
  EXPECT_EQ(StringConverter::CountDigit(0), 1);
  EXPECT_EQ(StringConverter::CountDigit(9), 1);
  EXPECT_EQ(StringConverter::CountDigit(10), 2);
  EXPECT_EQ(StringConverter::CountDigit(999), 3);
  EXPECT_EQ(StringConverter::CountDigit(1000), 4);
  EXPECT_EQ(StringConverter::CountDigit(999999999), 9);
  // The flag puts the digits on the left. Three places less one digit leaves two copies of the pad
  // string, in front here and behind in the next line.
  EXPECT_EQ(StringConverter::Num2FullwidthStr(7, false, 3, "　"), "　　７");
  EXPECT_EQ(StringConverter::Num2FullwidthStr(7, true, 3, "　"), "７　　");
  // The width is a minimum: four digits in two places are all kept, with no padding.
  EXPECT_EQ(StringConverter::Num2FullwidthStr(1234, false, 2, "　"), "１２３４");
  EXPECT_EQ(StringConverter::Num2FullwidthStr(50, false, 4, "_"), "__５０");
}

}  // namespace
}  // namespace qf

namespace qf {
namespace {

TEST(DebugBannerText, ShortestDecimalForm) {
  EXPECT_EQ(DebugBanner::FpsText(60), "60");
  // 59.8f is stored as roughly 59.7999992, so the text must come from the shortest form that suits
  // a float, without the digits a wider type would reveal.
  EXPECT_EQ(DebugBanner::FpsText(59.8f), "59.8");
  EXPECT_EQ(DebugBanner::FpsText(0), "0");
  EXPECT_EQ(DebugBanner::FpsText(0.125f), "0.125");
}

}  // namespace
}  // namespace qf

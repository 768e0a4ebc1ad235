#pragma once
// Game-wide constants.

namespace qf {

class GameConst {
 public:
  GameConst() = delete;

  // Cap of every value that counts up (coins, totals); the started-run counter wraps to 0 here.
  static constexpr int MAX_INT_VALUE = 999999999;
  // Version number sent with every ranking row.
  static constexpr int VERSION_CODE = 2;
  // Width of one step of a floor, in stage units.
  static constexpr float BLOCK_SIZE = 12.0f;

  // Sharing a result: frames to wait at most for the screenshot, the hashtags of the share
  // text, and the short download link that travels beside it (a build setting).
  static constexpr int SS_WAIT_COUNT = 120;
  static constexpr const char* TWEET_TAG_ENG = "#QuilbyFardon";
  static constexpr const char* TWEET_TAG_JPN = "#QuilbyFardon #クイルビーファードン";
#ifdef QF_APP_URL_REDIRECT_SHORT
  static constexpr const char* APP_URL_REDIRECT_SHORT = QF_APP_URL_REDIRECT_SHORT;
#else
  static constexpr const char* APP_URL_REDIRECT_SHORT = "https://quilbyfardon.example/dl";
#endif

  // How to climb, said in the tutorial and on the title while the best score is below
  // CLIMB_HINT_BEST_SCORE (a player who has reached floor 2 knows it).
  static constexpr const char* CLIMB_HINT_ENG = "Hop on step 8 to climb!";
  static constexpr const char* CLIMB_HINT_JPN = "8歩目でジャンプすると上の階へ！";
  static constexpr int CLIMB_HINT_BEST_SCORE = 20;

  // Tall phones (at least twice as high as wide): the top edge groups move down and the bottom
  // ones up by these amounts, clear of the notch and the home bar.
  static constexpr float LONG_PHONE_TOP = -8.0f;
  static constexpr float LONG_PHONE_BOTTOM = 14.0f;
  // The game's store page, opened by the review button (a build setting).
#ifdef QF_APP_URL
  static constexpr const char* APP_URL = QF_APP_URL;
#else
  static constexpr const char* APP_URL = "https://quilbyfardon.example/store";
#endif

  // Shop caps and advert pacing: runs per full-screen advert without ad guards, the chance that
  // a result offers the rewarded coin bonus, and the rewarded-video service's game id (a build
  // setting: -DQF_REWARD_ADS_GAME_ID=\"...\") and placement.
  static constexpr int MAX_MAGMA_GUARD_NUM = 10;
  static constexpr int MAX_AD_GUARD_NUM = 2;
  static constexpr int AD_INTERSTITIAL_INTERVAL = 3;
  static constexpr float REWARD_ADS_RATIO = 0.4f;
#ifdef QF_REWARD_ADS_GAME_ID
  static constexpr const char* REWARD_ADS_GAME_ID = QF_REWARD_ADS_GAME_ID;
#else
  static constexpr const char* REWARD_ADS_GAME_ID = "house-rewarded-0000000";
#endif
  static constexpr const char* REWARD_ADS_PLACEMENT_ID = "rewardedVideo";
  static constexpr bool REWARD_ADS_TEST_MODE = false;
};

}  // namespace qf

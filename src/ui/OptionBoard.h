#pragma once
// The options screen: a scrolling list with the eighteen input layouts, the flash length and
// brightness of a touch, the music and effect volumes and the credits, then four link buttons.
// Under the list stand the language switch, the data reset and the banner button. While the
// board is open the world stands still (the world asks IsOpenOptionBoard every frame).
//
// The data reset asks first: a tap turns its text into "TAP AGAIN TO ERASE" for
// DATA_RESET_ASK_TIME seconds, and only a second tap within them erases. Anything else puts the
// text back: the time running out, a tap anywhere else, another button, the board closing.
//
// The list is built at the first opening, in the language of that moment. y runs downwards from
// the top of the scrolled content (0) in canvas units.
//
// BuildOptionBoard(parent, optionButton) makes the board under `parent`, a full-screen canvas
// node drawn above everything else; the board's close button is moved onto `optionButton`
// whenever the board opens. Set onInputTypeChosen on the result.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Node.h"

namespace qf {

class InputPatternButton;
class OptionTitleBar;
class UiButton;
class UiImage;
class UiRect;
class UiScrollView;
class UiSlider;
class UiText;

class OptionBoard : public Component {
 public:
  static constexpr float TXT_LINE_SCALE = 0.4f;
  static constexpr float TITLE_BAR_HEIGHT = 18.0f;
  static constexpr float TXT_LINE_HEIGHT = 8.0f;
  static constexpr float ITEM_INTERVAL = 16.0f;
  static constexpr float FOOTER_HEIGHT = 100.0f;
  static constexpr float SLIDER_OFFSET_TOP = 16.0f;
  static constexpr float SLIDER_OFFSET_BOTTOM = 16.0f;
  static constexpr float BUTTON_HEIGHT = 24.0f;

  static constexpr const char* VERSION_TEXT = "VER 1.0.1";
  static constexpr float DATA_RESET_ASK_TIME = 3.0f;
  static constexpr const char* DATA_RESET_ASK_ENG = "TAP AGAIN TO ERASE";
  static constexpr const char* DATA_RESET_ASK_JPN = "もう一度押すと消去";
  // Link addresses; build settings (-DQF_DEVELOPER_URL=\"...\" and so on). The store page is
  // the game's APP_URL.
#ifdef QF_DEVELOPER_URL
  static constexpr const char* DEVELOPER_URL = QF_DEVELOPER_URL;
#else
  static constexpr const char* DEVELOPER_URL = "https://quilbyfardon.example.org/games";
#endif
#ifdef QF_TWITTER_URL
  static constexpr const char* TWITTER_URL = QF_TWITTER_URL;
#else
  static constexpr const char* TWITTER_URL = "https://quilbyfardon.example.org/social";
#endif
#ifdef QF_PRIVACY_POLICY_URL
  static constexpr const char* PRIVACY_POLICY_URL = QF_PRIVACY_POLICY_URL;
#else
  static constexpr const char* PRIVACY_POLICY_URL = "https://quilbyfardon.example.org/privacy";
#endif

  UiButton* BTN_OPTION = nullptr;
  UiButton* BTN_CLOSE = nullptr;
  Node* DEBUG_BUTTONS = nullptr;
  // Lays the touch panels out for the layout chosen, when the board closes (the panels are the
  // scene's, above this board's folder).
  std::function<void(int inputTypeIndex)> onInputTypeChosen;
  UiImage* IMG_FLASH_SCREEN = nullptr;
  UiScrollView* SCROLL_VIEW = nullptr;
  UiRect* CONTENT_RECT = nullptr;
  UiText* TXT_VERSION = nullptr;
  std::vector<OptionTitleBar*> LIST_TITLE_BAR;
  std::vector<UiText*> LIST_TXT_LINE_LEFT;
  std::vector<UiText*> LIST_TXT_LINE_RIGHT;
  std::vector<InputPatternButton*> LIST_INPUT_PATTERN_BTN;
  Node* IMG_INPUT_PATTERN_FRAME = nullptr;
  UiSlider* SLIDER_FLASH_TIME = nullptr;
  UiSlider* SLIDER_FLASH_BRIGHTNESS = nullptr;
  UiSlider* SLIDER_VOLUME_BGM = nullptr;
  UiSlider* SLIDER_VOLUME_SE = nullptr;
  UiButton* BTN_REVIEW = nullptr;
  UiButton* BTN_QUENLOWS_GAMES = nullptr;
  UiButton* BTN_QUENLOWS_TWITTER = nullptr;
  UiButton* BTN_PRIVACY_POLICY = nullptr;
  // The data reset button and its text (which asks for the second tap).
  UiButton* BTN_DATA_RESET = nullptr;
  UiText* TXT_DATA_RESET = nullptr;

  void BtnOpenOptionBoard();
  void BtnCloseOptionBoard();
  bool IsOpenOptionBoard() const { return mOpenFlg; }
  void OpenOptionBoard();
  void CloseOptionBoard();
  void ChangeInputType(int typeIndex);

  void OnSliderValueChangedFlashTime(float value);
  void OnSliderValueChangedFlashBrightness(float value);
  void OnSliderValueChangedVolumeBgm(float value);
  void OnSliderValueChangedVolumeSe(float value);
  void DoFlash();

  void BtnBanner();
  void BtnLanguage();
  // The first tap asks, a second one within DATA_RESET_ASK_TIME erases.
  void BtnDataReset();
  // A press began on the data reset button (a press anywhere else takes the question back).
  void PressDataReset() { mDataResetPressFlg = true; }
  void BtnReview();
  void BtnQuenlowsGames();
  void BtnQuenlowsTwitter();
  void BtnPrivacyPolicy();

  void Update(float dt) override;
  void CheckWiring(WiringCheck& w) const override;

  // A slider value as the record stores it: the whole part of v * 100 + 0.5.
  static int SliderToSetting(float v);
  float GetFlashCount() const { return mFlashCount; }
  // The data reset waits for its second tap.
  bool IsDataResetAsked() const { return mDataResetAskFlg; }
  bool IsInit() const { return mInitFlg; }
  // The layout chosen on the board (applied to the touch panels when it closes).
  int GetChosenInputType() const;

 private:
  void InitOptionBoard();
  OptionTitleBar* GetTitleBar(int index, float posY);
  UiText* GetLeftTextLine(int index, float posY);
  UiText* GetRightTextLine(int index, float posY);
  InputPatternButton* GetInputPatternButton(int index, float posX, float posY);
  static void SetValueText(UiText* txt, int value);
  // Puts the data reset's own text back; the next tap asks again.
  void CancelDataReset();

  bool mOpenFlg = false;
  bool mInitFlg = false;
  float mFlashCount = 0;
  bool mDataResetAskFlg = false;    // the data reset waits for its second tap
  float mDataResetCount = 0;        // seconds left for it
  bool mDataResetPressFlg = false;  // this frame's press began on the data reset button
  std::string mDataResetStr;        // the button's own text while it asks
  UiText* mTxtFlashTimeValue = nullptr;
  UiText* mTxtFlashBrightnessValue = nullptr;
  UiText* mTxtVolumeBgmValue = nullptr;
  UiText* mTxtVolumeSeValue = nullptr;
};

OptionBoard* BuildOptionBoard(Node& parent, UiButton* optionButton);

}  // namespace qf

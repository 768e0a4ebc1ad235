/*
 * Builds and runs the option screen: layout choice, flash and volume sliders, credits, links,
 * language and data reset. BuildOptionBoard creates the fixed parts and one template for each kind
 * of row, and returns the board hidden. The first OpenOptionBoard has InitOptionBoard copy the
 * templates and place everything down the list; each opening then loads the saved settings into
 * the widgets. Slider handlers write straight into the system save record and pass the value on to
 * the shared flash setting or the audio. Update drives two countdowns, the flash preview and the
 * pending data-reset question.
 */
#include "ui/OptionBoard.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/GameConst.h"
#include "core/MyNodeUtil.h"
#include "core/UiPalette.h"
#include "persistence/Global.h"
#include "platform/core/Input.h"
#include "platform/core/Scenes.h"
#include "platform/core/System.h"
#include "platform/core/Wiring.h"
#include "platform/render/Resources.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiText.h"

#include "core/MyImageUtil.h"
#include "core/OptionTitleBar.h"
#include "core/RandomManager.h"
#include "core/RowPool.h"
#include "services/AdNetworkManager.h"
#include "services/AudioManager.h"
#include "ui/BoardUi.h"
#include "ui/InputPatternButton.h"

namespace qf {

namespace {

// Keep this a multiple of three. InitOptionBoard finds the height of the grid with 18 / 3 = 6
// rows, and that division drops a partly filled last row.
constexpr int kInputPatternNum = 18;

// One credit entry: heading, name in both languages, site address.
struct Credit {
  const char* headEng;
  const char* headJpn;
  const char* nameEng;
  const char* nameJpn;
  // Shown as plain text under the name, the same in both languages; nothing here opens it.
  const char* site;
};

// Listed in the order shown. The length 5 is repeated in kCreditGap and in the loop bound of
// InitOptionBoard, so the three change together.
constexpr Credit kCredits[5] = {
    {"SE", "効果音提供", "QF SOUND FORGE", "QFサウンド工房", "quilbyfardon.example.org/se"},
    {"SE", "効果音提供", "NOISE & SQUARE", "ノイズと矩形波", "quilbyfardon.example.org/synth"},
    {"BGM", "BGM提供", "TOWER BAND", "タワー楽団", "quilbyfardon.example.org/bgm"},
    {"TEST PLAY", "テストプレイ", "THE STUDIO TEAM", "スタジオのみんな",
     "quilbyfardon.example.org/team"},
    {"DEVELOPER", "開発者", "QUILBY STUDIO", "クイルビー工房", "quilbyfardon.example.org"},
};

// Gap after each credit entry.
constexpr float kCreditGap[5] = {24, 24, 32, 32, 28};

}  // namespace

// --- buttons ---

void OptionBoard::BtnOpenOptionBoard() {
  PlaySe(SoundId::ID::SE_OK);
  OpenOptionBoard();
}

void OptionBoard::BtnCloseOptionBoard() {
  PlaySe(SoundId::ID::SE_CANCEL);
  CloseOptionBoard();
}

// The draw does not look at whether the banner is up at the moment, so a tap can leave things as
// they were.
void OptionBoard::BtnBanner() {
  CancelDataReset();
  PlaySe(SoundId::ID::SE_OK);
  if (RandomManager::Instance().GetRand() < 0.5f) AdNetworkManager::Instance().ShowBanner();
  else AdNetworkManager::Instance().HideBanner();
}

void OptionBoard::BtnLanguage() {
  CancelDataReset();
  PlaySe(SoundId::ID::SE_OK);
  Global& global = Global::Instance();
  global.SetEnglishFlg(!global.IsEnglish());
  // The record stores the language as 1 for English and 2 for Japanese. It is read back after the
  // flag was flipped, so both agree.
  global.GetSystemSD().mLanguage = global.IsEnglish() ? 1 : 2;
  // The captions are picked once, while the board is built and first opened, so a change of
  // language goes through a scene load instead of rewriting them.
  Scenes::Load("PreTitleScene");
}

// Works in two taps: the first swaps the caption for a question and starts a countdown, the second
// erases the save. Unlike the other buttons it must not call CancelDataReset first, or the second
// tap would only ask again.
void OptionBoard::BtnDataReset() {
  if (!mDataResetAskFlg) {
    // One tap near another button must not erase everything: ask for a second one.
    PlaySe(SoundId::ID::SE_OK);
    // Keep the caption as it stands, so that CancelDataReset can put it back without knowing the
    // language.
    mDataResetStr = TXT_DATA_RESET->Text();
    TXT_DATA_RESET->SetText(Global::Instance().IsEnglish() ? DATA_RESET_ASK_ENG
                                                           : DATA_RESET_ASK_JPN);
    mDataResetCount = DATA_RESET_ASK_TIME;
    mDataResetAskFlg = true;
    return;
  }
  // The answer has been given: clear the question first, so that Update does not go on counting it
  // down.
  mDataResetAskFlg = false;
  mDataResetCount = 0;
  AudioManager::Instance().StopBgm();
  PlaySe(SoundId::ID::SE_NG);
  Global::Instance().DeleteAllSaveData();
  Scenes::Load("PreTitleScene");
}

// Withdraws a pending question and restores the caption. Without one it does nothing, so handlers
// can call it unconditionally; the early return also keeps an mDataResetStr that was never filled
// out of the caption.
void OptionBoard::CancelDataReset() {
  if (!mDataResetAskFlg) return;
  mDataResetAskFlg = false;
  mDataResetCount = 0;
  TXT_DATA_RESET->SetText(mDataResetStr);
}

void OptionBoard::BtnReview() {
  CancelDataReset();
  PlaySe(SoundId::ID::SE_OK);
  System::OpenURL(GameConst::APP_URL);
}

void OptionBoard::BtnQuenlowsGames() {
  CancelDataReset();
  PlaySe(SoundId::ID::SE_OK);
  System::OpenURL(DEVELOPER_URL);
}

void OptionBoard::BtnQuenlowsTwitter() {
  CancelDataReset();
  PlaySe(SoundId::ID::SE_OK);
  System::OpenURL(TWITTER_URL);
}

void OptionBoard::BtnPrivacyPolicy() {
  CancelDataReset();
  PlaySe(SoundId::ID::SE_OK);
  System::OpenURL(PRIVACY_POLICY_URL);
}

// --- opening and closing ---

void OptionBoard::OpenOptionBoard() {
  // World coordinates, because the option button comes from the caller and need not share a parent
  // with the close button. Copied at each opening, so the close button follows if the other has
  // moved.
  BTN_CLOSE->GetNode()->SetWorldPosition(BTN_OPTION->GetNode()->WorldPosition());
  // The rows must exist before the calls below: ChangeInputType reads a layout button's position,
  // and the slider handlers write to the value texts that InitOptionBoard stores.
  if (!mInitFlg) {
    mInitFlg = true;
    InitOptionBoard();
  }
  // A reference to the live record, not a copy: the slider handlers write to it while it is being
  // read here. Each one stores only its own field, so the settings still to be loaded are
  // untouched.
  const SystemSaveData& record = Global::Instance().GetSystemSD();
  ChangeInputType(record.mInputTypeIndex);
  // The sliders run their handlers when their value changes, which refreshes the value texts
  // and the flash setting; the flash they start is put out right after.
  SLIDER_FLASH_TIME->SetValue(record.mFlashTime / 100.0f);
  SLIDER_FLASH_BRIGHTNESS->SetValue(record.mFlashBrightness / 100.0f);
  mFlashCount = 0;
  MyImageUtil::SetOpacity(IMG_FLASH_SCREEN, 0);
  SLIDER_VOLUME_BGM->SetValue(record.mBgmVolume / 100.0f);
  SLIDER_VOLUME_SE->SetValue(record.mSeVolume / 100.0f);
  SCROLL_VIEW->SetNormalizedPosition(1);
  mOpenFlg = true;
  GetNode()->SetActive(true);
}

// The listener is told the layout at every close, changed or not, and while the board still counts
// as open. Withdrawing the question first means that a reopened board starts again from the first
// tap.
void OptionBoard::CloseOptionBoard() {
  CancelDataReset();
  if (onInputTypeChosen) onInputTypeChosen(Global::Instance().GetSystemSD().mInputTypeIndex);
  mOpenFlg = false;
  GetNode()->SetActive(false);
}

// Stores the layout at once and moves the frame onto its button. The range check protects the list
// lookup: with an index outside the list the frame stays where it is.
void OptionBoard::ChangeInputType(int typeIndex) {
  CancelDataReset();
  Global::Instance().GetSystemSD().mInputTypeIndex = typeIndex;
  if (typeIndex < 0 || typeIndex >= static_cast<int>(LIST_INPUT_PATTERN_BTN.size())) return;
  const Vec3 p = LIST_INPUT_PATTERN_BTN[static_cast<size_t>(typeIndex)]->GetNode()->LocalPosition();
  IMG_INPUT_PATTERN_FRAME->SetLocalPosition(p);
}

int OptionBoard::GetChosenInputType() const {
  return Global::Instance().GetSystemSD().mInputTypeIndex;
}

// --- sliders and the flash preview ---

int OptionBoard::SliderToSetting(float v) {
  // Rounds to the nearest hundredth instead of cutting off. A stored 29 becomes 0.29f, which is
  // held as about 0.28999999; times 100 that is 28.999999, which a plain cast would turn into 28.
  // Adding 0.5 before the floor gives 29 again, so opening the board does not shift the settings.
  return static_cast<int>(std::floor(static_cast<double>(v) * 100.0 + 0.5));
}

// The null check matches InitOptionBoard, which keeps whatever the row getter returned, null
// included.
void OptionBoard::SetValueText(UiText* txt, int value) {
  if (txt) txt->SetText(std::to_string(value));
}

// DoFlash comes last because it takes its duration from the shared data, which SetFlashSetting has
// just been given. Time and brightness are handed over as a pair, so the untouched one comes from
// the record.
void OptionBoard::OnSliderValueChangedFlashTime(float value) {
  SystemSaveData& record = Global::Instance().GetSystemSD();
  record.mFlashTime = SliderToSetting(value);
  SetValueText(mTxtFlashTimeValue, record.mFlashTime);
  Global::Instance().GetShareData().SetFlashSetting(record.mFlashTime, record.mFlashBrightness);
  DoFlash();
}

void OptionBoard::OnSliderValueChangedFlashBrightness(float value) {
  SystemSaveData& record = Global::Instance().GetSystemSD();
  record.mFlashBrightness = SliderToSetting(value);
  SetValueText(mTxtFlashBrightnessValue, record.mFlashBrightness);
  Global::Instance().GetShareData().SetFlashSetting(record.mFlashTime, record.mFlashBrightness);
  DoFlash();
}

void OptionBoard::OnSliderValueChangedVolumeBgm(float value) {
  SystemSaveData& record = Global::Instance().GetSystemSD();
  record.mBgmVolume = SliderToSetting(value);
  SetValueText(mTxtVolumeBgmValue, record.mBgmVolume);
  // The record holds hundredths while the audio takes the slider's own value: at 0.5 the record
  // gets 50 and the audio 0.5.
  AudioManager::Instance().SetBgmVolume(value);
}

void OptionBoard::OnSliderValueChangedVolumeSe(float value) {
  SystemSaveData& record = Global::Instance().GetSystemSD();
  record.mSeVolume = SliderToSetting(value);
  SetValueText(mTxtVolumeSeValue, record.mSeVolume);
  AudioManager::Instance().SetSeVolume(value);
}

// Starts the countdown that Update fades out. A flash already running begins again at full length,
// so dragging a slider keeps renewing it.
void OptionBoard::DoFlash() { mFlashCount = Global::Instance().GetShareData().mFlashTime; }

// The reset question is handled before the early return below, since most of the time no flash is
// running and the question must still time out.
void OptionBoard::Update(float dt) {
  if (mDataResetAskFlg) {
    // The question stands for a while, and only until the next tap somewhere else.
    mDataResetCount = std::max(0.0f, mDataResetCount - dt);
    // mDataResetPressFlg spares the press that begins the confirming tap; any other press
    // withdraws the question, as does the end of the countdown.
    if (mDataResetCount <= 0 || (Input::PointerPressed() && !mDataResetPressFlg)) CancelDataReset();
  }
  // Cleared on every update, question or not, so the flag excuses a press for one update only.
  mDataResetPressFlg = false;

  if (mFlashCount <= 0) return;
  const ShareData& share = Global::Instance().GetShareData();
  mFlashCount = std::max(0.0f, mFlashCount - dt);
  // The share of the flash still left, falling to 0: with a time of 0.4 and 0.1 remaining it is
  // 0.25, a quarter of the set brightness. Clamping the count at 0 makes the last step write
  // opacity 0, after which the early return leaves the image clear.
  const float r = share.mFlashTime > 0 ? mFlashCount / share.mFlashTime : 0.0f;
  MyImageUtil::SetOpacity(IMG_FLASH_SCREEN, r * share.mFlashBrightness);
}

// Lists what BuildOptionBoard fills in, much of which is used later without a null check. The four
// value texts are absent because they are only assigned at the first opening.
void OptionBoard::CheckWiring(WiringCheck& w) const {
  w.need(BTN_OPTION, "BTN_OPTION").need(BTN_CLOSE, "BTN_CLOSE");
  w.need(DEBUG_BUTTONS, "DEBUG_BUTTONS").need(IMG_FLASH_SCREEN, "IMG_FLASH_SCREEN");
  w.need(SCROLL_VIEW, "SCROLL_VIEW").need(CONTENT_RECT, "CONTENT_RECT");
  w.need(TXT_VERSION, "TXT_VERSION");
  w.needList(LIST_TITLE_BAR, "LIST_TITLE_BAR").needList(LIST_TXT_LINE_LEFT, "LIST_TXT_LINE_LEFT");
  w.needList(LIST_TXT_LINE_RIGHT, "LIST_TXT_LINE_RIGHT");
  w.needList(LIST_INPUT_PATTERN_BTN, "LIST_INPUT_PATTERN_BTN");
  w.need(IMG_INPUT_PATTERN_FRAME, "IMG_INPUT_PATTERN_FRAME");
  w.need(SLIDER_FLASH_TIME, "SLIDER_FLASH_TIME");
  w.need(SLIDER_FLASH_BRIGHTNESS, "SLIDER_FLASH_BRIGHTNESS");
  w.need(SLIDER_VOLUME_BGM, "SLIDER_VOLUME_BGM").need(SLIDER_VOLUME_SE, "SLIDER_VOLUME_SE");
  w.need(BTN_REVIEW, "BTN_REVIEW").need(BTN_QUENLOWS_GAMES, "BTN_QUENLOWS_GAMES");
  w.need(BTN_QUENLOWS_TWITTER, "BTN_QUENLOWS_TWITTER");
  w.need(BTN_PRIVACY_POLICY, "BTN_PRIVACY_POLICY");
  w.need(BTN_DATA_RESET, "BTN_DATA_RESET").need(TXT_DATA_RESET, "TXT_DATA_RESET");
}

// --- the list ---

OptionTitleBar* OptionBoard::GetTitleBar(int index, float posY) {
  // Index 0 is the template itself; higher indices are copies of it. The same holds for the three
  // getters below.
  return GetPooledRow(LIST_TITLE_BAR, index, 0, posY);
}

UiText* OptionBoard::GetLeftTextLine(int index, float posY) {
  // The scale is passed along because text rows are drawn large and shrunk; the template carries
  // the same scale.
  return GetPooledRow(LIST_TXT_LINE_LEFT, index, 0, posY, TXT_LINE_SCALE);
}

UiText* OptionBoard::GetRightTextLine(int index, float posY) {
  return GetPooledRow(LIST_TXT_LINE_RIGHT, index, 0, posY, TXT_LINE_SCALE);
}

InputPatternButton* OptionBoard::GetInputPatternButton(int index, float posX, float posY) {
  return GetPooledRow(LIST_INPUT_PATTERN_BTN, index, posX, posY);
}

// Lays out the list from top to bottom. y is the running position and becomes more negative with
// each block, so a block that is added or resized moves everything after it. Rows are requested
// from 0 upwards without gaps, which has to stay so when a line is inserted: the later indices
// shift.
void OptionBoard::InitOptionBoard() {
  const bool eng = Global::Instance().IsEnglish();
  const SystemSaveData& record = Global::Instance().GetSystemSD();
  // Returns the text it was given, so that a value line can be filled and remembered in one
  // expression. A null row is passed through.
  auto text = [](UiText* t, const std::string& s) {
    if (t) t->SetText(s);
    return t;
  };
  auto bar = [](OptionTitleBar* b, const std::string& s) {
    if (b) b->InitOptionTitleBar(s);
  };

  // The buttons were left hidden by BuildOptionBoard; the debug mode is looked up here, at the
  // first opening.
  DEBUG_BUTTONS->SetActive(Global::Instance().IsDebug());
  TXT_VERSION->SetText(VERSION_TEXT);

  bar(GetTitleBar(0, 0), eng ? "INPUT LAYOUT" : "入力レイアウト");
  // Three to a row, 32 apart both ways, starting at -28. Button 4 is in column 1 of row 1, at x =
  // 32 and y = -28 - 32 = -60.
  for (int i = 0; i < kInputPatternNum; ++i) {
    InputPatternButton* b = GetInputPatternButton(i, static_cast<float>((i % 3) * 32),
                                                  static_cast<float>(-28 - (i / 3) * 32));
    if (b) b->InitInputPatternButton(i);
  }

  // Six rows of 32 below the start at -28, less 10 to close up the space: -192 - 28 + 10 = -210.
  // The last row of buttons is centred on -188.
  float y = static_cast<float>(kInputPatternNum / 3) * -32.0f - 28.0f + 10.0f;
  text(GetLeftTextLine(0, y), eng ? "( F:Front, B:Back )" : "（ F：前進、 B：後退 ）");

  y -= TXT_LINE_HEIGHT + ITEM_INTERVAL;
  bar(GetTitleBar(1, y), eng ? "INPUT FLASH TIME" : "入力時フラッシュ");

  // A value line starts with the stored setting, so it reads right even when the slider
  // already stands at that value and its handler does not run.
  y -= TITLE_BAR_HEIGHT;
  text(GetLeftTextLine(1, y), eng ? "FLASH TIME" : "点灯時間");
  mTxtFlashTimeValue = text(GetRightTextLine(0, y), std::to_string(record.mFlashTime));
  // The slider lies SLIDER_OFFSET_TOP below the top of its text line, and the next line begins
  // SLIDER_OFFSET_BOTTOM below the slider. The other three sliders follow the same pattern.
  MyNodeUtil::SetLocalPositionY(SLIDER_FLASH_TIME->GetNode(), y - SLIDER_OFFSET_TOP);

  y -= SLIDER_OFFSET_TOP + SLIDER_OFFSET_BOTTOM;
  text(GetLeftTextLine(2, y), eng ? "FLASH BRIGHTNESS" : "明るさ");
  mTxtFlashBrightnessValue = text(GetRightTextLine(1, y), std::to_string(record.mFlashBrightness));
  MyNodeUtil::SetLocalPositionY(SLIDER_FLASH_BRIGHTNESS->GetNode(), y - SLIDER_OFFSET_TOP);

  y -= SLIDER_OFFSET_TOP + SLIDER_OFFSET_BOTTOM + ITEM_INTERVAL;
  bar(GetTitleBar(2, y), eng ? "VOLUME" : "音量調整");

  y -= TITLE_BAR_HEIGHT;
  text(GetLeftTextLine(3, y), "BGM");
  mTxtVolumeBgmValue = text(GetRightTextLine(2, y), std::to_string(record.mBgmVolume));
  MyNodeUtil::SetLocalPositionY(SLIDER_VOLUME_BGM->GetNode(), y - SLIDER_OFFSET_TOP);

  y -= SLIDER_OFFSET_TOP + SLIDER_OFFSET_BOTTOM;
  text(GetLeftTextLine(4, y), eng ? "SE" : "効果音");
  mTxtVolumeSeValue = text(GetRightTextLine(3, y), std::to_string(record.mSeVolume));
  MyNodeUtil::SetLocalPositionY(SLIDER_VOLUME_SE->GetNode(), y - SLIDER_OFFSET_TOP);

  y -= SLIDER_OFFSET_TOP + SLIDER_OFFSET_BOTTOM + ITEM_INTERVAL;
  bar(GetTitleBar(3, y), eng ? "CREDIT" : "クレジット");

  y -= TITLE_BAR_HEIGHT;
  // Left rows 0 to 4 and right rows 0 to 3 are taken by the lines above, so the credits continue
  // from there. Entry 1 uses left 5 and right 4 and 5; entry 5 uses left 9 and right 12 and 13.
  for (int e = 1; e <= 5; ++e) {
    const Credit& c = kCredits[e - 1];
    text(GetLeftTextLine(4 + e, y), eng ? c.headEng : c.headJpn);
    text(GetRightTextLine(2 + 2 * e, y), eng ? c.nameEng : c.nameJpn);
    text(GetRightTextLine(3 + 2 * e, y - TXT_LINE_HEIGHT), c.site);
    // Measured from the top of this entry to the top of the next, so the gap has to cover the name
    // and the site line as well.
    y -= kCreditGap[e - 1];
  }

  // y now stands just past the last credit gap; the four links are stacked from here, one
  // BUTTON_HEIGHT apart.
  MyNodeUtil::SetLocalPositionY(BTN_REVIEW->GetNode(), y);
  MyNodeUtil::SetLocalPositionY(BTN_QUENLOWS_GAMES->GetNode(), y - BUTTON_HEIGHT);
  MyNodeUtil::SetLocalPositionY(BTN_QUENLOWS_TWITTER->GetNode(), y - BUTTON_HEIGHT * 2);
  MyNodeUtil::SetLocalPositionY(BTN_PRIVACY_POLICY->GetNode(), y - BUTTON_HEIGHT * 3);

  const Vec2 size = CONTENT_RECT->Size();
  // Turns the depth reached into a positive height: four button heights and the footer below y.
  // The rows hang 10 below the top of the content, so the footer has to absorb that offset too. A
  // height too small would put the last link out of scrolling reach.
  CONTENT_RECT->SetSize(
      {size.x, -(y - BUTTON_HEIGHT * 2 - BUTTON_HEIGHT - BUTTON_HEIGHT - FOOTER_HEIGHT)});
}

// --- the scene ---

namespace {

using namespace boardui;

// The label takes the full size of the button, so the caption is centred on its face. The caller
// sets onClick.
UiButton* TextButton(Node& parent, const char* name, const char* sprite, Vec2 size, Vec2 pivot,
                     Vec2 anchor, Vec2 pos, const std::string& text) {
  Node* n = UiChild(parent, name, size, pivot, anchor, pos);
  Picture(*n, sprite, {0.2f, 0.45f, 0.75f, 1});
  auto* b = n->AddComponent<UiButton>();
  Label(*n, "label", text, size, {0, 0}, TextAlign::MiddleCenter, UiPalette::TEXT_DARK);
  return b;
}

UiButton* IconButton(Node& parent, const char* name, const char* sprite, Vec2 pivot, Vec2 anchor,
                     Vec2 pos) {
  Node* n = UiChild(parent, name, {24, 24}, pivot, anchor, pos);
  Picture(*n, sprite, UiPalette::BTN_CLOSE);
  return n->AddComponent<UiButton>();
}

// Makes a track with a fill and a knob. It is created at height 0 and gets its real place in
// InitOptionBoard; the caller attaches the handler.
UiSlider* Slider(Node& content, const char* name) {
  Node* n = UiChild(content, name, {100, 6}, {0.5f, 0.5f}, {0.5f, 1}, {0, 0});
  Picture(*n, "Sprites/Ui/slider_track", {0.15f, 0.15f, 0.2f, 1});
  auto* slider = n->AddComponent<UiSlider>();
  Node* fillNode = n->CreateChild("Fill");
  fillNode->AddComponent<UiRect>()->SetStretch(true);
  UiImage* fill = Picture(*fillNode, "Sprites/Ui/slider_fill", {0.3f, 0.85f, 0.95f, 1});
  fill->SetFillMethod(FillMethod::Horizontal);
  // The fill covers the track, so it lets touches through to the slider beneath.
  fill->SetRaycastTarget(false);
  Node* knob = UiChild(*n, "Knob", {9, 13}, {0.5f, 0.5f}, {0, 0.5f}, {0, 0});
  // The knob is part of the slider's grip: it stands taller than the bar.
  Picture(*knob, "Sprites/Ui/slider_knob", {1, 1, 1, 1});
  slider->SetFill(fill);
  slider->SetHandle(knob);
  return slider;
}

// The tilted section header; the list copies this node through its builder.
void BuildTitleBar(Node& n) {
  // This runs on the template, which already has its rectangle, and again on copies; the check
  // avoids adding a second one.
  if (!n.GetComponent<UiRect>())
    n.AddComponent<UiRect>(Vec2{100, 12}, Vec2{0.5f, 0.5f}, Vec2{0.5f, 1});
  auto* img = Picture(n, "Sprites/Ui/title_bar", UiPalette::TITLE_BAR);
  img->SetRaycastTarget(false);
  auto* bar = n.AddComponent<OptionTitleBar>();
  bar->TXT_LABEL = Label(n, "TxtLabel", "", {96, 10}, {0, 0}, TextAlign::MiddleCenter,
                         UiPalette::TITLE_BAR_TEXT);
}

}  // namespace

// Creates the whole node tree under parent and returns the board inactive. optionButton must not
// be null, because OpenOptionBoard reads its position; its onClick is not set here.
OptionBoard* BuildOptionBoard(Node& parent, UiButton* optionButton) {
  const bool eng = Global::Instance().IsEnglish();

  Node* root = parent.CreateChild("OptionBoard");
  root->AddComponent<UiRect>()->SetStretch(true);
  // The dim backdrop catches every touch, so nothing under the board can be pressed.
  root->AddComponent<UiImage>()->SetColor(UiPalette::BOARD_DIM);
  auto* board = root->AddComponent<OptionBoard>();
  board->BTN_OPTION = optionButton;

  Node* panel = BoardPanel(*root, eng ? "OPTION" : "オプション");

  // The scrolled list.
  Node* viewport = UiChild(*panel, "ScrollView", {176, 220}, {0.5f, 1}, {0.5f, 1}, {0, -22});
  auto* scroll = viewport->AddComponent<UiScrollView>();
  board->SCROLL_VIEW = scroll;
  board->CONTENT_RECT = scroll->Content()->GetComponent<UiRect>();
  // A provisional height: InitOptionBoard replaces it once the length of the list is known, and
  // keeps the width.
  board->CONTENT_RECT->SetSize({176, 800});
  // The rows hang from a node a little below the content's top edge, so the first tilted
  // header is not cut by the viewport.
  Node* content = UiChild(*scroll->Content(), "List", {176, 1}, {0.5f, 1}, {0.5f, 1}, {0, -10});

  // Row templates: element 0 of every list.
  Node* barNode = content->CreateChild("TitleBar");
  barNode->AddComponent<UiRect>(Vec2{100, 12}, Vec2{0.5f, 0.5f}, Vec2{0.5f, 1});
  BuildTitleBar(*barNode);
  barNode->SetBuilder(BuildTitleBar);
  board->LIST_TITLE_BAR.push_back(barNode->GetComponent<OptionTitleBar>());

  auto textLine = [&](const char* name, TextAlign align, Color color) {
    // Drawn at 2.5 times its size and scaled down, so it copies like the other rows.
    Node* n = UiChild(*content, name, {400, 20}, {0.5f, 1}, {0.5f, 1}, {0, 0});
    n->SetLocalScale({OptionBoard::TXT_LINE_SCALE, OptionBoard::TXT_LINE_SCALE, 1});
    auto* t = n->AddComponent<UiText>();
    t->SetFontSize(20);
    t->SetAlign(align);
    t->SetColor(color);
    return t;
  };
  // Left and right lines use the same box and differ in alignment and colour, so a label and its
  // value can share one height.
  board->LIST_TXT_LINE_LEFT.push_back(textLine("TxtLineLeft", TextAlign::UpperLeft, {1, 1, 1, 1}));
  board->LIST_TXT_LINE_RIGHT.push_back(
      textLine("TxtLineRight", TextAlign::UpperRight, UiPalette::TEXT_VALUE));

  // Three columns of layout pictures, centred under the header.
  Node* patterns = UiChild(*content, "InputPatterns", {1, 1}, {0.5f, 0.5f}, {0.5f, 1}, {-32, 0});
  // Captures the board pointer by value, because the builder is kept on the node and runs again at
  // the first opening, long after this function's locals are gone.
  auto buildPatternButton = [board](Node& n) {
    if (!n.GetComponent<UiRect>()) n.AddComponent<UiRect>(Vec2{25, 25});
    n.AddComponent<UiImage>();
    n.AddComponent<UiButton>();
    n.AddComponent<InputPatternButton>()->OPTION_BOARD = board;
  };
  Node* patternNode = patterns->CreateChild("InputPatternButton");
  patternNode->AddComponent<UiRect>(Vec2{25, 25});
  buildPatternButton(*patternNode);
  patternNode->SetBuilder(buildPatternButton);
  board->LIST_INPUT_PATTERN_BTN.push_back(patternNode->GetComponent<InputPatternButton>());
  // The frame is drawn over the buttons, copies included.
  Node* frame =
      UiChild(*patterns, "ImgInputPatternFrame", {27, 27}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0});
  Picture(*frame, "Sprites/Ui/input_pattern_frame", {1, 0.9f, 0.2f, 1})->SetRaycastTarget(false);
  frame->SetSortOrder(1);
  // The frame has the same parent as the layout buttons, which lets ChangeInputType copy a
  // button's local position to it directly.
  board->IMG_INPUT_PATTERN_FRAME = frame;

  board->SLIDER_FLASH_TIME = Slider(*content, "SliderFlashTime");
  board->SLIDER_FLASH_BRIGHTNESS = Slider(*content, "SliderFlashBrightness");
  board->SLIDER_VOLUME_BGM = Slider(*content, "SliderVolumeBgm");
  board->SLIDER_VOLUME_SE = Slider(*content, "SliderVolumeSe");
  // Setting a slider from code runs these handlers too, which OpenOptionBoard relies on to bring
  // the shared flash setting and the audio in line with the save.
  board->SLIDER_FLASH_TIME->onValueChanged = [board](float v) {
    board->OnSliderValueChangedFlashTime(v);
  };
  board->SLIDER_FLASH_BRIGHTNESS->onValueChanged = [board](float v) {
    board->OnSliderValueChangedFlashBrightness(v);
  };
  board->SLIDER_VOLUME_BGM->onValueChanged = [board](float v) {
    board->OnSliderValueChangedVolumeBgm(v);
  };
  board->SLIDER_VOLUME_SE->onValueChanged = [board](float v) {
    board->OnSliderValueChangedVolumeSe(v);
  };

  // The links are all created at the same spot; InitOptionBoard spreads them out below the
  // credits.
  auto link = [&](const char* name, const std::string& label) {
    return TextButton(*content, name, "Sprites/Ui/btn_wide_long", {120, 18}, {0.5f, 1}, {0.5f, 1},
                      {0, 0}, label);
  };
  board->BTN_REVIEW = link("review", eng ? "RATE THIS GAME" : "レビューを書く");
  board->BTN_QUENLOWS_GAMES = link("games", eng ? "MORE GAMES" : "ほかのゲーム");
  board->BTN_QUENLOWS_TWITTER = link("social", eng ? "FOLLOW US" : "フォローする");
  board->BTN_PRIVACY_POLICY = link("privacy", eng ? "PRIVACY POLICY" : "プライバシーポリシー");
  board->BTN_REVIEW->onClick = [board] { board->BtnReview(); };
  board->BTN_QUENLOWS_GAMES->onClick = [board] { board->BtnQuenlowsGames(); };
  board->BTN_QUENLOWS_TWITTER->onClick = [board] { board->BtnQuenlowsTwitter(); };
  board->BTN_PRIVACY_POLICY->onClick = [board] { board->BtnPrivacyPolicy(); };

  // Under the list: language, banner, data reset, and the version.
  UiButton* language = TextButton(*panel, "language", "Sprites/Ui/btn_wide", {64, 16}, {0.5f, 0},
                                  {0.5f, 0}, {-40, 26}, eng ? "日本語" : "ENGLISH");
  language->onClick = [board] { board->BtnLanguage(); };
  UiButton* banner = TextButton(*panel, "banner", "Sprites/Ui/btn_wide", {64, 16}, {0.5f, 0},
                                {0.5f, 0}, {40, 26}, eng ? "BANNER" : "バナー");
  banner->onClick = [board] { board->BtnBanner(); };
  // A little wider than the banner button above it (their right edges line up), to hold the
  // question after the first tap.
  UiButton* reset = TextButton(*panel, "datareset", "Sprites/Ui/btn_wide", {78, 16}, {0.5f, 0},
                               {0.5f, 0}, {33, 6}, eng ? "DATA RESET" : "データ消去");
  reset->onPress = [board] { board->PressDataReset(); };
  reset->onClick = [board] { board->BtnDataReset(); };
  board->BTN_DATA_RESET = reset;
  // The caption is the only text under the button, so the search finds the label that TextButton
  // made.
  board->TXT_DATA_RESET = reset->GetNode()->GetComponentInChildren<UiText>();
  board->TXT_VERSION = Label(*panel, "TxtVersion", "", {70, 10}, {-48, -136}, TextAlign::MiddleLeft,
                             {0.7f, 0.7f, 0.8f, 1});

  // Debugging aids, shown only in debug mode.
  Node* debug = UiChild(*panel, "DebugButtons", {184, 20}, {0.5f, 1}, {0.5f, 1}, {0, 4});
  UiButton* coins = TextButton(*debug, "debugcoins", "Sprites/Ui/btn_wide", {64, 16}, {0.5f, 1},
                               {0.5f, 1}, {0, 0}, "+1000G");
  coins->onClick = [] { Global::Instance().GetSystemSD().AddCoin(1000); };
  board->DEBUG_BUTTONS = debug;
  debug->SetActive(false);

  // The close button is moved onto the option button when the board opens.
  board->BTN_CLOSE =
      IconButton(*root, "optionclose", "Sprites/Ui/btn_close", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0});
  board->BTN_CLOSE->onClick = [board] { board->BtnCloseOptionBoard(); };

  Node* flash = root->CreateChild("ImgFlashScreen");
  flash->AddComponent<UiRect>()->SetStretch(true);
  board->IMG_FLASH_SCREEN = Picture(*flash, "Sprites/Ui/white", {1, 1, 1, 1});
  // Set explicitly, because Picture applies its colour only when the sprite is missing; either way
  // the flash has to start fully transparent.
  board->IMG_FLASH_SCREEN->SetColor({1, 1, 1, 0});
  // The image covers the whole board even while it is transparent, so it must not take the touches
  // meant for the widgets.
  board->IMG_FLASH_SCREEN->SetRaycastTarget(false);

  root->SetActive(false);
  return board;
}

}  // namespace qf

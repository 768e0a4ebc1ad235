/*
 * Turns key commands into presses on the active touch panel, so keys and fingers take one path to
 * the hero. Update first asks BlockedBy, then maps each pressed command to an area through
 * AreaForCommand and calls that area's touch method, and last handles the retry and the title's
 * nodes. The mapping reads the same layout table that binds the areas.
 */
#include "flow/DesktopKeyInput.h"

#include "core/GameConst.h"
#include "flow/InputPanel.h"
#include "flow/InputPanelManager.h"
#include "flow/ReplayBoard.h"
#include "flow/WorldManager.h"
#include "persistence/Global.h"
#include "platform/core/Input.h"
#include "platform/core/Node.h"
#include "platform/core/Wiring.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/ShareSheet.h"
#include "platform/ui/UiText.h"
#include "ranking/RankingBoard.h"
#include "shop/ShopBoard.h"
#include "ui/OptionBoard.h"

namespace qf {

namespace {
using Command = InputPanelManager::Command;

// Indices outside 0 to 17 count as side layouts because LayoutCommands falls back to row 0 for
// them, which holds LEFT and RIGHT.
bool SideLayout(int typeIndex) { return typeIndex < 0 || typeIndex > 17 || typeIndex < 6; }
}  // namespace

int DesktopKeyInput::AreaForCommand(int typeIndex, InputCommand command) {
  const bool sides = SideLayout(typeIndex);
  Command want;
  switch (command) {
    case InputCommand::Up: want = Command::HOP; break;
    case InputCommand::Left: want = sides ? Command::LEFT : Command::BACK; break;
    case InputCommand::Right: want = sides ? Command::RIGHT : Command::FRONT; break;
    default: return 0;
  }
  // The match is returned one higher than its array index, which leaves 0 free for no area. Layout
  // 10 holds BACK, HOP, FRONT, so Right wants FRONT and gives 3, while Up gives 2.
  const auto cmds = InputPanelManager::LayoutCommands(typeIndex);
  for (int i = 0; i < 3; ++i)
    if (cmds[static_cast<size_t>(i)] == want) return i + 1;
  return 0;
}

std::string DesktopKeyInput::KeyHint(int typeIndex, bool eng) {
  if (SideLayout(typeIndex))
    return eng ? "LEFT/RIGHT: STEP   SPACE/UP: HOP" : "←→：いどう　スペース：ジャンプ";
  return eng ? "RIGHT: FRONT  LEFT: BACK  SPACE/UP: HOP" : "→まえ　←うしろ　スペース：ジャンプ";
}

const char* DesktopKeyInput::BlockedBy() const {
  // The share sheet sits over the game and takes the player's attention; moves wait for it.
  if (ShareSheet::IsOverlayOpen()) return "the share sheet is open";
  // So do the boards over the tower and a full-screen advert.
  if (SHOP_BOARD->IsOpenShopBoard()) return "the shop is open";
  if (OPTION_BOARD->IsOpenOptionBoard()) return "the options are open";
  if (RANKING_BOARD->IsOpenRankingBoard()) return "the ranking is open";
  if (REPLAY_BOARD->IsOpenReplayBoard()) return "a run is playing back";
  if (AdNetwork::IsFullScreenAdShowing()) return "an advert is showing";
  return nullptr;
}

void DesktopKeyInput::Update(float) {
  if (BlockedBy()) return;
  using STATE = WorldManager::STATE;
  // The state is read before the keys act, so a key that changes it reaches the retry and title
  // checks only on the next frame.
  const STATE st = WORLD_MANAGER->GetState();

  const int layout = INPUT_PANEL_MANAGER->GetTypeIndex();
  for (InputCommand c : {InputCommand::Up, InputCommand::Left, InputCommand::Right}) {
    if (!Input::CommandPressed(c)) continue;
    InputPanel* panel = INPUT_PANEL_MANAGER->GetActivePanel();
    const int area = AreaForCommand(layout, c);
    if (!panel || area == 0) continue;
    if (area == 1) panel->TouchPanel1();
    if (area == 2) panel->TouchPanel2();
    if (area == 3) panel->TouchPanel3();
  }
  if (st == STATE::RESULT_MAIN && Input::CommandPressed(InputCommand::Confirm) && retry) retry();

  const bool title = st == STATE::TITLE_OPEN || st == STATE::TITLE_MAIN;
  TITLE_GROUP->SetActive(title);
  TITLE_LOGO->SetActive(title);
  CLIMB_HINT->SetActive(title && Global::Instance().GetSystemSD().mBestScore <
                                     GameConst::CLIMB_HINT_BEST_SCORE);
  // The return comes after the SetActive calls, so leaving the title still hides its nodes.
  if (!title) return;
  const int hintLayout = INPUT_PANEL_MANAGER->GetTypeIndex();
  const bool eng = Global::Instance().IsEnglish();
  // The text is rewritten only when the layout or language changes; mHintLayout starts at -1000,
  // outside the layout table, to force the first write.
  if (hintLayout != mHintLayout || eng != mHintEng) {
    TXT_KEYS->SetText(KeyHint(hintLayout, eng));
    mHintLayout = hintLayout;
    mHintEng = eng;
  }
}

void DesktopKeyInput::CheckWiring(WiringCheck& w) const {
  // The retry callback is not listed because Update tests it before the call, so an unset one does
  // nothing.
  w.need(WORLD_MANAGER, "WORLD_MANAGER").need(SHOP_BOARD, "SHOP_BOARD");
  w.need(OPTION_BOARD, "OPTION_BOARD").need(RANKING_BOARD, "RANKING_BOARD");
  w.need(INPUT_PANEL_MANAGER, "INPUT_PANEL_MANAGER").need(TXT_KEYS, "TXT_KEYS");
  w.need(TITLE_GROUP, "TITLE_GROUP").need(TITLE_LOGO, "TITLE_LOGO");
  w.need(CLIMB_HINT, "CLIMB_HINT").need(REPLAY_BOARD, "REPLAY_BOARD");
}

}  // namespace qf

/*
 * Formats three numbers and writes them to the header's texts. BuildInfoBoard creates the nodes,
 * wires the three text pointers and then shows zeros, so the board has readable texts before its
 * first real update. The Update methods use those pointers directly, so the wiring has to come
 * first.
 */
#include "ui/InfoBoard.h"

#include "platform/core/Wiring.h"
#include "platform/ui/UiRect.h"

#include "services/MyStringUtil.h"

namespace qf {

void InfoBoard::UpdatePlayTime(int sec) {
  // The header always shows the clock form, in either language.
  TXT_PLAY_TIME->SetText(MyStringUtil::CreateTimeStr(sec, true));
}

void InfoBoard::UpdateCoinNum(int num) { TXT_COIN_NUM->SetText(CoinText(num)); }

void InfoBoard::UpdateBestScore(int score) { TXT_BEST_SCORE->SetText(BestScoreText(score)); }

void InfoBoard::CheckWiring(WiringCheck& w) const {
  w.need(TXT_PLAY_TIME, "TXT_PLAY_TIME").need(TXT_COIN_NUM, "TXT_COIN_NUM");
  w.need(TXT_BEST_SCORE, "TXT_BEST_SCORE");
}

std::string InfoBoard::CoinText(int num) { return std::to_string(num) + "G"; }

std::string InfoBoard::BestScoreText(int score) {
  // The score counts tenths: 5 gives 5 / 10 = 0 and 5 % 10 = 5, shown as "0F.5".
  return "BEST SCORE " + std::to_string(score / 10) + "F." + std::to_string(score % 10);
}

namespace {

// Callers pass the same corner as pivot and anchor, so pos is the inset from that corner: {-4, -3}
// at the upper right moves left and down.
UiText* MakeText(Node& parent, const char* name, Vec2 size, Vec2 pivot, Vec2 anchor, Vec3 pos,
                 TextAlign align) {
  Node* n = parent.CreateChild(name);
  n->AddComponent<UiRect>(size, pivot, anchor);
  n->SetLocalPosition(pos);
  auto* t = n->AddComponent<UiText>();
  t->SetFontSize(8);
  t->SetAlign(align);
  return t;
}

}  // namespace

InfoBoard* BuildInfoBoard(Node& parent) {
  Node* root = parent.CreateChild("InfoBoard");
  auto* rect = root->AddComponent<UiRect>();
  rect->SetStretch(true);

  auto* board = root->AddComponent<InfoBoard>();
  board->TXT_PLAY_TIME =
      MakeText(*root, "TxtPlayTime", {90, 10}, {0, 1}, {0, 1}, {4, -3, 0}, TextAlign::UpperLeft);
  board->TXT_COIN_NUM =
      MakeText(*root, "TxtCoinNum", {90, 10}, {1, 1}, {1, 1}, {-4, -3, 0}, TextAlign::UpperRight);
  board->TXT_COIN_NUM->SetColor({1, 0.86f, 0.3f, 1});
  board->TXT_BEST_SCORE =
      MakeText(*root, "TxtBestScore", {140, 10}, {0, 1}, {0, 1}, {4, -14, 0}, TextAlign::UpperLeft);
  board->UpdatePlayTime(0);
  board->UpdateCoinNum(0);
  board->UpdateBestScore(0);
  return board;
}

}  // namespace qf

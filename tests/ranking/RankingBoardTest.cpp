// The ranking board in the real main scene, fed from the cached lists: rows and headings where
// the layout says, the player's row, hidden monsters, the score form and what it sends, the hop
// and blink rhythm, and the rebuild when a download has finished.
#include <cmath>

#include "platform/ui/UiImage.h"
#include "platform/ui/UiInputField.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiText.h"
#include "ranking/RankingRecordPanel.h"
#include "support/BoardsFixture.h"
#include "support/Screens.h"
#include "tower/EncountMaster.h"
#include "tower/UnitHero.h"
#include "tower/UnitMonster.h"

namespace qf::test {
namespace {

// The board builds its rows from the cached lists at opening, in InitRankingBoard, or in the frame
// after a finished download. A test therefore fills the lists first and then triggers one of
// these; filling alone changes nothing on an open board.
class RankingBoardTest : public BoardsTest {
 protected:
  void SetUp() override {
    StartApp();
    OpenMainScene();
  }

  // Scores count steps, ten to a floor, so the last digit is the step: 499 reads as floor 49, step
  // 9. The fixed 30 and 12 are the play time and the coins; the 12 shows up as "(12G)" in the
  // labels.
  static RankingRecordData Row(int uuid1, int rank, int score,
                               MonsterId::ID monster = MonsterId::SLIME) {
    RankingRecordData r;
    r.InitRankingRecordData(uuid1, 7, rank, "P" + std::to_string(rank), score, 30, 12,
                            RankingRecordData::CreatePlayerInfo(WeaponId::ID(3), ArmorId::ID(5),
                                                                monster, 1, 2));
    return r;
  }
  // Writes slots 0 to n - 1 with ranks from 1, ids from firstUuid and scores falling from 500.
  // Slots from n on keep what they held, so a shorter fill does not shorten a longer list.
  void FillTop(int n, int firstUuid = 100) {
    for (int i = 0; i < n; ++i)
      Global::Instance().GetRankingTop10SD().SetRecordData(i, Row(firstUuid + i, i + 1, 500 - i));
  }
  // Ids start at 200, clear of the top list's 100 to 109, so a player id matches one row at most.
  // Scores fall from 300.
  void FillAround(int n, int firstRank = 11, int firstUuid = 200) {
    for (int i = 0; i < n; ++i)
      Global::Instance().GetRankingAroundSD().SetRecordData(i, Row(firstUuid + i, firstRank + i,
                                                                   300 - i));
  }
  // Both lists share one vector, top rows first. Around row i is therefore panel GetTopRowNum() +
  // i, for instance Panel(10) for the first one below a full top ten.
  RankingRecordPanel* Panel(size_t i) { return ranking->LIST_RANKING_RECORD.at(i); }
  bool Shown(const Component* c) { return c->GetNode()->ActiveSelf(); }

  // Left at its defaults where only the list matters; the form tests set the score before they
  // open the board.
  ResultData result;
};

TEST_F(RankingBoardTest, RowsAndHeadingsStandWhereTheLayoutSays) {
  FillTop(10);
  FillAround(30);
  ranking->OpenRankingBoard(result);
  EXPECT_EQ(ranking->GetTopRowNum(), 10);
  EXPECT_EQ(ranking->GetAroundRowNum(), 30);
  ASSERT_EQ(ranking->LIST_RANKING_RECORD.size(), 40u);
  // The content is a fixed 128 units plus 22 for each row: 1008 for 40 rows, and still 128 for
  // none.
  EXPECT_FLOAT_EQ(ranking->CONTENT_RECT->Size().y, 128 + 22 * 40);
  EXPECT_FLOAT_EQ(ranking->TITLE_BAR_TOP_10->LocalPosition().y, 0);
  // The second heading moves with the number of top rows: 16 units for the first heading, then 10
  // rows of 22.
  EXPECT_FLOAT_EQ(ranking->TITLE_BAR_MY_RANK->LocalPosition().y, -16 - 220);
  EXPECT_FLOAT_EQ(LocalY(Panel(0)), -18);
  EXPECT_FLOAT_EQ(LocalY(Panel(9)), -18 - 22 * 9);
  // Around rows start 18 units under their own heading, just as top rows do: -16 - 220 - 18 =
  // -254.
  EXPECT_FLOAT_EQ(LocalY(Panel(10)), -34 - 220);
  EXPECT_FLOAT_EQ(LocalY(Panel(39)), -34 - 220 - 22 * 29);
  // Both ends of the list and one neighbour; rows lean by 8 degrees about z and are not shifted
  // sideways.
  for (size_t i : {size_t{0}, size_t{1}, size_t{39}}) {
    EXPECT_FLOAT_EQ(Panel(i)->GetNode()->LocalPosition().x, 0);
    EXPECT_FLOAT_EQ(Panel(i)->GetNode()->LocalEuler().z, 8);
    EXPECT_TRUE(Shown(Panel(i)));
  }
  EXPECT_EQ(Panel(0)->TXT_RANK->Text(), "1");
  EXPECT_EQ(Panel(0)->TXT_LABEL->Text(), "50F.0step (12G)\r\n P1");
  EXPECT_EQ(Panel(10)->TXT_LABEL->Text(), "30F.0step (12G)\r\n P11");
  EXPECT_EQ(Panel(0)->UNIT_HERO->GetNode()->GetComponentInChildren<SpriteRenderer>() != nullptr,
            true);

  // A later build with fewer rows hides the surplus and keeps every panel.
  for (int i = 0; i < 30; ++i) Global::Instance().GetRankingAroundSD().ResetRecordData(i);
  // Only the 30 around rows were reset, so the ten top rows must stay visible while panels 10 to
  // 39 are switched off for reuse.
  ranking->InitRankingBoard();
  EXPECT_EQ(ranking->LIST_RANKING_RECORD.size(), 40u);
  EXPECT_TRUE(Shown(Panel(9)));
  EXPECT_FALSE(Shown(Panel(10)));
  EXPECT_FALSE(Shown(Panel(39)));
  EXPECT_FLOAT_EQ(ranking->CONTENT_RECT->Size().y, 128 + 220);
}

TEST_F(RankingBoardTest, ListStopsAtTheFirstEmptyRowAndAnEmptyCacheShowsNothing) {
  ranking->OpenRankingBoard(result);
  EXPECT_EQ(ranking->GetTopRowNum(), 0);
  EXPECT_EQ(ranking->GetAroundRowNum(), 0);
  EXPECT_FLOAT_EQ(ranking->CONTENT_RECT->Size().y, 128);
  EXPECT_EQ(ranking->TXT_MY_RANK->Text(), "???");
  // No id has been given to this player yet, so it prints as 0, and without rows there is nothing
  // to highlight.
  EXPECT_EQ(ranking->TXT_UUID->Text(), "ID 0");
  EXPECT_FALSE(Shown(ranking->IMG_BLINK_PANEL));

  FillTop(10);
  // Leaves a gap at index 2 while slots 3 to 9 stay filled. The count must end at 2; counting
  // filled slots would give 9.
  Global::Instance().GetRankingTop10SD().ResetRecordData(2);
  ranking->InitRankingBoard();
  EXPECT_EQ(ranking->GetTopRowNum(), 2);
  EXPECT_FLOAT_EQ(ranking->TITLE_BAR_MY_RANK->LocalPosition().y, -16 - 44);
}

TEST_F(RankingBoardTest, PlayersRowIsHighlightedAndGivesTheRank) {
  FillTop(10);
  // Ranks 40 to 69 with ids 200 to 229, so id 212 is around row 12 with rank 40 + 12 = 52, shown
  // on panel 10 + 12 = 22.
  FillAround(30, 40);
  Record().mBackendUuid1 = 212;  // around row 12, rank 52
  Record().mBackendUuid2 = 999;  // only the first half counts
  ranking->OpenRankingBoard(result);
  ASSERT_TRUE(Shown(ranking->IMG_BLINK_PANEL));
  EXPECT_FLOAT_EQ(LocalY(ranking->IMG_BLINK_PANEL), LocalY(Panel(22)));
  EXPECT_EQ(ranking->TXT_MY_RANK->Text(), "52");
  EXPECT_EQ(ranking->TXT_UUID->Text(), "ID 212");

  // The highlight pulses: sin(count * pi) * 0.3, once a second.
  float peak = 0;
  // Looking at each frame catches the top of the pulse, sin(0.5 * pi) * 0.3 = 0.3. The limit
  // inside the loop allows only for float error.
  for (int i = 0; i < 60; ++i) {
    app->Step(1);
    peak = std::max(peak, ranking->IMG_BLINK_PANEL->GetColor().a);
    EXPECT_LE(ranking->IMG_BLINK_PANEL->GetColor().a, 0.3f + 1e-4);
  }
  EXPECT_GT(peak, 0.29f);

  // The rebuild must also undo the earlier match: the highlight goes away and the rank falls back
  // to the question marks.
  Record().mBackendUuid1 = 5;  // in neither list
  ranking->InitRankingBoard();
  EXPECT_FALSE(Shown(ranking->IMG_BLINK_PANEL));
  EXPECT_EQ(ranking->TXT_MY_RANK->Text(), "???");
}

TEST_F(RankingBoardTest, JapaneseRowsAndRank) {
  // SetUp has already started the app in the default language. Starting it again needs a new
  // OpenMainScene before the board is used.
  StartApp("ja");
  OpenMainScene();
  FillTop(3);
  // Id 101 is the second row: rank 2, score 499, so floor 49 and step 9. The label has a
  // full-width space before the coins.
  Record().mBackendUuid1 = 101;
  ranking->OpenRankingBoard(result);
  EXPECT_EQ(ranking->TXT_MY_RANK->Text(), "2位");
  EXPECT_EQ(Panel(1)->TXT_RANK->Text(), "2位");
  EXPECT_EQ(Panel(1)->TXT_LABEL->Text(), "49階9歩\u3000(12G)\r\n P2");
}

TEST_F(RankingBoardTest, MonstersTheViewerHasNotMetStayUnknown) {
  // A drill slime comes in late; a slime on the first floor.
  Record().mBestScore = 10;
  // These two checks hold the test's premise. If the encounter tables change so that a score of 10
  // meets both monsters or neither, the test stops here instead of failing further down for an
  // unclear reason.
  ASSERT_FALSE(EncountMaster::IsUnlockMonster(MonsterId::DRILLSLIME, 10));
  ASSERT_TRUE(EncountMaster::IsUnlockMonster(MonsterId::SLIME, 10));
  Global::Instance().GetRankingTop10SD().SetRecordData(0, Row(1, 1, 900, MonsterId::DRILLSLIME));
  Global::Instance().GetRankingTop10SD().SetRecordData(1, Row(2, 2, 800, MonsterId::SLIME));
  ranking->OpenRankingBoard(result);
  // The viewer's own best score decides, not the score in the row: 900 in the row does not reveal
  // its monster to a viewer whose best is 10.
  EXPECT_EQ(Panel(0)->UNIT_MONSTER->GetMonsterId(), MonsterId::UNKNOWN);
  EXPECT_EQ(Panel(1)->UNIT_MONSTER->GetMonsterId(), MonsterId::SLIME);

  Record().mBestScore = 9999;
  ranking->InitRankingBoard();
  EXPECT_EQ(Panel(0)->UNIT_MONSTER->GetMonsterId(), MonsterId::DRILLSLIME);
  // The hero wears the row's skins and faces the monster.
  EXPECT_FALSE(Panel(0)->UNIT_HERO->IsLeft());
  EXPECT_TRUE(Panel(0)->UNIT_MONSTER->IsLeft());
}

TEST_F(RankingBoardTest, FiguresHopOnceASecond) {
  Global::Instance().GetRankingTop10SD().SetRecordData(0, Row(1, 1, 900, MonsterId::SLIME));
  ranking->OpenRankingBoard(result);
  app->Step(1);  // the first frame starts a hop
  UnitMonster* m = Panel(0)->UNIT_MONSTER;
  EXPECT_EQ(Panel(0)->UNIT_HERO->GetAction(), UnitHero::HOP);
  // The turn number wraps at the monster's action interval, so the expected next turn is taken
  // modulo it.
  const int interval = MonsterId::GetActionInterval(MonsterId::SLIME);
  const int turn = m->GetActionTurn();
  // 0.9 s is still within the first second, so no new turn may start; the further 0.2 s crosses
  // the mark and must bring exactly one.
  app->StepSeconds(0.9);
  EXPECT_EQ(m->GetActionTurn(), turn);
  app->StepSeconds(0.2);
  EXPECT_EQ(m->GetActionTurn(), (turn + 1) % interval);
  // Roughly 0.1 s into the new second the count is still high, which fits a count that runs down
  // from 1 between hops.
  EXPECT_GT(ranking->GetActionCount(), 0.8f);
  // Closed, the board does not run.
  ranking->BtnCloseRankingBoard();
  // Long enough for two more hops if the board were still running.
  app->StepSeconds(2.5);
  EXPECT_EQ(m->GetActionTurn(), (turn + 1) % interval);
}

TEST_F(RankingBoardTest, FormIsOfferedAfterABetterRunWithTheScores) {
  // The form is offered when the score beats the sent one or the run is a new record. An equal
  // score is not enough, and a sent score of 0 shows as a dash. The two texts are compared only
  // when the form is offered.
  struct Case {
    int score;
    int sent;
    bool newRecord;
    bool offered;
    const char* oldText;
    const char* newText;
  };
  const Case cases[] = {
      {57, 0, false, true, "－", "5F.7step"},
      {57, 43, false, true, "4F.3step", "5F.7step"},
      {57, 57, false, false, "", ""},
      {40, 57, true, true, "5F.7step", "4F.0step"},  // a new best after a reset sends again
      {30, 57, false, false, "", ""},
  };
  for (const Case& c : cases) {
    // Packs both numbers into the failure message: score 57 with 43 sent prints 57043.
    SCOPED_TRACE(c.score * 1000 + c.sent);
    Record().mSentScore = c.sent;
    result.mScore = c.score;
    result.mNewRecordFlg = c.newRecord;
    // Set again for each case, because offering the form clears it. Without an offer the reserved
    // download has to stay reserved.
    Share().mRankingDataDownloadReserveFlg = true;
    ranking->OpenRankingBoard(result);
    EXPECT_EQ(ranking->IsScoreSendBoardShown(), c.offered);
    if (c.offered) {
      EXPECT_EQ(ranking->TXT_OLD_SCORE->Text(), c.oldText);
      EXPECT_EQ(ranking->TXT_NEW_SCORE->Text(), c.newText);
      EXPECT_FALSE(Share().mRankingDataDownloadReserveFlg);
    } else {
      EXPECT_TRUE(Share().mRankingDataDownloadReserveFlg);
    }
    ranking->CloseRankingBoard();
  }
  // The second argument selects English; false gives the Japanese form.
  EXPECT_EQ(RankingBoard::ScoreText(57, false), "5階 7歩");
}

TEST_F(RankingBoardTest, EmptyNameIsRefusedWithAFlash) {
  Record().mPlayerName = "";
  result.mScore = 57;
  ranking->OpenRankingBoard(result);
  ASSERT_TRUE(ranking->IsScoreSendBoardShown());
  // Sounds are compared as a difference, so plays from before the button press do not matter.
  const int ngs = Plays("Sounds/se_ng");
  ranking->BtnSendHighScore();
  EXPECT_EQ(Plays("Sounds/se_ng"), ngs + 1);
  EXPECT_TRUE(ranking->IsScoreSendBoardShown());
  EXPECT_FLOAT_EQ(ranking->GetInputFlashCount(), 0.3f);
  EXPECT_EQ(Record().mSentScore, 0);
  app->Step(1);
  // The flash fades in a straight line: alpha is the time left divided by the full 0.3 s. After
  // 0.35 s more it must rest at 0 and not go below.
  EXPECT_NEAR(ranking->IMG_INPUT_FLASH->GetColor().a, (0.3f - kDt) / 0.3f, 1e-4);
  app->StepSeconds(0.35);
  EXPECT_FLOAT_EQ(ranking->IMG_INPUT_FLASH->GetColor().a, 0);
}

TEST_F(RankingBoardTest, SendingHandsTheShownRunOverAndKeepsTheRecordUntilConfirmed) {
  // No ranking server is set up here: the send ends unconfirmed in the next frame (the send
  // tests against the real server are in SendFlowTest).
  Record().mPlayerName = "OLD";
  Record().mSentScore = 43;
  result.mScore = 57;
  result.mNewRecordFlg = true;
  result.mPlayTime = 12.5f;
  ranking->OpenRankingBoard(result);
  EXPECT_EQ(ranking->IF_PLAYER_NAME->Text(), "OLD");
  ranking->IF_PLAYER_NAME->SetText("くるみ");  // Japanese names go through as typed
  const int oks = Plays("Sounds/se_ok");
  // The press only starts the send: the form closes and IsSending turns true at once. The outcome
  // arrives with the next frame, so these checks must come before the Step.
  ranking->BtnSendHighScore();
  EXPECT_EQ(Plays("Sounds/se_ok"), oks + 1);
  EXPECT_FALSE(ranking->IsScoreSendBoardShown());
  EXPECT_TRUE(ranking->IsSending());
  EXPECT_EQ(Record().mPlayerName, "OLD");
  EXPECT_EQ(Record().mSentScore, 43);
  app->Step(1);
  EXPECT_FALSE(ranking->IsSending());
  EXPECT_TRUE(ranking->IsScoreSendBoardShown());
  EXPECT_TRUE(ranking->IsSendErrorShown());
  EXPECT_EQ(ranking->TXT_SEND_ERROR->Text(), "Could not send. Try again.");
  // The typed name stays in the field for another try, although the record still holds the old
  // one.
  EXPECT_EQ(ranking->IF_PLAYER_NAME->Text(), "くるみ");
  EXPECT_EQ(Record().mPlayerName, "OLD");
  EXPECT_EQ(Record().mSentScore, 43);
  EXPECT_TRUE(result.mNewRecordFlg);
  // The same run still offers the form.
  ranking->CloseRankingBoard();
  // Both reasons for an offer survive the failed send: 57 still beats the sent 43, and the new
  // record flag is still set.
  ranking->OpenRankingBoard(result);
  EXPECT_TRUE(ranking->IsScoreSendBoardShown());

  // What travels: the typed name, play time rounded to whole seconds, the packed skins and
  // attacker.
  Record().mSkinWeaponId = 1;
  Record().mSkinArmorId = 1;
  Record().mMagmaGuardNum = 3;
  Record().mInputTypeIndex = 1;
  result.mAttackerMnsId = MonsterId::SLIME;
  result.mCoin = 44;
  // Without a run, the skins and guards come from the record set just above. The rank stays 0, and
  // 12.5 s rounds up to 13 where 12.4 s gives 12.
  RankingRecordData sent = RankingBoard::CreateSendRecord(result, nullptr, Record(), "くるみ");
  EXPECT_EQ(sent.mTime, 13);
  EXPECT_EQ(sent.mRank, 0);
  EXPECT_EQ(sent.mName, "くるみ");
  EXPECT_EQ(sent.mCoin, 44);
  EXPECT_EQ(sent.mPlayerInfo, 1010108301);
  result.mPlayTime = 12.4f;
  EXPECT_EQ(RankingBoard::CreateSendRecord(result, nullptr, Record(), "x").mTime, 12);
  // With its run, the skins and guards are those the run was played with, whatever the record
  // wears by now; the input layout is the record's.
  RunSetup played;
  // Each value differs from the record's, so one taken from the wrong source changes the packed
  // number.
  played.weaponSkin = WeaponId::ID(12);
  played.armorSkin = ArmorId::ID(7);
  played.magmaGuardNum = 0;
  // Against 1010108301 above, the weapon pair goes from 01 to 12, the armor pair from 01 to 07 and
  // the guard digit from 3 to 0. The digits from the attacker and the input layout are unchanged.
  EXPECT_EQ(RankingBoard::CreateSendRecord(result, &played, Record(), "x").mPlayerInfo, 1120708001);
}

TEST_F(RankingBoardTest, CancelHidesTheFormAndSendsNothing) {
  result.mScore = 57;
  ranking->OpenRankingBoard(result);
  ranking->IF_PLAYER_NAME->SetText("NAME");
  // Only the form closes; the list behind it stays open and the sent score is untouched.
  ranking->BtnCloseScoreSendBoard();
  EXPECT_FALSE(ranking->IsScoreSendBoardShown());
  EXPECT_EQ(Record().mSentScore, 0);
  EXPECT_TRUE(ranking->IsOpenRankingBoard());
}

TEST_F(RankingBoardTest, FinishedDownloadRebuildsTheOpenBoardAndWaitsForAClosedOne) {
  ranking->OpenRankingBoard(result);
  EXPECT_EQ(ranking->GetTopRowNum(), 0);
  // The cache changes under the open board, which keeps showing no rows until the finish flag is
  // seen in a frame.
  FillTop(4);
  Share().mRankingDataDownloadFinishFlg = true;
  app->Step(1);
  EXPECT_FALSE(Share().mRankingDataDownloadFinishFlg);
  EXPECT_EQ(ranking->GetTopRowNum(), 4);

  ranking->CloseRankingBoard();
  FillTop(6);
  Share().mRankingDataDownloadFinishFlg = true;
  app->Step(2);
  EXPECT_TRUE(Share().mRankingDataDownloadFinishFlg);  // consumed at the next opening
  // Opening reads the cache itself, so the six rows are there before any frame has run.
  ranking->OpenRankingBoard(result);
  EXPECT_EQ(ranking->GetTopRowNum(), 6);
  app->Step(1);
  EXPECT_FALSE(Share().mRankingDataDownloadFinishFlg);
}

}  // namespace
}  // namespace qf::test

namespace qf::test {
namespace {

// Pictures of both boards in both languages for people to look at (build/<preset>/screenshots);
// each shows its board.
class BoardPictures : public BoardsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BoardPictures, BothBoardsAreDrawn) {
  const std::string lang = GetParam();
  StartApp(lang);
  OpenMainScene();
  // Latin and Japanese names alternate through the ten rows, so each picture shows both scripts
  // whatever the language.
  const char* names[] = {"Quilby", "くるみ", "Fardon", "ペンタ", "Moss"};
  for (int i = 0; i < 10; ++i) {
    RankingRecordData r;
    r.InitRankingRecordData(100 + i, 1, i + 1, names[i % 5], 420 - i * 17, 90, 60 - i,
                            RankingRecordData::CreatePlayerInfo(WeaponId::ID(1 + i),
                                                                ArmorId::ID(1 + i),
                                                                MonsterId::ID(8 + i), 2, 0));
    Global::Instance().GetRankingTop10SD().SetRecordData(i, r);
  }
  // Id 102 belongs to the third row, which puts the player's highlight into the picture.
  Global::Instance().GetSystemSD().mBackendUuid1 = 102;
  Global::Instance().GetSystemSD().mBestScore = 200;
  ResultData result;
  result.mScore = 57;
  ranking->OpenRankingBoard(result);
  // A score of 57 with nothing sent brings up the form, which would cover the list. Cancelling
  // sends nothing, so the second opening below offers it again for its own picture.
  ranking->BtnCloseScoreSendBoard();
  app->StepSeconds(0.3);
  const Color row = app->PixelAt(100, 120);
  EXPECT_GT(row.r + row.g + row.b, 0.05f);  // not black: the rows are drawn
  ASSERT_TRUE(app->SavePng(ScreenshotPath("boards_ranking_" + lang + ".png")));
  // The picture is saved before it is judged, so it can be looked at when this fails; EXPECT then
  // lets the remaining pictures be taken.
  EXPECT_TRUE(Shows(Picture::Of(*app), Screen::RankingList)) << "boards_ranking_" << lang;
  ranking->OpenRankingBoard(result);
  app->Step(2);
  ASSERT_TRUE(app->SavePng(ScreenshotPath("boards_ranking_form_" + lang + ".png")));
  EXPECT_TRUE(Shows(Picture::Of(*app), Screen::RankingForm)) << "boards_ranking_form_" << lang;
  ranking->CloseRankingBoard();

  option->OpenOptionBoard();
  app->Step(2);
  ASSERT_TRUE(app->SavePng(ScreenshotPath("boards_option_top_" + lang + ".png")));
  EXPECT_TRUE(Shows(Picture::Of(*app), Screen::OptionTop)) << "boards_option_top_" << lang;
  // Position 0 is the bottom end of the list. After each move, frames must run before the picture
  // shows the new position, and away from the top only the general board look is expected.
  option->SCROLL_VIEW->SetNormalizedPosition(0.45f);
  app->Step(2);
  ASSERT_TRUE(app->SavePng(ScreenshotPath("boards_option_middle_" + lang + ".png")));
  EXPECT_TRUE(Shows(Picture::Of(*app), Screen::Board)) << "boards_option_middle_" << lang;
  option->SCROLL_VIEW->SetNormalizedPosition(0);
  app->Step(2);
  ASSERT_TRUE(app->SavePng(ScreenshotPath("boards_option_bottom_" + lang + ".png")));
  EXPECT_TRUE(Shows(Picture::Of(*app), Screen::Board)) << "boards_option_bottom_" << lang;
}

// Each language runs as a test of its own, so a failed save in one does not stop the other.
INSTANTIATE_TEST_SUITE_P(Languages, BoardPictures, ::testing::Values("en", "ja"));

}  // namespace
}  // namespace qf::test

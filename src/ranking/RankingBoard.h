#pragma once
// The ranking screen of the main scene: the cached top ten and the thirty rows around the
// player's rank as one scrolling column of rows, the player's own row under a blinking
// highlight, the player's rank and identity, and, after a run that beat the score last sent, a
// small form to send it under a name. It starts the downloads the rest of the game asks for
// (ShareData's reserve flag) and rebuilds itself when one has finished (the finish flag); its
// per-frame step runs only while it is shown.
//
// Content layout, y up from the top heading (0): rows 168 x 20 at a pitch of 22, headings 12
// high; top row k at -18 - 22k, the around heading at -16 - 22n, around row j at
// -34 - 22n - 22j (n top rows, m around rows), content height 128 + 22(n + m). Rows and
// headings lean by 8 degrees about their middles, drawn as pixel-art stairs with upright text.
//
// The form sends the result the board was opened with (a copy: the world may start its next run
// meanwhile) and hides while the send is out. The record keeps the sent name and score only when
// the server has confirmed them (MyBackendManager); any other end brings the form back with
// TXT_SEND_ERROR, so the player can send again.
//
// A tap on a row asks the server for that row's run (MyBackendManager::DownloadRunData); its
// bytes go to onRunDownloaded, which the scene's builder sets to start the playback. A row that
// keeps no run, an answer that never came or a run that cannot be played is told in one short
// line at the bottom (TXT_RUN_HINT), and nothing else happens.
//
// BuildRankingBoard(parent, optionButton) makes the board under `parent`, a full-screen canvas
// node; the close button is moved onto `optionButton` whenever the board opens.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "persistence/RankingRecordData.h"
#include "persistence/SystemSaveData.h"
#include "platform/core/Component.h"
#include "platform/core/Node.h"
#include "run/ResultData.h"
#include "run/RunRecord.h"

namespace qf {

class RankingRecordPanel;
class RankingSaveData;
class UiButton;
class UiImage;
class UiInputField;
class UiRect;
class UiScrollView;
class UiText;

class RankingBoard : public Component {
 public:
  static constexpr float ACTION_INTERVAL = 1.0f;
  static constexpr float BLINK_TIME = 1.0f;
  static constexpr float BLINK_OPACITY = 0.3f;
  static constexpr float RECORD_DIFF_Y = 22.0f;
  // A row holds a two-line label: 16 units of text inside its 1-unit border, with room to
  // spare, and 2 units between rows.
  static constexpr float ROW_WIDTH = 168.0f;
  static constexpr float ROW_HEIGHT = 20.0f;
  static constexpr float HEADING_HEIGHT = 12.0f;
  static constexpr float FOOTER_HEIGHT = 100.0f;
  static constexpr float INPUT_FLASH_TIME = 0.3f;
  // The longest name the form takes, in characters.
  static constexpr int PLAYER_NAME_LIMIT = 10;

  UiButton* BTN_OPTION = nullptr;
  UiButton* BTN_CLOSE = nullptr;
  Node* SCORE_SEND_BOARD = nullptr;
  UiText* TXT_OLD_SCORE = nullptr;
  UiText* TXT_NEW_SCORE = nullptr;
  UiInputField* IF_PLAYER_NAME = nullptr;
  UiImage* IMG_INPUT_FLASH = nullptr;
  UiScrollView* SCROLL_VIEW = nullptr;
  UiRect* CONTENT_RECT = nullptr;
  UiText* TXT_UUID = nullptr;
  Node* TITLE_BAR_TOP_10 = nullptr;
  Node* TITLE_BAR_MY_RANK = nullptr;
  UiText* TXT_MY_RANK = nullptr;
  std::vector<RankingRecordPanel*> LIST_RANKING_RECORD;
  UiImage* IMG_BLINK_PANEL = nullptr;
  // "Could not send. Try again.", shown in the form after a send the server did not confirm.
  UiText* TXT_SEND_ERROR = nullptr;

  static constexpr const char* SEND_ERROR_ENG = "Could not send. Try again.";
  static constexpr const char* SEND_ERROR_JPN = "送信できませんでした。もう一度どうぞ。";

  // The line under the list about a tapped row's run: on its way, kept by no one, not loaded, or
  // not playable here.
  UiText* TXT_RUN_HINT = nullptr;
  static constexpr float RUN_HINT_TIME = 2.0f;  // seconds an answer's line stays
  static constexpr const char* RUN_LOADING_ENG = "Loading the replay...";
  static constexpr const char* RUN_LOADING_JPN = "リプレイを読み込み中…";
  static constexpr const char* RUN_NOT_FOUND_ENG = "No replay of this run.";
  static constexpr const char* RUN_NOT_FOUND_JPN = "この記録のリプレイはありません。";
  static constexpr const char* RUN_LOAD_ERROR_ENG = "Could not load. Try again.";
  static constexpr const char* RUN_LOAD_ERROR_JPN = "読み込めませんでした。もう一度どうぞ。";
  static constexpr const char* RUN_UNPLAYABLE_ENG = "This replay cannot be played.";
  static constexpr const char* RUN_UNPLAYABLE_JPN = "このリプレイは再生できません。";

  // Starts the playback of a downloaded run of `row`; false when the bytes are no run this game
  // can play. Set by the scene's builder; unset, every run counts as unplayable.
  std::function<bool(const std::vector<uint8_t>& run, const RankingRecordData& row)>
      onRunDownloaded;

  // The board keeps a copy of the run's result to send, with the run's record (sent with the
  // score, which the server re-plays; none for a result without one), and the world's own
  // object to clear its new-record flag once the server has confirmed that very run.
  void OpenRankingBoard(ResultData& resultData, const RunRecord* runRecord = nullptr);
  void CloseRankingBoard();
  bool IsOpenRankingBoard() const { return mOpenFlg; }
  void InitRankingBoard();
  void BtnCloseRankingBoard();
  void BtnSendHighScore();
  void BtnCloseScoreSendBoard();
  // A row was tapped: its run is asked for.
  void BtnWatchRankingRun(const RankingRecordData& row);

  void Update(float dt) override;
  void CheckWiring(WiringCheck& w) const override;

  // The row the form sends: the record's identity, the name, rank 0, the run's score, its play
  // time rounded to whole seconds, its coins and the packed player info. The skins and magma
  // guards in it are the run's own (from its set-up, when there is one), not what the record
  // holds by the time of the send.
  static RankingRecordData CreateSendRecord(const ResultData& result, const RunSetup* setup,
                                            const SystemSaveData& record, const std::string& name);
  // "5F.7step" or "5階 7歩".
  static std::string ScoreText(int score, bool eng);
  bool IsScoreSendBoardShown() const;
  bool IsSendErrorShown() const;
  // A send is out and not answered yet.
  bool IsSending() const { return mSendingFlg; }
  // A row's run is on its way.
  bool IsLoadingRun() const { return mRunLoadingFlg; }
  bool IsRunHintShown() const;
  // The result the board shows and sends.
  const ResultData& GetShownResultData() const { return mShownResultData; }
  float GetInputFlashCount() const { return mInputFlashCount; }
  float GetActionCount() const { return mActionCount; }
  // Rows filled by the last build (top, around).
  int GetTopRowNum() const { return mTopRowNum; }
  int GetAroundRowNum() const { return mAroundRowNum; }

 private:
  RankingRecordPanel* GetRankingRecord(int index, float posY);
  // Fills panels from `first` on with the rows of `list` (up to its first empty row), placed from
  // `topY` down; returns the number of rows and notes the player's row.
  int FillRows(RankingSaveData& list, int first, float topY, int& myRank);
  // Takes the answer of a send (ShareData's send flags) once it has arrived.
  void CheckSendAnswer();
  // Whether the shown result may still be sent: a new best, or better than the score last sent,
  // and no send out.
  bool IsAbleSendScore() const;
  // Takes the answer to a row's run download (ShareData's run flags) once it has arrived.
  void CheckRunAnswer();
  // Shows the run line; `seconds` 0 keeps it until the next answer.
  void ShowRunHint(const char* eng, const char* jpn, float seconds);
  void HideRunHint();

  bool mOpenFlg = false;
  bool mInitFlg = false;
  float mActionCount = 0;
  float mBlinkCount = 0;
  ResultData* mResultData = nullptr;  // the world's, which goes on to the next run
  ResultData mShownResultData;        // the result shown since the opening
  ResultData mSentResultData;         // the result of the last send
  RunRecord mShownRun;                // the run of the shown result
  bool mShownRunFlg = false;          // mShownRun holds it (a result may come without one)
  bool mSendingFlg = false;
  bool mSendFailFlg = false;  // the last send was not confirmed
  float mInputFlashCount = 0;
  int mTopRowNum = 0;
  int mAroundRowNum = 0;
  bool mRunLoadingFlg = false;
  RankingRecordData mWatchRecordData;  // the row whose run is on its way
  float mRunHintCount = 0;             // seconds left of the run line (0: it waits)
};

RankingBoard* BuildRankingBoard(Node& parent, UiButton* optionButton);

}  // namespace qf

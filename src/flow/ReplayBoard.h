#pragma once
// Watching a run: a recorded run played back in the main scene with the game's own rules and
// pictures, the hero climbing as that player did. A header over the tower shows the player's
// name and the score so far, a speed button (x1, x2, x4: that many of the record's frames in one
// frame of the game) and a close button; the back key closes it too. At the run's end the
// result panel shows what the run reached, and the playback waits for the close.
//
// While it plays the live world stands still and stays as it was: its tower is hidden and every
// other part of the main canvas with it (the boards, the result, the touch panels), and the
// player's record is never touched (no coins, best score or play count). Closing shows them all
// again, exactly as they were.
//
// The playback has a tower of its own (a stage, the floor pool and a hero under the world node),
// made at the first opening and kept for later ones.
//
// BuildReplayBoard(parent, world, liveStage, canvas) makes the board under `parent`, a
// full-screen node of the main canvas `canvas`.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "flow/RunPresenter.h"
#include "platform/core/Component.h"
#include "platform/core/Node.h"
#include "run/ResultData.h"
#include "run/RunOutcome.h"
#include "run/RunRecord.h"
#include "run/RunRules.h"

namespace qf {

class FloorManager;
class ResultBoard;
class StageManager;
class UiButton;
class UiImage;
class UiText;
class UnitHero;

class ReplayBoard : public Component {
 public:
  // Record frames stepped per frame of the game, in the speed button's order.
  static constexpr int SPEED_LIST[] = {1, 2, 4};
  static constexpr int SPEED_NUM = 3;
  // The hero's death plays out this long after the record's last frame, then the result shows.
  static constexpr float DEATH_TIME = 1.0f;
  // The largest run file --replay reads.
  static constexpr size_t MAX_RUN_FILE_BYTES = 1 << 20;

  Node* WORLD = nullptr;       // the world node: the playback's tower hangs under it
  Node* LIVE_STAGE = nullptr;  // the live tower's base, hidden while a run plays back
  Node* CANVAS = nullptr;      // the main canvas: its other parts hide while a run plays back
  UiText* TXT_PLAYER_NAME = nullptr;
  UiText* TXT_SCORE = nullptr;
  UiButton* BTN_SPEED = nullptr;
  UiText* TXT_SPEED = nullptr;
  UiButton* BTN_CLOSE = nullptr;
  UiImage* IMG_CURTAIN = nullptr;  // the half-dark veil under the result
  ResultBoard* RESULT_BOARD = nullptr;

  // Starts playing `record` back under `playerName`; false (and nothing changes) when the
  // record does not re-play to its end under the game's rules.
  bool OpenReplayBoard(const RunRecord& record, const std::string& playerName);
  // The same from the bytes of a record (a downloaded run); false with `error` for bytes that are
  // no record of this game, or a record that does not re-play.
  bool OpenReplayBytes(const std::vector<uint8_t>& bytes, const std::string& playerName,
                       std::string* error = nullptr);
  void CloseReplayBoard();
  bool IsOpenReplayBoard() const { return mOpenFlg; }
  void BtnCloseReplayBoard();
  void BtnChangeReplaySpeed();

  // Record frames per game frame now.
  int GetSpeed() const { return SPEED_LIST[mSpeedIndex]; }
  // The result shows: the run has been played to its end.
  bool IsReplayOver() const { return mResultShownFlg; }
  // What the playback's rules reached so far; once the record is played to its end, the run's
  // outcome and the hash of the rules' state right after its last frame.
  RunOutcome GetReplayOutcome() const;
  uint64_t GetReplayStateHash() const;
  // Record frames played so far, of GetFrameNum().
  size_t GetFrameIndex() const { return mFrameIndex; }
  size_t GetFrameNum() const { return mRecord.frameMicros.size(); }

  // The result has shown (the scripted runner reports it).
  std::function<void(const RunOutcome& outcome, uint64_t stateHash)> onReplayEnded;
  // The playback was closed (--replay ends the program).
  std::function<void()> onClosed;

  void Update(float dt) override;
  void CheckWiring(WiringCheck& w) const override;
  void OnScreenResized() override;

  // Reads the run file of --replay: at most MAX_RUN_FILE_BYTES; false with the reason.
  static bool ReadRunFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& why);
  // "x1" and the others, as the button reads.
  static std::string SpeedText(int speed);

 private:
  void InitReplayBoard();
  void CheckAspect();
  // One record frame: its commands, then its time step, each shown on the playback's tower.
  void StepRecordFrame();
  // The commands recorded with the frame about to be stepped.
  void StepCommands();
  // One frame of `deltaTime` on the rules, shown.
  void StepFrame(float deltaTime);
  // The music of the phase the rules entered, as the live world plays it.
  void PlayPhaseBgm();
  void ShowScore();
  void ShowResult();
  void HideLiveParts();
  void ShowLiveParts();

  bool mOpenFlg = false;
  bool mInitFlg = false;
  RunRecord mRecord;
  std::optional<RunRules> mRules;
  size_t mFrameIndex = 0;
  size_t mCommandIndex = 0;
  int mSpeedIndex = 0;
  float mDeathCount = 0;  // seconds of the death still to play after the last frame
  bool mResultShownFlg = false;
  int mShownScore = -1;
  std::vector<Node*> mHiddenNodes;  // the parts of the canvas that were shown at the opening
  int mPrevBgm = -1;
  RunOutcome mEndOutcome;  // what the rules held after the record's last frame
  uint64_t mEndHash = 0;
  bool mEndFlg = false;  // the record's frames and commands are all played
  RunPresenter mPresenter;

  // The playback's own tower, made at the first opening.
  Node* mStageBase = nullptr;
  StageManager* mStageManager = nullptr;
  FloorManager* mFloorManager = nullptr;
  UnitHero* mUnitHero = nullptr;
};

ReplayBoard* BuildReplayBoard(Node& parent, Node* world, Node* liveStage, Node* canvas);

}  // namespace qf

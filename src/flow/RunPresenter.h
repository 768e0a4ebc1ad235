#pragma once
// Shows a run's rules on a tower of the main scene: the hero, the floor pool and the stage, with
// the effects a command or the magma sounds. The rules decide, this only poses what they report
// (RunRules::CommandResult, FrameResult), so every tower driven by a RunRules looks alike: the
// live world's, and a playback that steps a downloaded record.
//
// Not here: what belongs to the world around the run (the header's coins and best score, the
// progress ring, the curtain, the shop button, the result panel, music, the record).
#include "run/RunRules.h"

namespace qf {

class FloorManager;
class StageManager;
class UnitHero;

class RunPresenter {
 public:
  RunPresenter() = default;
  RunPresenter(UnitHero* hero, FloorManager* floors, StageManager* stage)
      : mHero(hero), mFloors(floors), mStage(stage) {}

  // The tower laid out as a title opens: the hero in the set-up's skins at floor 1, step 0,
  // facing right, every floor of the window afresh, the stage at rest.
  void ShowLayout(const RunRules& rules);
  // The tower laid out again as the shop closes: only the floors (the hero hops on).
  void ShowRelayout(const RunRules& rules);
  // After RunRules::Frame(deltaTime, &result).
  void ShowFrame(const RunRules& rules, const RunRules::FrameResult& result, float deltaTime);
  // After RunRules::Command(command, &result) took the command.
  void ShowCommand(const RunRules& rules, const RunRules::CommandResult& result);

  // Sounds are on by default; a silent playback turns them off.
  void SetSoundOn(bool on) { mSoundOn = on; }

 private:
  void Sound(int soundId) const;
  void MarkSteps(const RunRules::CommandResult& result) const;

  UnitHero* mHero = nullptr;
  FloorManager* mFloors = nullptr;
  StageManager* mStage = nullptr;
  bool mSoundOn = true;
};

}  // namespace qf

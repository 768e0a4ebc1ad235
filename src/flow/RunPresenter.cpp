/*
 * Turns the results of a RunRules into poses of the hero, floors and stage, and into sounds. The
 * rules have already advanced when a method here is called, so `rules` gives the new state and the
 * result tells what changed. ShowLayout prepares the tower, then commands and frames are shown in
 * the order the rules took them. All three tower pointers must be set by then.
 */
#include "flow/RunPresenter.h"

#include "core/GameCalcUtil.h"
#include "flow/StageManager.h"
#include "services/AudioManager.h"
#include "tower/Floor.h"
#include "tower/FloorManager.h"
#include "tower/UnitHero.h"

namespace qf {

void RunPresenter::Sound(int soundId) const {
  if (mSoundOn) PlaySe(static_cast<SoundId::ID>(soundId));
}

void RunPresenter::ShowLayout(const RunRules& rules) {
  const RunSetup& setup = rules.Setup();
  mHero->InitObj();
  mHero->SetWeaponSkin(setup.weaponSkin);
  mHero->SetArmorSkin(setup.armorSkin);
  mHero->SetLeftFlg(false);  // floor 1 is walked to the right
  mFloors->ShowTower(rules.Floors(), setup.magmaGuardNum);
  mHero->SetPos(rules.FloorNum(), rules.StepNum(), 0);
  mStage->InitStageManager();
}

void RunPresenter::ShowRelayout(const RunRules& rules) {
  mFloors->ShowTower(rules.Floors(), rules.Setup().magmaGuardNum);
}

void RunPresenter::ShowFrame(const RunRules& rules, const RunRules::FrameResult& r,
                             float deltaTime) {
  if (r.demoHop) {
    mFloors->UpdateMagmaVolume(0, 0, RunRules::TITLE_DEMO_HOP_TIME);
    mHero->SetAction(UnitHero::HOP);
  }
  // Tests the phase the frame was stepped in, since the rules may have left it during that same
  // frame.
  if (r.steppedPhase == RunRules::PHASE::GAME_MAIN) {
    if (r.magmaCrossed) {
      const int c = r.magmaHeight;
      // The height splits into tens and units, so 37 passes 3 and 7. The time is the inverse of
      // the speed: a speed of 4 gives 0.25.
      mFloors->UpdateMagmaVolume(c / 10, c % 10, 1.0f / r.magmaSpeed);
      if (r.caughtHero) {
        Sound(SoundId::ID::SE_DEATH);
        mHero->SetAction(UnitHero::DEATH_MAGMA);
      }
    }
    // The stage scroll runs only in play.
    if (mStage->GetScrollCount() > 0) mStage->UpdateStageManager(deltaTime);
  }
  if (!r.actionRan) {
    if (r.demoHop) mFloors->FollowRules(rules.Floors());
    return;
  }
  // While the action runs, the floors take the rules' state before they are posed; at its end that
  // order is reversed.
  if (r.actionRatio > 0) {
    mFloors->FollowRules(rules.Floors());
    mHero->UpdateObj(r.actionRatio);
    mFloors->PoseFloors(r.actionRatio);
  } else {
    // The action's last pose, then the slain leave their steps.
    mHero->UpdateObj(0);
    mFloors->PoseFloors(0);
    mFloors->FollowRules(rules.Floors());
  }
}

void RunPresenter::ShowCommand(const RunRules& rules, const RunRules::CommandResult& r) {
  if (!r.accepted) return;
  // This must come before FollowRules below, so that the old action's last pose still uses the
  // floors as they were.
  if (r.finishedAction) {
    // The running action jumps to its end before the new one starts.
    mHero->UpdateObj(0);
    mFloors->PoseFloors(0);
  }
  switch (r.sound) {
    case RunRules::SOUND::STEP: Sound(SoundId::ID::SE_STEP); break;
    case RunRules::SOUND::SLASH: Sound(SoundId::ID::SE_SLASH); break;
    case RunRules::SOUND::GUARD: Sound(SoundId::ID::SE_GUARD); break;
    case RunRules::SOUND::GET_COIN: Sound(SoundId::ID::SE_GET_COIN); break;
    case RunRules::SOUND::NONE: break;
  }
  // Already the floor reached by this command, not the one it started from.
  const int floorNum = rules.FloorNum();
  mFloors->FollowRules(rules.Floors());
  if (r.leftFloor) {
    // Up a floor: its label shows, the pool moves up and the stage scrolls.
    if (Floor* next = mFloors->GetFloor(floorNum)) next->SetFloorVisible(true);
    mHero->SetPos(floorNum, rules.StepNum(), 0);
    mFloors->RefleshTower(rules.Floors(), rules.Setup().magmaGuardNum);
    mStage->DoScroll();
    mHero->SetLeftFlg(GameCalcUtil::IsLeftDirFloor(floorNum));
  } else if (r.heroMoved) {
    mHero->SetPos(floorNum, rules.StepNum(), 0);
  }
  mHero->SetAction(r.action);
  if (r.death) Sound(SoundId::ID::SE_DAMAGE);
  MarkSteps(r);
}

// Only the first markNum entries count, and marks on floors the pool does not hold are skipped.
void RunPresenter::MarkSteps(const RunRules::CommandResult& r) const {
  for (int i = 0; i < r.markNum; ++i) {
    const RunRules::StepMark& m = r.marks[i];
    if (Floor* floor = mFloors->GetFloor(m.floorNum)) floor->SetStepVolume(m.stepNum);
  }
}

}  // namespace qf

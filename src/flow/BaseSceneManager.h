#pragma once
// The frame skeleton shared by the scene controllers: it turns the engine's calls into a few
// hooks, keeps a one-second tick that also counts the player's total play time, fires the back
// key once per press and reports a pause and its resume once each.
#include "platform/core/Component.h"

namespace qf {

class BaseSceneManager : public Component {
 public:
  void Awake() final { SubAwake(); }
  void Start() final;
  void Update(float deltaTime) final;
  void OnPause(bool paused) final { OnApplicationPause(paused); }

  // true for a pause, false for a resume.
  virtual void OnApplicationPause(bool pauseFlg);

  // A tall phone: the screen is at least twice as high as wide (the edge groups move inward).
  static bool IsLongPhone(int width, int height);

 protected:
  virtual void SubAwake() {}
  virtual void SubStart() {}
  virtual void SubUpdate(float deltaTime) { (void)deltaTime; }
  virtual void SubUpdateBySec() {}
  virtual void SubOnPauseAction() {}
  virtual void SubOnResumeAction() {}
  virtual void SubBackKeyAction() {}

  float mTimeMeter = 0;
  bool mEscapeKeyFlg = false;
  bool mPauseFlg = false;
};

}  // namespace qf

#pragma once
// The boot scene's controller: platform settings, then the choice of the next scene. The
// tutorial opens at every launch until the player has started a second run.
#include <string>

#include "platform/core/Component.h"

namespace qf {

class PreTitleSceneManager : public Component {
 public:
  void Start() override;

  // "TutorialScene" while at most one run was started, else "MainScene".
  static std::string NextSceneName(int totalPlayNum);
};

}  // namespace qf

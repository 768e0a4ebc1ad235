#pragma once
// Review pages of the gallery for a headless run with a screenshot folder: one page per monster
// kind ("strip_<KIND>.png": a row per second of the kind's gallery cycle, left to right the
// frames every 0.1 s from the start of the turn to its end) and one for the hero
// ("strip_HERO.png": a row per action, frames every 1/8 of the action), and one of the floor pool
// ("strip_FLOORS.png"). Then it lets the live
// gallery run, captures a few of its frames ("gallery_<n>.png") and ends the run.
//
// Each cell is a unit driven frame by frame, at 60 frames per second, through everything that
// comes before its moment, so it shows exactly what the running gallery shows at that moment.
#include <string>

#include "platform/core/Component.h"

namespace qf {

class GalleryScene;
class Node;

class GalleryStrips : public Component {
 public:
  static constexpr int TURN_FRAMES = 60;   // frames of one monster turn (1 s at 60 fps)
  static constexpr int TURN_COLUMNS = 11;  // 0.0 s to 1.0 s every 0.1 s
  static constexpr int HERO_FRAMES = 64;   // frames of one hero action in its strip
  static constexpr int HERO_COLUMNS = 9;   // ratio 1 to 0 in eighths
  // Live frames captured after the pages, in frames after the gallery starts running.
  static constexpr int OVERVIEW_FRAMES[] = {12, 30, 48, 75};

  GalleryScene* GALLERY = nullptr;

  void Update(float dt) override;
  void CheckWiring(WiringCheck& w) const override;

  // File names of the pages, in the order they are written.
  static std::string PageFileName(int page);
  static int PageCount();

 private:
  void BuildPage(int page);
  void BuildMonsterPage(Node& page, int kindIndex);
  void BuildHeroPage(Node& page);
  void BuildFloorPage(Node& page);

  int mPage = 0;
  int mLiveFrame = -1;
  Node* mPageNode = nullptr;
};

}  // namespace qf

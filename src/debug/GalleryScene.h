#pragma once
// The "Gallery" debug scene: every monster kind on its own step, advancing one turn per second
// with its whole animation (and, for the kinds the hero can strike, a struck turn at the end of
// each cycle), the hero playing each of its eleven actions in a loop, and every weapon and
// armor skin.
//
// With a screenshot folder (headless `--scene Gallery --screenshot-dir DIR`) it first writes one
// strip page per kind (GalleryStrips), then a few frames of the live gallery, and quits.
#include <string>
#include <vector>

#include "core/BitmapFont.h"
#include "platform/core/Component.h"
#include "tower/MonsterId.h"
#include "tower/UnitHero.h"
#include "tower/UnitMonster.h"

namespace qf {

class GalleryScene : public Component {
 public:
  static constexpr const char* SCENE_NAME = "Gallery";
  static constexpr float TURN_TIME = 1.0f;  // one monster turn per second
  static constexpr float HERO_ACTION_TIME = 1.0f;
  static constexpr float HERO_HOLD_TIME = 0.5f;  // the last pose stays a moment before the loop

  static void Register();
  static void Build(Node& root);

  // One second of a kind's gallery cycle: its turns, then the struck turns of the kinds the hero
  // can strike (a slime shows three hit points going). Phase 0 starts a fresh unit on turn 0.
  static int GetCycleLength(MonsterId::ID id);
  // Sets the unit up for a phase of the cycle, after the previous phase finished.
  static void BeginPhase(UnitMonster& unit, MonsterId::ID id, int phase);
  // The kinds shown, in catalogue order, and the hero's actions with their short labels.
  static std::vector<MonsterId::ID> GetKinds();
  static const char* GetActionLabel(UnitHero::ACTION act);
  // A kind's name short enough for a gallery cell.
  static const char* GetShortName(MonsterId::ID id);
  static char GetStateLetter(UnitMonster::STATE state);

  // What the gallery and its strip pages draw with: the title colour, a plain rectangle named
  // `name` centred on (x, y), and a bitmap-font label.
  static constexpr Color TITLE_COLOR{1.0f, 0.85f, 0.40f, 1};
  static void Block(Node* parent, const char* name, float x, float y, float w, float h,
                    Color color);
  static BitmapFont* Text(Node* parent, float x, float y, const std::string& text,
                          BitmapFont::ALIGN align, Color color);

  void Start() override;
  void Update(float dt) override;

  // Runs the live gallery (the strips pause it while they are captured).
  void SetRunning(bool running) { mRunning = running; }
  float GetTime() const { return mTime; }

 private:
  struct MonsterCell {
    UnitMonster* unit = nullptr;
    MonsterId::ID id = MonsterId::ZERO;
    BitmapFont* turnLabel = nullptr;
    int phase = 0;
  };
  struct HeroCell {
    UnitHero* hero = nullptr;
    UnitHero::ACTION act = UnitHero::ZERO;
  };

  void BuildContents(Node& root);
  void NextTurn();
  void UpdateTurnLabel(MonsterCell& cell);

  std::vector<MonsterCell> mMonsterList;
  std::vector<HeroCell> mHeroList;
  bool mRunning = true;
  bool mBuilt = false;
  float mTime = 0;
  float mTurnCount = 0;
  float mHeroCount = 0;
};

}  // namespace qf

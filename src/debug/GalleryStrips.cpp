/*
 * Writes the still pages one per Update, then lets the live gallery run for a set number of
 * frames, captures some of them and quits. mPage counts through the pages, and mLiveFrame stays at
 * -1 until the live part begins. Each unit on a monster or hero page is created and driven to its
 * moment while the page is built, so the pages do not depend on real time. Page numbers follow
 * GalleryScene::GetKinds, then the hero, then the floors, and PageCount, PageFileName and
 * BuildPage have to agree on that order.
 */
#include "debug/GalleryStrips.h"

#include <string>
#include <vector>

#include "core/BitmapFont.h"
#include "core/UiPalette.h"
#include "debug/GalleryScene.h"
#include "platform/core/App.h"
#include "platform/core/Node.h"
#include "platform/core/Screen.h"
#include "platform/core/System.h"
#include "platform/core/Wiring.h"
#include "platform/render/Resources.h"
#include "platform/render/SpriteRenderer.h"
#include "tower/ArmorId.h"
#include "tower/FloorManager.h"
#include "tower/UnitHero.h"
#include "tower/UnitMonster.h"
#include "tower/WeaponId.h"

namespace qf {

namespace {

constexpr Color GRID_COLOR{0.18f, 0.17f, 0.24f, 1};

// Eleven monster columns 16 apart span x = -68 to 92, and nine hero columns 18 apart span -56 to
// 88; the space to the left holds the row labels.
constexpr float MONSTER_PITCH_X = 16;
constexpr float MONSTER_PITCH_Y = 26;
constexpr float HERO_PITCH_X = 18;
constexpr float HERO_PITCH_Y = 30;

// The unit as the gallery shows it `frame` frames into second `phase` of its cycle.
void DriveMonster(UnitMonster& unit, MonsterId::ID id, int phase, int frame) {
  // Replays the cycle from phase 0, since BeginPhase relies on what the earlier phases did to the
  // unit. For phase 2, frame 30, phases 0 and 1 play in full and phase 2 stops at ratio 0.5.
  for (int p = 0; p <= phase; ++p) {
    GalleryScene::BeginPhase(unit, id, p);
    const int last = p < phase ? GalleryStrips::TURN_FRAMES : frame;
    for (int f = 0; f <= last; ++f)
      unit.UpdateObj(1 - static_cast<float>(f) / GalleryStrips::TURN_FRAMES);
  }
}

}  // namespace

// The two extra pages are the hero and the floors.
int GalleryStrips::PageCount() { return static_cast<int>(GalleryScene::GetKinds().size()) + 2; }

std::string GalleryStrips::PageFileName(int page) {
  const std::vector<MonsterId::ID> kinds = GalleryScene::GetKinds();
  if (page >= 0 && page < static_cast<int>(kinds.size()))
    return std::string("strip_") + MonsterId::GetIdName(kinds[static_cast<size_t>(page)]) + ".png";
  // With 20 kinds, page 20 is the hero. Other numbers outside the kinds, negative ones included,
  // get the floor name.
  return page == static_cast<int>(kinds.size()) ? "strip_HERO.png" : "strip_FLOORS.png";
}

// Update uses GALLERY without a null test, so it has to be set before the first frame.
void GalleryStrips::CheckWiring(WiringCheck& w) const { w.need(GALLERY, "GALLERY"); }

void GalleryStrips::Update(float dt) {
  (void)dt;
  if (mPage < PageCount()) {
    // Hidden so that the gallery does not show behind the page.
    GALLERY->GetNode()->SetActive(false);
    BuildPage(mPage);
    System::CaptureScreenshot(PageFileName(mPage));
    ++mPage;
    return;
  }
  // True for one call only, as mLiveFrame becomes 0 here; that call captures nothing.
  if (mLiveFrame < 0) {
    // The pages are done: the live gallery runs from its start.
    if (mPageNode) {
      // Hidden before Destroy, so the page leaves the picture whenever the node is really freed.
      mPageNode->SetActive(false);
      mPageNode->Destroy();
      mPageNode = nullptr;
    }
    GALLERY->GetNode()->SetActive(true);
    GALLERY->SetRunning(true);
    mLiveFrame = 0;
    return;
  }
  ++mLiveFrame;
  int shot = 0;
  // Files are numbered by position in the list, not by frame: frame 12 gives gallery_0.png and
  // frame 75 gives gallery_3.png.
  for (int f : OVERVIEW_FRAMES) {
    if (f == mLiveFrame) System::CaptureScreenshot("gallery_" + std::to_string(shot) + ".png");
    ++shot;
  }
  // The last entry ends the run, so the list must stay in rising order or later shots would be
  // lost.
  if (mLiveFrame >= OVERVIEW_FRAMES[std::size(OVERVIEW_FRAMES) - 1]) App::Quit(0);
}

// Replaces the page before it, so at most one page is shown at a time.
void GalleryStrips::BuildPage(int page) {
  if (mPageNode) {
    mPageNode->SetActive(false);
    mPageNode->Destroy();
  }
  mPageNode = GetNode()->CreateChild("Page" + std::to_string(page));
  const std::vector<MonsterId::ID> kinds = GalleryScene::GetKinds();
  if (page < static_cast<int>(kinds.size())) BuildMonsterPage(*mPageNode, page);
  else if (page == static_cast<int>(kinds.size())) BuildHeroPage(*mPageNode);
  else BuildFloorPage(*mPageNode);
}

void GalleryStrips::BuildMonsterPage(Node& page, int kindIndex) {
  const MonsterId::ID id = GalleryScene::GetKinds()[static_cast<size_t>(kindIndex)];
  const float top = static_cast<float>(Screen::LogicalHeight()) / 2;
  GalleryScene::Text(&page, -98, top - 6, MonsterId::GetIdName(id), BitmapFont::LEFT,
                     GalleryScene::TITLE_COLOR);
  GalleryScene::Text(&page, -98, top - 15, "ROW = 1 S TURN   COLUMN = 0.1 S", BitmapFont::LEFT,
                     UiPalette::TEXT_SOFT);

  // One row per phase, so a kind with a longer cycle gets a taller page.
  const int rows = GalleryScene::GetCycleLength(id);
  const float x0 = -100 + 32;
  for (int c = 0; c < TURN_COLUMNS; ++c) {
    // Time marks along the top: 0 ... 10 tenths of the turn.
    const float x = x0 + MONSTER_PITCH_X * static_cast<float>(c);
    // Marks 0, 5 and 10 stand out in the title colour.
    GalleryScene::Text(&page, x, top - 26, std::to_string(c), BitmapFont::CENTER,
                       c % 5 == 0 ? GalleryScene::TITLE_COLOR : UiPalette::TEXT_SOFT);
  }
  for (int p = 0; p < rows; ++p) {
    const float y = top - 50 - MONSTER_PITCH_Y * static_cast<float>(p);
    // The row's label: the turn and what the hero meets on it.
    Node* probeNode = page.CreateChild("Probe");
    // The probe is only read for the label and is never meant to be seen, so its parent is
    // inactive.
    probeNode->SetActive(false);
    UnitMonster* probe = UnitMonster::Create(probeNode);
    // Frame 0 gives the state at the start of the turn, before it plays out across the row.
    DriveMonster(*probe, id, p, 0);
    std::string label = "T";
    label += std::to_string(probe->GetActionTurn());
    label += GalleryScene::GetStateLetter(probe->GetState());
    if (probe->IsDamaged()) label += "*";
    GalleryScene::Text(&page, -98, y + 6, label, BitmapFont::LEFT, UiPalette::TEXT_SOFT);
    GalleryScene::Block(&page, "Block", 6, y - 1.5f, 200, 1, GRID_COLOR);
    for (int c = 0; c < TURN_COLUMNS; ++c) {
      const float x = x0 + MONSTER_PITCH_X * static_cast<float>(c);
      GalleryScene::Block(&page, "Block", x, y - 1.5f, 12, 3, UiPalette::BLOCK);
      UnitMonster* unit = UnitMonster::Create(&page);
      unit->GetNode()->SetLocalPosition({x, y - BaseObj::FOOT_Y, 0});
      unit->SetLeftFlg(true);
      // Each column is 60 / 10 = 6 frames on, so column 3 stops at frame 18, ratio 0.7. The
      // division is a whole-number one: TURN_FRAMES must be a multiple of TURN_COLUMNS - 1, or the
      // last column stops short of the turn's end.
      DriveMonster(*unit, id, p, c * (TURN_FRAMES / (TURN_COLUMNS - 1)));
    }
  }
}

void GalleryStrips::BuildHeroPage(Node& page) {
  const float top = static_cast<float>(Screen::LogicalHeight()) / 2;
  GalleryScene::Text(&page, -98, top - 6, "HERO", BitmapFont::LEFT, GalleryScene::TITLE_COLOR);
  GalleryScene::Text(&page, -98, top - 15, "ROW = ACTION   COLUMN = 1/8 OF IT", BitmapFont::LEFT,
                     UiPalette::TEXT_SOFT);
  const float x0 = -100 + 44;
  for (int a = UnitHero::HOP; a <= UnitHero::ATTACK_REFLECT; ++a) {
    const auto act = static_cast<UnitHero::ACTION>(a);
    const float y = top - 50 - HERO_PITCH_Y * static_cast<float>(a - UnitHero::HOP);
    GalleryScene::Text(&page, -98, y + 4, GalleryScene::GetActionLabel(act), BitmapFont::LEFT,
                       UiPalette::TEXT_SOFT);
    for (int c = 0; c < HERO_COLUMNS; ++c) {
      const float x = x0 + HERO_PITCH_X * static_cast<float>(c);
      GalleryScene::Block(&page, "Block", x, y - 1.5f, 12, 3, UiPalette::BLOCK);
      // A new hero for each cell, as every cell plays the action from its start.
      UnitHero* hero = UnitHero::Create(&page);
      hero->GetNode()->SetLocalPosition({x, y - BaseObj::FOOT_Y, 0});
      hero->SetWeaponSkin(WeaponId::BRONZESWORD);
      hero->SetArmorSkin(ArmorId::BRONZEARMOR);
      hero->SetAction(act);
      // Multiplied before dividing to keep whole frames: column 3 gives 3 * 64 / 8 = 24, ratio
      // 0.625, and column 8 gives 64, ratio 0.
      const int frames = c * HERO_FRAMES / (HERO_COLUMNS - 1);
      for (int f = 0; f <= frames; ++f) hero->UpdateObj(1 - static_cast<float>(f) / HERO_FRAMES);
    }
  }
}

}  // namespace qf

namespace qf {

// A still picture: the floors get their values first, and the pool is then updated once.
void GalleryStrips::BuildFloorPage(Node& page) {
  // The floor pool around floor 1 as a run shows it, with a little of everything a floor can
  // show: magma over the ground, the guard bar, step digits, the title words and a floor label.
  FloorManager* pool = FloorManager::Create(&page);
  pool->InitFloorManager(1);
  pool->UpdateMagmaVolume(0, 3, 0);
  // Each floor is tested for null, so one the pool does not hold is left out.
  if (Floor* ground = pool->GetFloor(0)) ground->SetGuardVolume(6);
  if (Floor* first = pool->GetFloor(1)) first->SetStepVolume(5);
  if (Floor* fourth = pool->GetFloor(4)) {
    fourth->SetStepVolume(10);
    fourth->SetFloorVisible(true);
    fourth->Update(Floor::FLOOR_LABEL_PRINT_TIME);  // the label's fade, done
  }
  if (Floor* fifth = pool->GetFloor(5)) {
    fifth->SetFloorVisible(true);
    fifth->Update(Floor::FLOOR_LABEL_PRINT_TIME);
  }
  pool->UpdateFloorManager(0.5f);
}

}  // namespace qf

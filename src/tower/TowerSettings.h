#pragma once
// What the player's record and worn skins bring to the tower: the favourite and the disliked
// monster that tilt the encounter lottery, and the magma guards shown on floor 0. The record
// lives above the tower, so it hands these over through a source it registers; without one (a
// tower on its own) every floor is laid out as for a new player with no skins' leanings.
#include "tower/MonsterId.h"

namespace qf {

struct TowerSettings {
  MonsterId::ID favoriteMonster = MonsterId::ID::ZERO;
  MonsterId::ID hateMonster = MonsterId::ID::ZERO;
  int magmaGuardNum = 0;

  using Source = TowerSettings (*)();
  static void SetSource(Source source) { msSource = source; }
  // Read each time a floor is laid out, so a change of skins counts from the next floor on.
  static TowerSettings Current() { return msSource ? msSource() : TowerSettings{}; }

 private:
  static inline Source msSource = nullptr;
};

}  // namespace qf

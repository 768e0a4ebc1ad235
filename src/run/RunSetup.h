#pragma once
// What a run's outcome reads when its tower is laid out (the title opening, or the shop
// closing): the seed of the run's own random stream, the record's values that change the rules,
// and the action clock as the last run left it (the clock runs on across runs). A run re-played
// from these, its frame times and its commands gives the same tower and the same result.
#include <cstdint>

#include "run/ActionClock.h"
#include "tower/ArmorId.h"
#include "tower/MonsterId.h"
#include "tower/WeaponId.h"

namespace qf {

struct RunSetup {
  uint64_t seed = 0;      // the run's random stream: floors, lottery, monsters' turns
  int magmaGuardNum = 0;  // magma guards in force when play starts
  WeaponId::ID weaponSkin = WeaponId::ID::ZERO;  // worn weapon: its disliked monster
  ArmorId::ID armorSkin = ArmorId::ID::ZERO;     // worn armour: its favourite monster
  ActionClock clock;                             // mNow, mMax and mIntervalTimer at the layout
  // Where the layout found the title: its curtain opening (a title after a run or at the start),
  // or its demo already running (the shop closed), with the time left until the demo's next hop.
  bool titleOpening = true;
  float demoTimeLeft = 0;

  // The skins' leanings in the encounter lottery, from their catalogues.
  MonsterId::ID FavoriteMonster() const { return ArmorId::GetFavoriteMonster(armorSkin); }
  MonsterId::ID HateMonster() const { return WeaponId::GetHateMonster(weaponSkin); }

  bool operator==(const RunSetup&) const = default;
};

}  // namespace qf

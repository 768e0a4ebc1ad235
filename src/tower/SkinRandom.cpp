// The shop's draws of a skin, on the game's random service (they never decide a run); the
// catalogues themselves stay plain tables that the rules of a run read.
#include "core/RandomManager.h"
#include "tower/ArmorId.h"
#include "tower/WeaponId.h"

namespace qf {

namespace {

// A uniformly drawn sellable skin, 1 to NUM - 1 (the upper bound of the draw is exclusive).
int RandomSkin(int num) { return RandomManager::Instance().GetIntRand(1, num); }

}  // namespace

ArmorId::ID ArmorId::GetRandomArmor() { return static_cast<ID>(RandomSkin(NUM)); }

WeaponId::ID WeaponId::GetRandomWeapon() { return static_cast<ID>(RandomSkin(NUM)); }

}  // namespace qf

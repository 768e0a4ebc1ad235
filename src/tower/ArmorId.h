#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "tower/MonsterId.h"

namespace qf {

// The armor skins the shop sells and the hero wears (the picture of a skin is the one with the
// skin's value as index in the armor sheet). Each has an English and a Japanese name and a
// favourite monster: it fills every empty slot of the encounter rows.
class ArmorId {
 public:
  enum ID : int32_t {
    ZERO = 0,
    BRONZEARMOR = 1,
    PLAINCLOTH = 2,
    THIEFROBE = 3,
    FIGHTERSUIT = 4,
    IDOLDRESS = 5,
    MAGICROBE = 6,
    DRAGONSUIT = 7,
    PRIESTROBE = 8,
    CATEAR = 9,
    NINJAROBE = 10,
    MONKPANTS = 11,
    VAMPIRECAPE = 12,
    SAMURAIROBE = 13,
    DWARFARMOR = 14,
    KAPPASUIT = 15,
    PARTYDRESS = 16,
    BLACKCOAT = 17,
    TREASUREHAT = 18,
    CLOWNROBE = 19,
    FENGSHUIROBE = 20,
    TWINTAIL = 21,
    IRONARMOR = 22,
    DEVILSUIT = 23,
    LEAFPANTS = 24,
    ANIMALPANTS = 25,
    SQUIDDRESS = 26,
    ROBOTARMOR = 27,
    MOLESUIT = 28,
    PIRATECLOTH = 29,
    MERMAIDFIN = 30,
    CHONMAGE = 31,
    HORNDRESS = 32,
    TARAKO = 33,
    GHOSTROBE = 34,
    AFRO = 35,
    BUNNYDRESS = 36,
    NUM = 37,
  };

  ArmorId() = delete;

  // English name when eng, else Japanese; "-" / "ー" for ZERO, "???" outside 0 to 36.
  static std::string GetName(ID id, bool eng);
  // Number of sellable skins (the values 1 to 36).
  static int GetArmorNum();
  static MonsterId::ID GetFavoriteMonster(ID id);
  // A uniformly drawn sellable skin, never ZERO or NUM.
  static ID GetRandomArmor();

  // Indexed by skin value, ZERO to the last skin.
  static const std::array<MonsterId::ID, NUM> FAVORITE_MONSTER_ARRAY;
};

}  // namespace qf

#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "tower/MonsterId.h"

namespace qf {

// The weapon skins the shop sells and the hero wears (the picture of a skin is the one with the
// skin's value as index in the weapon sheet). Each has an English and a Japanese name and a
// disliked monster: the encounter lottery turns it into a plant one time in five.
class WeaponId {
 public:
  enum ID : int32_t {
    ZERO = 0,
    BRONZESWORD = 1,
    LONGSPEAR = 2,
    IRONHAMMER = 3,
    RAPIER = 4,
    KITCHENKNIFE = 5,
    EXCALIBUR = 6,
    BUSTERSWORD = 7,
    SAW = 8,
    CANDY = 9,
    AXE = 10,
    DEATHSCYTHE = 11,
    PICKEL = 12,
    MEAT = 13,
    BRANCH = 14,
    CARROT = 15,
    PARTIZAN = 16,
    HALBERT = 17,
    FROZENFISH = 18,
    CROSS = 19,
    PICOHAMMER = 20,
    FIREROD = 21,
    AQUAROD = 22,
    LEAFROD = 23,
    HOLYROD = 24,
    BONEROD = 25,
    STUPA = 26,
    DEVILCANE = 27,
    CARD = 28,
    LEEK = 29,
    BOUQUET = 30,
    EYEBALL = 31,
    ANCIENTSWORD = 32,
    LOVESTICK = 33,
    LONGINUS = 34,
    MARACAS = 35,
    DUCK = 36,
    NUM = 37,
  };

  WeaponId() = delete;

  // English name when eng, else Japanese; "-" / "ー" for ZERO, "???" outside 0 to 36.
  static std::string GetName(ID id, bool eng);
  // Number of sellable skins (the values 1 to 36).
  static int GetWeaponNum();
  static MonsterId::ID GetHateMonster(ID id);
  // A uniformly drawn sellable skin, never ZERO or NUM.
  static ID GetRandomWeapon();

  // Indexed by skin value, ZERO to the last skin.
  static const std::array<MonsterId::ID, NUM> HATE_MONSTER_ARRAY;
};

}  // namespace qf

/*
 * Loads three sprite sheets on demand into static arrays and hands out single pictures or whole
 * sheets. Each getter goes through its sheet's check, which loads the sheet if its array is empty,
 * so callers need no setup call. The arrays are shared by all callers, so a swapped armor entry
 * shows up in every later lookup.
 */
#include "tower/UnitSpriteMaster.h"

#include "platform/render/Resources.h"

namespace qf {

UnitSpriteMaster::SpriteArray UnitSpriteMaster::msMonsterSpriteArray;
UnitSpriteMaster::SpriteArray UnitSpriteMaster::msWeaponSpriteArray;
UnitSpriteMaster::SpriteArray UnitSpriteMaster::msArmorSpriteArray;
int UnitSpriteMaster::msLoadCount = 0;

namespace {

constexpr int PELMORA_NORMAL_INDEX = 62;
constexpr int PELMORA_HIDDEN_INDEX = 63;

// An empty array stands for "not loaded": a failed load is tried again at the next call.
bool Check(UnitSpriteMaster::SpriteArray& array, const char* path, int& loadCount) {
  if (array.empty()) {
    array = Resources::LoadAllSprites(path);
    // Counts attempts, not successes: a load that returns nothing still adds one.
    ++loadCount;
  }
  return !array.empty();
}

const Sprite* Pick(const UnitSpriteMaster::SpriteArray* array, int index) {
  if (!array) return nullptr;
  // A non-null array has passed the check and is not empty, so picture 0 exists. With 64 pictures,
  // index 64 or -1 gives 0.
  if (index < 0 || index >= static_cast<int>(array->size())) index = 0;
  return (*array)[static_cast<size_t>(index)];
}

}  // namespace

bool UnitSpriteMaster::CheckMonsterSpriteArray() {
  return Check(msMonsterSpriteArray, "Sprites/Unit/monster13x13", msLoadCount);
}
bool UnitSpriteMaster::CheckWeaponSpriteArray() {
  return Check(msWeaponSpriteArray, "Sprites/Unit/weapon16x16", msLoadCount);
}
bool UnitSpriteMaster::CheckArmorSpriteArray() {
  return Check(msArmorSpriteArray, "Sprites/Unit/armor16x16", msLoadCount);
}

const UnitSpriteMaster::SpriteArray* UnitSpriteMaster::GetMonsterSpriteArray() {
  return CheckMonsterSpriteArray() ? &msMonsterSpriteArray : nullptr;
}
const UnitSpriteMaster::SpriteArray* UnitSpriteMaster::GetWeaponSpriteArray() {
  return CheckWeaponSpriteArray() ? &msWeaponSpriteArray : nullptr;
}
const UnitSpriteMaster::SpriteArray* UnitSpriteMaster::GetArmorSpriteArray() {
  return CheckArmorSpriteArray() ? &msArmorSpriteArray : nullptr;
}

const Sprite* UnitSpriteMaster::GetMonsterSprite(int index) {
  return Pick(GetMonsterSpriteArray(), index);
}
const Sprite* UnitSpriteMaster::GetWeaponSprite(int index) {
  return Pick(GetWeaponSpriteArray(), index);
}
const Sprite* UnitSpriteMaster::GetArmorSprite(int index) {
  return Pick(GetArmorSpriteArray(), index);
}

void UnitSpriteMaster::SetPelmoraVisual(bool flg) {
  if (!CheckArmorSpriteArray()) return;
  // A sheet too short for the two looks keeps its first armor as it is.
  if (static_cast<int>(msArmorSpriteArray.size()) <= PELMORA_HIDDEN_INDEX) return;
  // Copies only a pointer; entries 62 and 63 stay intact, so the look can be switched back and
  // forth. Clearing the cache drops the swap.
  msArmorSpriteArray[1] = msArmorSpriteArray[flg ? PELMORA_HIDDEN_INDEX : PELMORA_NORMAL_INDEX];
}

void UnitSpriteMaster::ClearCache() {
  msMonsterSpriteArray.clear();
  msWeaponSpriteArray.clear();
  msArmorSpriteArray.clear();
  msLoadCount = 0;
}

}  // namespace qf

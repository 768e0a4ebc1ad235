#pragma once
// The three picture sheets the units are drawn from, loaded on first use and kept for the life
// of the process: every monster, trap and coin pose; the weapon skins; the armor skins.
#include <vector>

#include "platform/core/Sprite.h"

namespace qf {

class UnitSpriteMaster {
 public:
  using SpriteArray = std::vector<const Sprite*>;

  UnitSpriteMaster() = delete;

  // One picture; an index outside the sheet gives picture 0; nullptr when the sheet cannot be
  // loaded. Monster pictures are a kind's first picture plus its pose; skins by their id.
  static const Sprite* GetMonsterSprite(int index);
  static const Sprite* GetWeaponSprite(int index);
  static const Sprite* GetArmorSprite(int index);

  // The whole sheet (nullptr when it cannot be loaded).
  static const SpriteArray* GetMonsterSpriteArray();
  static const SpriteArray* GetWeaponSpriteArray();
  static const SpriteArray* GetArmorSpriteArray();

  // The hidden second look of the first armor: overwrites armor picture 1 with picture 63 (true)
  // or with its normal look, picture 62 (false), for everything that draws it afterwards.
  static void SetPelmoraVisual(bool flg);

  // How many times a sheet was read from the resources (each sheet is read once).
  static int GetLoadCount() { return msLoadCount; }
  // Forgets the loaded sheets (tests that swap the resource folder).
  static void ClearCache();

 private:
  static bool CheckMonsterSpriteArray();
  static bool CheckWeaponSpriteArray();
  static bool CheckArmorSpriteArray();

  static SpriteArray msMonsterSpriteArray;
  static SpriteArray msWeaponSpriteArray;
  static SpriteArray msArmorSpriteArray;
  static int msLoadCount;
};

}  // namespace qf

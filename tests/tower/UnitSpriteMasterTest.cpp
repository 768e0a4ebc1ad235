// The unit picture sheets.
#include "support/UnitsFixture.h"

namespace qf::test {
namespace {

using UnitSpriteMasterTest = UnitsFixture;

TEST_F(UnitSpriteMasterTest, IndicesOutsideTheSheetGivePictureZero) {
  EXPECT_EQ(UnitSpriteMaster::GetMonsterSprite(-1), monsterSheet_[0]);
  // The sheet has 65 pictures, so 64 is the last valid index and 65 the first one outside.
  EXPECT_EQ(UnitSpriteMaster::GetMonsterSprite(65), monsterSheet_[0]);
  EXPECT_EQ(UnitSpriteMaster::GetMonsterSprite(64), monsterSheet_[64]);
  ASSERT_NE(UnitSpriteMaster::GetArmorSpriteArray(), nullptr);
  EXPECT_EQ(UnitSpriteMaster::GetArmorSpriteArray()->size(), 64u);
}

TEST_F(UnitSpriteMasterTest, EachSheetIsLoadedOnce) {
  UnitSpriteMaster::GetWeaponSprite(3);
  UnitSpriteMaster::GetWeaponSprite(4);
  UnitSpriteMaster::GetWeaponSpriteArray();
  // Two single pictures and the whole array were asked for, yet the sheet was loaded just once.
  EXPECT_EQ(UnitSpriteMaster::GetLoadCount(), 1);
  EXPECT_EQ(UnitSpriteMaster::GetWeaponSprite(4), weaponSheet_[4]);
}

TEST_F(UnitSpriteMasterTest, HiddenArmorLook) {
  UnitSpriteMaster::SetPelmoraVisual(true);
  EXPECT_EQ(UnitSpriteMaster::GetArmorSprite(1), armorSheet_[63]);
  UnitSpriteMaster::SetPelmoraVisual(false);
  // Switching the look off selects picture 62, not picture 1. Only armor 1 is redirected; armor 2
  // keeps its own picture.
  EXPECT_EQ(UnitSpriteMaster::GetArmorSprite(1), armorSheet_[62]);
  EXPECT_EQ(UnitSpriteMaster::GetArmorSprite(2), armorSheet_[2]);
}

class UnitSheetsMissingTest : public UnitsFixture {
 protected:
  void SetUp() override {
    // Must be set before the base SetUp, which would otherwise provide the sheets.
    withSheets_ = false;
    UnitsFixture::SetUp();
  }
};

TEST_F(UnitSheetsMissingTest, MissingSheetsGiveNothingAndAreRetried) {
  EXPECT_EQ(UnitSpriteMaster::GetMonsterSprite(3), nullptr);
  EXPECT_EQ(UnitSpriteMaster::GetMonsterSpriteArray(), nullptr);
  UnitSpriteMaster::SetPelmoraVisual(true);  // nothing to change, nothing breaks
  // A short armor sheet keeps its first armor as it is.
  auto shortSheet = MakeSheet("Sprites/Unit/armor16x16", 16, 16, 37);
  // With 37 pictures the sheet ends at index 36, so 62 and 63 do not exist and armor 1 must keep
  // its own.
  UnitSpriteMaster::SetPelmoraVisual(true);
  EXPECT_EQ(UnitSpriteMaster::GetArmorSprite(1), shortSheet[1]);
  auto monsters = MakeSheet("Sprites/Unit/monster13x13", 13, 13, 65);
  // The same request gave null above: a failed load is not remembered, so the sheet is found once
  // it exists.
  EXPECT_EQ(UnitSpriteMaster::GetMonsterSprite(3), monsters[3]);
}

}  // namespace
}  // namespace qf::test

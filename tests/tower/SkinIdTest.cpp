/*
 * Checks the weapon and armor catalogues with one set of typed tests: names in both languages, the
 * monster tied to each skin, and the random draw. SkinCatalogue maps the differently named
 * functions of the two classes to common ones, so each typed test runs once per catalogue. Ids 1
 * to 36 are real skins, ZERO stands for none, and other values must give harmless defaults. A last
 * plain test pins a few single entries.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "core/RandomManager.h"
#include "tower/ArmorId.h"
#include "tower/WeaponId.h"

namespace qf {
namespace {

// The same checks for both catalogues.
template <class Catalogue>
struct SkinCatalogue;

// Specialised per catalogue; a type without a specialisation does not compile, as the primary
// template is only declared.
template <>
struct SkinCatalogue<WeaponId> {
  static int Num() { return WeaponId::GetWeaponNum(); }
  static MonsterId::ID Monster(WeaponId::ID id) { return WeaponId::GetHateMonster(id); }
  static WeaponId::ID Random() { return WeaponId::GetRandomWeapon(); }
};

template <>
struct SkinCatalogue<ArmorId> {
  static int Num() { return ArmorId::GetArmorNum(); }
  static MonsterId::ID Monster(ArmorId::ID id) { return ArmorId::GetFavoriteMonster(id); }
  static ArmorId::ID Random() { return ArmorId::GetRandomArmor(); }
};

template <class T>
class SkinIdTest : public testing::Test {};
using Catalogues = testing::Types<WeaponId, ArmorId>;
TYPED_TEST_SUITE(SkinIdTest, Catalogues);

TYPED_TEST(SkinIdTest, NamesAndMonstersOfEverySkin) {
  using C = SkinCatalogue<TypeParam>;
  using ID = typename TypeParam::ID;
  EXPECT_EQ(C::Num(), 36);
  EXPECT_EQ(TypeParam::GetName(TypeParam::ZERO, true), "-");
  EXPECT_EQ(TypeParam::GetName(TypeParam::ZERO, false), "ー");
  // NUM is the first value past the skins, and -1 and 99 lie outside on either side. The lookups
  // must check the range before they index their arrays.
  for (int raw : {int(TypeParam::NUM), -1, 99}) {
    EXPECT_EQ(TypeParam::GetName(static_cast<ID>(raw), true), "???") << raw;
    EXPECT_EQ(TypeParam::GetName(static_cast<ID>(raw), false), "???") << raw;
    EXPECT_EQ(C::Monster(static_cast<ID>(raw)), MonsterId::ZERO) << raw;
  }
  // No skin, no monster: with no armor empty encounter slots stay empty steps.
  EXPECT_EQ(C::Monster(TypeParam::ZERO), MonsterId::ZERO);

  // Sets drop duplicates, so a size of 36 at the end proves that no two skins share a name.
  std::set<std::string> eng, jpn;
  for (int raw = 1; raw <= C::Num(); ++raw) {
    const auto id = static_cast<ID>(raw);
    eng.insert(TypeParam::GetName(id, true));
    jpn.insert(TypeParam::GetName(id, false));
    // Every sellable skin favours or dislikes a real trap or monster of the encounter rows.
    const MonsterId::ID monster = C::Monster(id);
    EXPECT_TRUE(monster >= MonsterId::NEEDLE_UP && monster < MonsterId::NUM &&
                monster != MonsterId::PLANT)
        << raw;
  }
  EXPECT_EQ(eng.size(), 36u);
  EXPECT_EQ(jpn.size(), 36u);
}

TYPED_TEST(SkinIdTest, RandomSkinsAreSellableAndUniform) {
  using C = SkinCatalogue<TypeParam>;
  // A fixed seed makes the counts the same on each run.
  RandomManager::Instance().SetFixedSeed(11);
  std::map<int, int> counts;
  constexpr int DRAWS = 36 * 2000;
  for (int i = 0; i < DRAWS; ++i) ++counts[C::Random()];
  EXPECT_EQ(counts.size(), 36u);
  // With 36 distinct keys, a lowest of 1 and a highest of 36 rule out both ZERO and NUM.
  EXPECT_EQ(counts.begin()->first, 1);
  EXPECT_EQ(counts.rbegin()->first, 36);
  // 2000 draws per skin are expected, with a standard deviation of about 44, so 300 is a wide
  // margin.
  for (auto [id, n] : counts) EXPECT_NEAR(n, 2000, 300) << id;
}

TEST(SkinIdTest, SpotChecks) {
  EXPECT_EQ(WeaponId::GetName(WeaponId::KITCHENKNIFE, false), "包丁");
  EXPECT_EQ(WeaponId::GetName(WeaponId::FROZENFISH, true), "FROZEN FISH");
  EXPECT_EQ(WeaponId::GetHateMonster(WeaponId::BRONZESWORD), MonsterId::SLIME);
  EXPECT_EQ(WeaponId::GetHateMonster(WeaponId::DUCK), MonsterId::BAT);
  // Reads the array directly, which shows that it is indexed by the id itself, including the ZERO
  // slot.
  EXPECT_EQ(WeaponId::HATE_MONSTER_ARRAY[WeaponId::LEAFROD], MonsterId::MANEATER);
  EXPECT_EQ(ArmorId::GetName(ArmorId::FENGSHUIROBE, true), "FENG SHUI ROBE");
  EXPECT_EQ(ArmorId::GetName(ArmorId::BUNNYDRESS, false), "うさ耳バンド");
  EXPECT_EQ(ArmorId::GetFavoriteMonster(ArmorId::BRONZEARMOR), MonsterId::SLIME);
  EXPECT_EQ(ArmorId::GetFavoriteMonster(ArmorId::FIGHTERSUIT), MonsterId::NEEDLE_UP);
  EXPECT_EQ(ArmorId::FAVORITE_MONSTER_ARRAY[ArmorId::AFRO], MonsterId::GLOOM);
}

}  // namespace
}  // namespace qf

#include "tower/WeaponId.h"

#include "tower/SkinCatalogue.h"

namespace qf {

namespace {

using skin_catalogue::SkinRow;

constexpr skin_catalogue::SkinTable<WeaponId::NUM> SKIN_TABLE = {{
    {"-", "ー", MonsterId::ZERO},                               // 0 ZERO
    {"BRONZE SWORD", "ブロンズソード", MonsterId::SLIME},       // 1 BRONZESWORD
    {"LONG SPEAR", "ロングスピア", MonsterId::BAT},             // 2 LONGSPEAR
    {"IRON HAMMER", "アイアンハンマー", MonsterId::NEEDLE_UP},  // 3 IRONHAMMER
    {"RAPIER", "レイピア", MonsterId::CACTUS},                  // 4 RAPIER
    {"KITCHEN KNIFE", "包丁", MonsterId::BAT},                  // 5 KITCHENKNIFE
    {"EXCALIBUR", "エクスカリバー", MonsterId::GLOOM},          // 6 EXCALIBUR
    {"BUSTER SWORD", "バスターソード", MonsterId::NEEDLE_UP},   // 7 BUSTERSWORD
    {"SAW", "ノコギリ", MonsterId::CACTUS},                     // 8 SAW
    {"CANDY", "キャンディ", MonsterId::DRILLSLIME},             // 9 CANDY
    {"AXE", "アックス", MonsterId::MOLER},                      // 10 AXE
    {"DEATH SCYTHE", "デスサイズ", MonsterId::NEEDLE_UP},       // 11 DEATHSCYTHE
    {"PICKEL", "ツルハシ", MonsterId::MUDEYE},                  // 12 PICKEL
    {"MEAT", "骨付き肉", MonsterId::FLAME},                     // 13 MEAT
    {"BRANCH", "木の枝", MonsterId::MUDEYE},                    // 14 BRANCH
    {"CARROT", "ニンジン", MonsterId::MOLER},                   // 15 CARROT
    {"PARTIZAN", "パルチザン", MonsterId::NEEDLE_DOWN},         // 16 PARTIZAN
    {"HALBERT", "ハルバート", MonsterId::CACTUS},               // 17 HALBERT
    {"FROZEN FISH", "冷凍サンマ", MonsterId::NEEDLE_DOWN},      // 18 FROZENFISH
    {"CROSS", "クロス", MonsterId::GHOST},                      // 19 CROSS
    {"PICO HAMMER", "ピコピコハンマー", MonsterId::MOLER},      // 20 PICOHAMMER
    {"FIRE ROD", "ファイアロッド", MonsterId::FLAME},           // 21 FIREROD
    {"AQUA ROD", "アクアロッド", MonsterId::SLIME},             // 22 AQUAROD
    {"LEAF ROD", "リーフロッド", MonsterId::MANEATER},          // 23 LEAFROD
    {"HOLY ROD", "ホーリーロッド", MonsterId::GLOOM},           // 24 HOLYROD
    {"BONE ROD", "ボーンロッド", MonsterId::NEEDLE_DOWN},       // 25 BONEROD
    {"STUPA", "卒塔婆", MonsterId::GHOST},                      // 26 STUPA
    {"DEVIL CANE", "デビルステッキ", MonsterId::GHOST},         // 27 DEVILCANE
    {"CARD", "トランプ", MonsterId::SLIME},                     // 28 CARD
    {"LEEK", "ネギ", MonsterId::MANEATER},                      // 29 LEEK
    {"BOUQUET", "ブーケ", MonsterId::MUSH},                     // 30 BOUQUET
    {"EYE BALL", "目玉", MonsterId::DRILLSLIME},                // 31 EYEBALL
    {"ANCIENT SWORD", "古代の剣", MonsterId::FLAME},            // 32 ANCIENTSWORD
    {"LOVE STICK", "ラブスティック", MonsterId::MUSH},          // 33 LOVESTICK
    {"LONGINUS", "ロンギヌフの槍", MonsterId::GLOOM},           // 34 LONGINUS
    {"MARACAS", "マラカス", MonsterId::MUSH},                   // 35 MARACAS
    {"DUCK", "アヒルさん", MonsterId::BAT},                     // 36 DUCK
    {"???", "???", MonsterId::ZERO},                            // 37 NUM
}};

}  // namespace

// Copies rows 0 to 36 and drops row 37. constinit requires the array to be filled at compile time,
// so initialisers in other sources can read it whatever order they run in.
constinit const std::array<MonsterId::ID, WeaponId::NUM> WeaponId::HATE_MONSTER_ARRAY =
    skin_catalogue::MonsterColumn(SKIN_TABLE);

std::string WeaponId::GetName(ID id, bool eng) { return skin_catalogue::Name(SKIN_TABLE, id, eng); }

// Leaves out ZERO: with NUM at 37 this gives 36, which is also the highest value the shop can
// draw.
int WeaponId::GetWeaponNum() { return NUM - 1; }

// Value 3 gives NEEDLE_UP. NUM lies just past this shorter array, so it gets ZERO from the range
// check, not from its row.
MonsterId::ID WeaponId::GetHateMonster(ID id) {
  return skin_catalogue::Monster(HATE_MONSTER_ARRAY, id);
}

}  // namespace qf

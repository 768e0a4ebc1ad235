/*
 * Keeps the names and the favourite monster of each armor skin in one constant table and answers
 * lookups by skin value. The public monster array is derived from that table at compile time, so
 * the two cannot drift apart. The generic table work lies in skin_catalogue; this code adds the
 * armor data. Nothing here changes at run time, so the lookups need no set-up call.
 */
#include "tower/ArmorId.h"

#include "tower/SkinCatalogue.h"

namespace qf {

namespace {

using skin_catalogue::SkinRow;

// A skin is found by its position, so the rows must stand in the order of the enum values. A new
// skin goes in just before the closing row, together with its enum value. Example of the last
// column: with TREASUREHAT worn, the empty slot 3 of floor 1's encounter row, a 10 % draw,
// proposes a cactus, which the placement rules may still refuse.
constexpr skin_catalogue::SkinTable<ArmorId::NUM> SKIN_TABLE = {{
    {"-", "ー", MonsterId::ZERO},                                 // 0 ZERO
    {"BRONZE ARMOR", "ブロンズアーマー", MonsterId::SLIME},       // 1 BRONZEARMOR
    {"PLAIN CLOTH", "村人の服", MonsterId::MUDEYE},               // 2 PLAINCLOTH
    {"THIEF ROBE", "盗賊服", MonsterId::MANEATER},                // 3 THIEFROBE
    {"FIGHTER SUIT", "ファイタースーツ", MonsterId::NEEDLE_UP},   // 4 FIGHTERSUIT
    {"IDOL DRESS", "アイドルドレス", MonsterId::MUSH},            // 5 IDOLDRESS
    {"MAGIC ROBE", "マジックローブ", MonsterId::FLAME},           // 6 MAGICROBE
    {"DRAGON SUIT", "ドラゴンスーツ", MonsterId::BAT},            // 7 DRAGONSUIT
    {"PRIEST ROBE", "僧侶服", MonsterId::GHOST},                  // 8 PRIESTROBE
    {"CAT EAR", "猫耳", MonsterId::MUSH},                         // 9 CATEAR
    {"NINJA ROBE", "忍び衣", MonsterId::BAT},                     // 10 NINJAROBE
    {"MONK PANTS", "モンクパンツ", MonsterId::MOLER},             // 11 MONKPANTS
    {"VAMPIRE CAPE", "ドラキュラマント", MonsterId::BAT},         // 12 VAMPIRECAPE
    {"SAMURAI ROBE", "侍服", MonsterId::NEEDLE_DOWN},             // 13 SAMURAIROBE
    {"DWARF ARMOR", "ドワーフアーマー", MonsterId::MUDEYE},       // 14 DWARFARMOR
    {"KAPPA SUIT", "カッパスーツ", MonsterId::MUDEYE},            // 15 KAPPASUIT
    {"PARTY DRESS", "パーティドレス", MonsterId::DRILLSLIME},     // 16 PARTYDRESS
    {"BLACK COAT", "ブラックコート", MonsterId::GLOOM},           // 17 BLACKCOAT
    {"TREASURE HAT", "探検服", MonsterId::CACTUS},                // 18 TREASUREHAT
    {"CLOWN ROBE", "道化師の服", MonsterId::FLAME},               // 19 CLOWNROBE
    {"FENG SHUI ROBE", "風水ローブ", MonsterId::SLIME},           // 20 FENGSHUIROBE
    {"TWIN TAIL", "ツインテール", MonsterId::FLAME},              // 21 TWINTAIL
    {"IRON ARMOR", "アイアンアーマー", MonsterId::NEEDLE_UP},     // 22 IRONARMOR
    {"DEVIL SUIT", "デビルスーツ", MonsterId::GLOOM},             // 23 DEVILSUIT
    {"LEAF PANTS", "葉っぱ", MonsterId::CACTUS},                  // 24 LEAFPANTS
    {"ANIMAL PANTS", "アニマルパンツ", MonsterId::MOLER},         // 25 ANIMALPANTS
    {"SQUID DRESS", "ゲソドレス", MonsterId::DRILLSLIME},         // 26 SQUIDDRESS
    {"ROBOT ARMOR", "ロボットアーマー", MonsterId::NEEDLE_DOWN},  // 27 ROBOTARMOR
    {"MOLE SUIT", "モグメット", MonsterId::MOLER},                // 28 MOLESUIT
    {"PIRATE CLOTH", "海賊服", MonsterId::MANEATER},              // 29 PIRATECLOTH
    {"MERMAID FIN", "マーメイドフィン", MonsterId::SLIME},        // 30 MERMAIDFIN
    {"CHONMAGE", "チョンマゲ", MonsterId::CACTUS},                // 31 CHONMAGE
    {"HORN DRESS", "ツノドレス", MonsterId::NEEDLE_UP},           // 32 HORNDRESS
    {"TARAKO", "タラコ", MonsterId::GHOST},                       // 33 TARAKO
    {"GHOST ROBE", "白装束", MonsterId::GHOST},                   // 34 GHOSTROBE
    {"AFRO", "アフロ", MonsterId::GLOOM},                         // 35 AFRO
    {"BUNNY DRESS", "うさ耳バンド", MonsterId::MUSH},             // 36 BUNNYDRESS
    {"???", "???", MonsterId::ZERO},                              // 37 NUM
}};

}  // namespace

constinit const std::array<MonsterId::ID, ArmorId::NUM> ArmorId::FAVORITE_MONSTER_ARRAY =
    skin_catalogue::MonsterColumn(SKIN_TABLE);

std::string ArmorId::GetName(ID id, bool eng) { return skin_catalogue::Name(SKIN_TABLE, id, eng); }

// NUM is 37 and ZERO is no sellable skin, which leaves 36.
int ArmorId::GetArmorNum() { return NUM - 1; }

MonsterId::ID ArmorId::GetFavoriteMonster(ID id) {
  return skin_catalogue::Monster(FAVORITE_MONSTER_ARRAY, id);
}

}  // namespace qf

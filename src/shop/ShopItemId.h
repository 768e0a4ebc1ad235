#pragma once
// The four goods of the shop, their names and their prices.
#include <cstdint>
#include <string>

namespace qf {

class SystemSaveData;

class ShopItemId {
 public:
  enum ID : int32_t {
    ZERO = 0,
    WEAPON_SKIN = 1,
    ARMOR_SKIN = 2,
    MAGMA_GUARD = 3,
    AD_GUARD = 4,
    NUM = 5,
  };

  ShopItemId() = delete;

  // English when eng, else Japanese; "???" for a value without a name.
  static std::string GetName(ID id, bool eng);
  // The current price in coins for this record; 0 = sold out (or not a good).
  // Skins cost 25 per skin owned, magma guards 200 per guard held plus one, ad guards 500 the same.
  static int CalcPrice(ID id, SystemSaveData& ssd);
};

}  // namespace qf

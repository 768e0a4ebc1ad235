/*
 * Looks up a shop good's display name and works out its current price. Nothing is stored here:
 * each price is computed from the counts in the save record, so it follows those counts as they
 * change.
 */
#include "shop/ShopItemId.h"

#include "core/GameConst.h"
#include "persistence/SystemSaveData.h"
#include "tower/ArmorId.h"
#include "tower/WeaponId.h"

namespace qf {

std::string ShopItemId::GetName(ID id, bool eng) {
  switch (id) {
    case WEAPON_SKIN: return eng ? "+ WEAPON SKIN" : "武器スキン追加";
    case ARMOR_SKIN: return eng ? "+ ARMOR SKIN" : "防具スキン追加";
    case MAGMA_GUARD: return eng ? "+ MAGMA GUARD" : "マグマガード追加";
    case AD_GUARD: return eng ? "+ ADS GUARD" : "広告ガード追加";
    default: return "???";
  }
}

int ShopItemId::CalcPrice(ID id, SystemSaveData& ssd) {
  switch (id) {
    case WEAPON_SKIN: {
      const int n = ssd.CalcHasWeaponNum();
      // With 3 weapons owned the price is 75; once the count reaches the full number it is 0.
      return n >= WeaponId::GetWeaponNum() ? 0 : 25 * n;
    }
    case ARMOR_SKIN: {
      const int n = ssd.CalcHasArmorNum();
      return n >= ArmorId::GetArmorNum() ? 0 : 25 * n;
    }
    case MAGMA_GUARD: {
      const int g = ssd.mMagmaGuardNum;
      // The guard about to be bought is counted too: the first costs 200, the third 600.
      return g >= GameConst::MAX_MAGMA_GUARD_NUM ? 0 : 200 * (g + 1);
    }
    case AD_GUARD: {
      const int g = ssd.mAdGuardNum;
      return g >= GameConst::MAX_AD_GUARD_NUM ? 0 : 500 * (g + 1);
    }
    default: return 0;
  }
}

}  // namespace qf

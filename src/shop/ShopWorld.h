#pragma once
// What the shop needs of the world, which lies above the shop: whether the title is up (the only
// time the shop opens), the hero who wears the skins, and re-laying the tower for the skins worn
// once the shop closes. The world implements it; the main scene's builder hands it to the board.
namespace qf {

class UnitHero;

class ShopWorld {
 public:
  virtual bool IsShopAllowed() const = 0;
  virtual UnitHero* GetShopHero() const = 0;
  // The tower laid out anew from floor 1 for the worn skins, the ad-guard block counting
  // restPlayNumForAd runs, and the shop's announcement put away.
  virtual void RelayAfterShop(int restPlayNumForAd) = 0;

 protected:
  ~ShopWorld() = default;
};

}  // namespace qf

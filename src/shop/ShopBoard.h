#pragma once
// The shop of the title screen: a scrolling list with the owned weapon and armor skins four to a
// row (the worn ones framed, the newest bought marked), the magma and ad guards with their
// counts, the coin balance and the four buy buttons. It opens only on the title, rebuilds itself
// after every purchase and, when it closes, hands the worn skins to the tower and re-lays it.
//
// List coordinates (canvas units, y down from 0 at the top of the list): section headers, text
// lines and skin buttons at the positions the layout constants below give; the content is as
// tall as the list plus a footer.
//
// BuildShopBoard(parent, world, infoBoard) makes the board under `parent` (a full-screen canvas
// node), hidden; BuildShopButton makes the title's shop button and its hint.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "tower/ArmorId.h"
#include "tower/WeaponId.h"

namespace qf {

class BitmapFont;
class InfoBoard;
class NewItemBoard;
class Node;
class OptionTitleBar;
class ShopBuyButton;
class SkinSelectButton;
class UiImage;
class UiRect;
class UiScrollView;
class UiText;
class ShopWorld;

class ShopBoard : public Component {
 public:
  static constexpr float TXT_LINE_SCALE = 0.4f;
  static constexpr float TITLE_BAR_HEIGHT = 16;
  static constexpr float TXT_LINE_HEIGHT = 8;
  static constexpr float ITEM_INTERVAL = 16;
  static constexpr float FOOTER_HEIGHT = 100;
  static constexpr float SKIN_SELECT_OFFSET_TOP = 24;
  static constexpr float SKIN_SELECT_OFFSET_BOTTOM = 12;
  static constexpr float SKIN_SELECT_BTN_HEIGHT = 22;
  static constexpr float SHOP_BUY_BTN_HEIGHT = 22;
  static constexpr float SHOP_BUY_BTN_X = 46;

  ShopWorld* WORLD_MANAGER = nullptr;
  Node* BTN_OPTION = nullptr;
  Node* BTN_CLOSE = nullptr;
  UiImage* IMG_FLASH_SCREEN = nullptr;
  NewItemBoard* NEW_ITEM_BOARD = nullptr;
  UiScrollView* SCROLL_VIEW = nullptr;
  UiRect* CONTENT_RECT = nullptr;
  std::vector<OptionTitleBar*> LIST_TITLE_BAR;
  std::vector<UiText*> LIST_TXT_LINE_LEFT;
  std::vector<UiText*> LIST_TXT_LINE_RIGHT;
  std::vector<SkinSelectButton*> LIST_WEAPON_SKIN_SELECT_BTN;
  std::vector<SkinSelectButton*> LIST_ARMOR_SKIN_SELECT_BTN;
  std::vector<ShopBuyButton*> LIST_SHOP_BUY_BTN;
  Node* IMG_WEAPON_SKIN_FRAME = nullptr;
  Node* IMG_ARMOR_SKIN_FRAME = nullptr;
  Node* NEW_WEAPON_ICON = nullptr;
  Node* NEW_ARMOR_ICON = nullptr;
  Node* IMG_MAGMA_GUARD = nullptr;
  Node* IMG_AD_GUARD = nullptr;
  BitmapFont* BF_AD_GUARD_LEVEL = nullptr;

  void BtnOpenShopBoard();
  void OpenShopBoard(bool init);
  void BtnCloseShopBoard();
  void CloseShopBoard();
  bool IsOpenShopBoard() const { return mOpenFlg; }
  bool SelectWeaponSkin(WeaponId::ID id);
  bool SelectArmorSkin(ArmorId::ID id);
  void DoFlash();
  void Update(float dt) override;
  void CheckWiring(WiringCheck& w) const override;

  // The row pool.
  OptionTitleBar* GetTitleBar(int index, float posY);
  UiText* GetLeftTextLine(int index, float posY);
  UiText* GetRightTextLine(int index, float posY);
  SkinSelectButton* GetWeaponSkinSelectButton(int index, float posX, float posY);
  SkinSelectButton* GetArmorSkinSelectButton(int index, float posX, float posY);
  ShopBuyButton* GetShopBuyButton(int index, float posY);

  UiText* GetTxtCoin() const { return mTxtCoin; }
  float GetFlashCount() const { return mFlashCount; }
  // "x3" in English, "3個" in Japanese.
  static std::string CountText(int num, bool eng);

 private:
  void InitShopBoard();
  // The first shown button of the list with this skin, or nullptr.
  SkinSelectButton* FindWeaponButton(WeaponId::ID id) const;
  SkinSelectButton* FindArmorButton(ArmorId::ID id) const;

  bool mOpenFlg = false;
  bool mInitFlg = false;
  float mFlashCount = 0;
  UiText* mTxtCoin = nullptr;
};

ShopBoard* BuildShopBoard(Node& parent, ShopWorld* world, InfoBoard* infoBoard);

struct ShopButtonParts {
  Node* button = nullptr;  // SHOP_BUTTON
  Node* hint = nullptr;    // SHOP_INTRODUCTION
};
// The money-bag button at `pos` under `parent` (a canvas node) with the hint bubble beside it.
ShopButtonParts BuildShopButton(Node& parent, ShopBoard* board, Vec2 pos);

}  // namespace qf

/*
 * Builds the shop's node tree, lays out its scrolling list from the save data, and handles
 * opening, closing and the choice of skins. BuildShopBoard creates one template per kind of row;
 * InitShopBoard then takes rows from those pools and stacks them downwards, each section starting
 * where the last one ended. OpenShopBoard runs that layout when needed before it selects the worn
 * skins, because selection looks for the laid-out buttons. Choices are written straight to the
 * shared save record, and closing passes their effects on to the share data and the world.
 * BTN_OPTION is not set by the builder and must be wired before the first opening.
 */
#include "shop/ShopBoard.h"

#include <algorithm>

#include "core/BitmapFont.h"
#include "core/MyImageUtil.h"
#include "core/MyNodeUtil.h"
#include "core/OptionTitleBar.h"
#include "core/RowPool.h"
#include "core/UiPalette.h"
#include "persistence/Global.h"
#include "platform/core/Node.h"
#include "platform/core/Wiring.h"
#include "platform/render/Resources.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiText.h"
#include "services/AudioManager.h"
#include "shop/AdGuardBlock.h"
#include "shop/NewItemBoard.h"
#include "shop/ShopBuyButton.h"
#include "shop/ShopItemId.h"
#include "shop/ShopWorld.h"
#include "shop/SkinSelectButton.h"
#include "tower/FloorManager.h"
#include "tower/UnitHero.h"
#include "ui/BoardUi.h"
#include "ui/InfoBoard.h"

namespace qf {

namespace {

constexpr int FIRST_SKIN_ID = 1;
// The same id range is cast to both WeaponId and ArmorId, so a skin numbered above 36 in either
// enum gets no button until this is raised.
constexpr int LAST_SKIN_ID = 36;
constexpr int SKINS_PER_ROW = 4;
constexpr float AD_GUARD_LEVEL_OPACITY = 0.25f;
constexpr float ITEM_PICTURE_DROP = 4;  // item pictures sit between their name and description

// Returns a reference, so setters called through it change the shared save data itself, not a
// copy.
SystemSaveData& Record() { return Global::Instance().GetSystemSD(); }
bool English() { return Global::Instance().IsEnglish(); }

// Puts n where `from` is, its own depth kept.
void SetLocalXY(Node* n, Vec3 from) { MyNodeUtil::SetLocalPositionXY(n, from.x, from.y); }

// Gives each buy row a node name of its own in place of the template's "ShopBuyButton";
// InitShopBoard applies it.
const char* BuyButtonName(int item) {
  switch (item) {
    case ShopItemId::WEAPON_SKIN: return "buy_weapon_skin";
    case ShopItemId::ARMOR_SKIN: return "buy_armor_skin";
    case ShopItemId::MAGMA_GUARD: return "buy_magma_guard";
    case ShopItemId::AD_GUARD: return "buy_ad_guard";
    default: return "buy";
  }
}

}  // namespace

// A count of 3 reads "x3" in English and "3個" in Japanese.
std::string ShopBoard::CountText(int num, bool eng) {
  return eng ? "x" + std::to_string(num) : std::to_string(num) + "個";
}

// ------------------------------------------------------------------------------- row pool

OptionTitleBar* ShopBoard::GetTitleBar(int index, float posY) {
  // Row getters share one scheme: the index picks the row within its own pool, so the title bars,
  // left lines and right lines are each numbered from 0. The result can be null, which is why
  // callers test it before use.
  return GetPooledRow(LIST_TITLE_BAR, index, 0, posY);
}

UiText* ShopBoard::GetLeftTextLine(int index, float posY) {
  return GetPooledRow(LIST_TXT_LINE_LEFT, index, 0, posY, TXT_LINE_SCALE);
}

UiText* ShopBoard::GetRightTextLine(int index, float posY) {
  return GetPooledRow(LIST_TXT_LINE_RIGHT, index, 0, posY, TXT_LINE_SCALE);
}

SkinSelectButton* ShopBoard::GetWeaponSkinSelectButton(int index, float posX, float posY) {
  SkinSelectButton* b = GetPooledRow(LIST_WEAPON_SKIN_SELECT_BTN, index, posX, posY);
  // A copied button still calls its template's handler: point it at its own.
  if (b) b->GetNode()->GetComponent<UiButton>()->onClick = [b] { b->BtnAction(); };
  return b;
}

SkinSelectButton* ShopBoard::GetArmorSkinSelectButton(int index, float posX, float posY) {
  SkinSelectButton* b = GetPooledRow(LIST_ARMOR_SKIN_SELECT_BTN, index, posX, posY);
  if (b) b->GetNode()->GetComponent<UiButton>()->onClick = [b] { b->BtnAction(); };
  return b;
}

ShopBuyButton* ShopBoard::GetShopBuyButton(int index, float posY) {
  // Buy buttons sit in a fixed column, so only the height varies. As with the skin buttons, the
  // handler is set again on each request, which also covers a row that has just been copied.
  ShopBuyButton* b = GetPooledRow(LIST_SHOP_BUY_BTN, index, SHOP_BUY_BTN_X, posY);
  if (b) b->GetNode()->GetComponent<UiButton>()->onClick = [b] { b->BtnAction(); };
  return b;
}

// --------------------------------------------------------------------------------- layout

void ShopBoard::InitShopBoard() {
  // The layout runs from top to bottom with y growing more negative. Each section derives its
  // start from the one before, so a new row or a changed offset moves everything below it, and the
  // content height at the end has to follow.
  SystemSaveData& record = Record();
  const bool eng = English();

  if (auto* bar = GetTitleBar(0, 0)) bar->InitOptionTitleBar(eng ? "WEAPON SKIN" : "武器スキン");
  // Starts at the first row's height, so a section without any unlocked skin still keeps the space
  // of one row and the next title does not slide up over it.
  float yw = -SKIN_SELECT_OFFSET_TOP;
  // Counts only unlocked skins, so locked ones leave no gap in the grid and the pool indices stay
  // consecutive.
  int k = 0;
  for (int id = FIRST_SKIN_ID; id <= LAST_SKIN_ID; ++id) {
    const auto weapon = static_cast<WeaponId::ID>(id);
    if (!record.IsUnlockWeapon(weapon)) continue;
    // Cells are square, so the button height also serves as the column step. With four per row,
    // the sixth unlocked skin has k = 5 and lands in column 1 of row 1, both counted from 0.
    const float x = static_cast<float>(k % SKINS_PER_ROW) * SKIN_SELECT_BTN_HEIGHT;
    const float y =
        -SKIN_SELECT_OFFSET_TOP - SKIN_SELECT_BTN_HEIGHT * static_cast<float>(k / SKINS_PER_ROW);
    if (auto* b = GetWeaponSkinSelectButton(k, x, y)) b->InitSkinSelectButon(weapon);
    // Remembers the height of the last row used, from which the armor section starts.
    yw = y;
    ++k;
  }

  const float ya = yw - SKIN_SELECT_OFFSET_BOTTOM - ITEM_INTERVAL;
  if (auto* bar = GetTitleBar(1, ya)) bar->InitOptionTitleBar(eng ? "ARMOR SKIN" : "防具スキン");
  float yr = ya - SKIN_SELECT_OFFSET_TOP;
  // Restarts at 0 because the armor buttons have a pool of their own. The grid works as the weapon
  // one does, measured from the armor title at ya.
  k = 0;
  for (int id = FIRST_SKIN_ID; id <= LAST_SKIN_ID; ++id) {
    const auto armor = static_cast<ArmorId::ID>(id);
    if (!record.IsUnlockArmor(armor)) continue;
    const float x = static_cast<float>(k % SKINS_PER_ROW) * SKIN_SELECT_BTN_HEIGHT;
    const float y = ya - SKIN_SELECT_OFFSET_TOP -
                    SKIN_SELECT_BTN_HEIGHT * static_cast<float>(k / SKINS_PER_ROW);
    if (auto* b = GetArmorSkinSelectButton(k, x, y)) b->InitSkinSelectButon(armor);
    yr = y;
    ++k;
  }

  const float yi = yr - SKIN_SELECT_OFFSET_BOTTOM - ITEM_INTERVAL;
  if (auto* bar = GetTitleBar(2, yi)) bar->InitOptionTitleBar(eng ? "ITEM" : "アイテム");

  const float ym = yi - TITLE_BAR_HEIGHT;
  MyNodeUtil::SetLocalPositionY(IMG_MAGMA_GUARD, ym - ITEM_PICTURE_DROP);
  // The two leading full-width spaces keep the text clear of the item picture, which covers the
  // first 16 units of the line.
  if (auto* t = GetLeftTextLine(0, ym)) t->SetText(eng ? "　　MAGMA GUARD" : "　　マグマガード");
  if (auto* t = GetRightTextLine(0, ym)) t->SetText(CountText(record.mMagmaGuardNum, eng));
  if (auto* t = GetLeftTextLine(1, ym - TXT_LINE_HEIGHT))
    t->SetText(eng ? "　　Hold back the magma." : "　　マグマの進行を少し遅らせる");

  const float yd = ym - TITLE_BAR_HEIGHT - TXT_LINE_HEIGHT;
  MyNodeUtil::SetLocalPositionY(IMG_AD_GUARD, yd - ITEM_PICTURE_DROP);
  // The number on the picture is the owned count plus 3, not the count itself: with 2 guards it
  // reads 5, while the right-hand line reads "x2".
  BF_AD_GUARD_LEVEL->InitString(std::to_string(record.mAdGuardNum + 3), BitmapFont::CENTER);
  BF_AD_GUARD_LEVEL->SetOpacity(AD_GUARD_LEVEL_OPACITY);
  if (auto* t = GetLeftTextLine(2, yd)) t->SetText(eng ? "　　ADS GUARD" : "　　広告ガード");
  if (auto* t = GetRightTextLine(1, yd)) t->SetText(CountText(record.mAdGuardNum, eng));
  if (auto* t = GetLeftTextLine(3, yd - TXT_LINE_HEIGHT))
    t->SetText(eng ? "　　Reduce the frequency of ads." : "　　リトライ時の広告頻度を減らす");

  const float ys = yd - TITLE_BAR_HEIGHT - ITEM_INTERVAL;
  if (auto* bar = GetTitleBar(3, ys)) bar->InitOptionTitleBar(eng ? "SHOP" : "ショップ");

  const float yc = ys - TITLE_BAR_HEIGHT;
  if (auto* t = GetLeftTextLine(4, yc)) t->SetText(eng ? "COIN" : "所持金");
  // Kept because the balance changes between layouts: OpenShopBoard fills in the text on every
  // opening, even when the list is not laid out again. No text is set here.
  mTxtCoin = GetRightTextLine(2, yc);

  for (int i = ShopItemId::WEAPON_SKIN; i <= ShopItemId::AD_GUARD; ++i) {
    const auto item = static_cast<ShopItemId::ID>(i);
    const float y = yc - SHOP_BUY_BTN_HEIGHT * static_cast<float>(i);
    if (auto* t = GetLeftTextLine(4 + i, y)) t->SetText(ShopItemId::GetName(item, eng));
    if (auto* b = GetShopBuyButton(i - 1, y)) {
      b->InitShopBuyButon(item);
      b->GetNode()->SetName(BuyButtonName(i));
    }
  }

  // Positions are negative downwards, so the sign is turned to get a height. With yc at -300, the
  // content is 300 units plus five button heights, 8 units of slack and the footer. Too small a
  // value would put the last rows out of the scroll range.
  const float height = -(yc - SHOP_BUY_BTN_HEIGHT * 5 - 8 - FOOTER_HEIGHT);
  CONTENT_RECT->SetSize({CONTENT_RECT->Size().x, height});
}

// ------------------------------------------------------------------------- open and close

void ShopBoard::BtnOpenShopBoard() {
  AudioManager& audio = AudioManager::Instance();
  // The world decides whether the shop may open; a refusal only plays the error sound and leaves
  // the board as it was.
  if (WORLD_MANAGER->IsShopAllowed()) {
    audio.PlayOneShotSe(SoundId::SE_OK);
    OpenShopBoard(false);
  } else {
    audio.PlayOneShotSe(SoundId::SE_NG);
  }
}

void ShopBoard::OpenShopBoard(bool init) {
  SystemSaveData& record = Record();
  // Done on each opening, so the close button covers the option button's current place. It
  // replaces the corner position given by BuildShopBoard.
  BTN_CLOSE->SetWorldPosition(BTN_OPTION->WorldPosition());
  // The list is laid out on the first opening and then reused. A caller that has changed the
  // unlocked skins or the item counts must pass true, or this method shows the old rows.
  if (!mInitFlg || init) {
    mInitFlg = true;
    InitShopBoard();
  }
  if (mTxtCoin) mTxtCoin->SetText(InfoBoard::CoinText(record.mCoinNum));

  // Selecting comes after the layout, since it needs the buttons, and before the NEW badges.
  // Selecting clears the new mark of a skin that is already worn, so the badges below appear only
  // for a new skin the hero is not wearing.
  SelectWeaponSkin(record.GetSkinWeaponId());
  SelectArmorSkin(record.GetSkinArmorId());

  NEW_WEAPON_ICON->SetActive(false);
  // An id of 0 means there is no new skin. If the marked skin has no button in the list, the badge
  // simply stays hidden.
  if (record.mNewWeaponId != 0)
    if (auto* b = FindWeaponButton(record.GetNewWeaponId())) {
      SetLocalXY(NEW_WEAPON_ICON, b->GetNode()->LocalPosition());
      NEW_WEAPON_ICON->SetActive(true);
    }
  NEW_ARMOR_ICON->SetActive(false);
  if (record.mNewArmorId != 0)
    if (auto* b = FindArmorButton(record.GetNewArmorId())) {
      SetLocalXY(NEW_ARMOR_ICON, b->GetNode()->LocalPosition());
      NEW_ARMOR_ICON->SetActive(true);
    }

  mOpenFlg = true;
  GetNode()->SetActive(true);
}

void ShopBoard::BtnCloseShopBoard() {
  AudioManager::Instance().PlayOneShotSe(SoundId::SE_CANCEL);
  CloseShopBoard();
}

void ShopBoard::CloseShopBoard() {
  SystemSaveData& record = Record();
  ShareData& share = Global::Instance().GetShareData();
  // Both ids are derived from the skins worn at closing time, so trying on several skins in one
  // visit leaves only the last choice in the share data.
  share.mHateMonsterId = WeaponId::GetHateMonster(record.GetSkinWeaponId());
  share.mFavariteMonsterId = ArmorId::GetFavoriteMonster(record.GetSkinArmorId());

  // The number of runs left before an advert is worked out now, so that it takes in whatever the
  // record holds after the visit.
  WORLD_MANAGER->RelayAfterShop(record.CalcRestPlayNumForAd());
  // The scroll view keeps its place while hidden; resetting it makes the next opening start from
  // the same position.
  SCROLL_VIEW->SetNormalizedPosition(1);
  mOpenFlg = false;
  GetNode()->SetActive(false);
}

// ------------------------------------------------------------------------------ selection

SkinSelectButton* ShopBoard::FindWeaponButton(WeaponId::ID id) const {
  // Returns null when the skin has no button, for instance because it was not unlocked at the last
  // layout. The type test comes first, so a weapon id is only compared with buttons set up for
  // weapons.
  for (SkinSelectButton* b : LIST_WEAPON_SKIN_SELECT_BTN)
    if (b && b->GetType() == SkinSelectButton::WEAPON && b->GetWeaponId() == id) return b;
  return nullptr;
}

SkinSelectButton* ShopBoard::FindArmorButton(ArmorId::ID id) const {
  for (SkinSelectButton* b : LIST_ARMOR_SKIN_SELECT_BTN)
    if (b && b->GetType() == SkinSelectButton::ARMOR && b->GetArmorId() == id) return b;
  return nullptr;
}

bool ShopBoard::SelectWeaponSkin(WeaponId::ID id) {
  SkinSelectButton* b = FindWeaponButton(id);
  // Only skins with a button can be selected. A failed search returns before anything is touched,
  // so the frame, the hero and the save record keep agreeing with each other.
  if (!b) return false;
  // The button's local position can be used directly because the list and the overlay holding the
  // frame have the same size, pivot, anchor and offset. Moving one parent without the other would
  // put the frames and badges out of line.
  SetLocalXY(IMG_WEAPON_SKIN_FRAME, b->GetNode()->LocalPosition());
  // The shop hero may be absent; the choice is still saved in that case.
  if (UnitHero* hero = WORLD_MANAGER->GetShopHero()) hero->SetWeaponSkin(id);
  SystemSaveData& record = Record();
  record.SetSkinWeaponId(id);
  // Choosing the newly bought skin counts as having seen it: the mark is removed from the record
  // as well as the screen, so the badge does not return at the next opening.
  if (record.GetNewWeaponId() == id) {
    record.SetNewWeaponId(WeaponId::ZERO);
    NEW_WEAPON_ICON->SetActive(false);
  }
  return true;
}

bool ShopBoard::SelectArmorSkin(ArmorId::ID id) {
  // The armor counterpart of SelectWeaponSkin, with the same order of steps and its own frame,
  // badge and new mark.
  SkinSelectButton* b = FindArmorButton(id);
  if (!b) return false;
  SetLocalXY(IMG_ARMOR_SKIN_FRAME, b->GetNode()->LocalPosition());
  if (UnitHero* hero = WORLD_MANAGER->GetShopHero()) hero->SetArmorSkin(id);
  SystemSaveData& record = Record();
  record.SetSkinArmorId(id);
  if (record.GetNewArmorId() == id) {
    record.SetNewArmorId(ArmorId::ZERO);
    NEW_ARMOR_ICON->SetActive(false);
  }
  return true;
}

// ---------------------------------------------------------------------------------- flash

void ShopBoard::DoFlash() { mFlashCount = Global::Instance().GetShareData().mFlashTime; }

void ShopBoard::Update(float dt) {
  if (!(mFlashCount > 0)) return;
  const ShareData& share = Global::Instance().GetShareData();
  // Clamping at 0 matters for the last frame: the opacity is then written as exactly 0 before the
  // early return above takes over, so no faint white is left on the screen.
  mFlashCount = std::max(0.0f, mFlashCount - dt);
  // The fade is linear. With a flash time of 0.5 s and a brightness of 0.8, the opacity is 0.4
  // after 0.25 s. The test avoids dividing by zero if the shared time is set to 0 during a flash.
  const float r = share.mFlashTime > 0 ? mFlashCount / share.mFlashTime : 0.0f;
  MyImageUtil::SetOpacity(IMG_FLASH_SCREEN, r * share.mFlashBrightness);
}

void ShopBoard::CheckWiring(WiringCheck& w) const {
  // Lists what the builder and the scene have to supply. mTxtCoin is left out because
  // InitShopBoard fills it later.
  w.need(WORLD_MANAGER, "WORLD_MANAGER")
      .need(BTN_OPTION, "BTN_OPTION")
      .need(BTN_CLOSE, "BTN_CLOSE");
  w.need(IMG_FLASH_SCREEN, "IMG_FLASH_SCREEN").need(NEW_ITEM_BOARD, "NEW_ITEM_BOARD");
  w.need(SCROLL_VIEW, "SCROLL_VIEW").need(CONTENT_RECT, "CONTENT_RECT");
  w.needList(LIST_TITLE_BAR, "LIST_TITLE_BAR").needList(LIST_TXT_LINE_LEFT, "LIST_TXT_LINE_LEFT");
  w.needList(LIST_TXT_LINE_RIGHT, "LIST_TXT_LINE_RIGHT");
  w.needList(LIST_WEAPON_SKIN_SELECT_BTN, "LIST_WEAPON_SKIN_SELECT_BTN");
  w.needList(LIST_ARMOR_SKIN_SELECT_BTN, "LIST_ARMOR_SKIN_SELECT_BTN");
  w.needList(LIST_SHOP_BUY_BTN, "LIST_SHOP_BUY_BTN");
  w.need(IMG_WEAPON_SKIN_FRAME, "IMG_WEAPON_SKIN_FRAME");
  w.need(IMG_ARMOR_SKIN_FRAME, "IMG_ARMOR_SKIN_FRAME");
  w.need(NEW_WEAPON_ICON, "NEW_WEAPON_ICON").need(NEW_ARMOR_ICON, "NEW_ARMOR_ICON");
  w.need(IMG_MAGMA_GUARD, "IMG_MAGMA_GUARD").need(IMG_AD_GUARD, "IMG_AD_GUARD");
  w.need(BF_AD_GUARD_LEVEL, "BF_AD_GUARD_LEVEL");
}

// ---------------------------------------------------------------------------------- scene

namespace {

using boardui::Picture;
using boardui::UiChild;
using boardui::UiSprite;

UiText* Text(Node* parent, const std::string& name, Vec2 size, Vec2 pos, TextAlign align,
             Color color, int fontSize = 8) {
  Node* n = UiChild(*parent, name, size, {0.5f, 0.5f}, {0.5f, 0.5f}, pos);
  auto* t = n->AddComponent<UiText>();
  t->SetAlign(align);
  t->SetColor(color);
  t->SetFontSize(fontSize);
  return t;
}

// A list text line, laid out 2.5 times larger and shown at TXT_LINE_SCALE.
UiText* TextLineTemplate(Node* list, const char* name, bool right) {
  // With a scale of 0.4 this is 2.5: the node measures 400 by 20 units with font size 20 and
  // appears as 160 by 8 with size 8. Size, font and scale must change together.
  constexpr float k = 1 / ShopBoard::TXT_LINE_SCALE;
  // The pivot and anchor lie on the same side as the alignment, so left and right lines can both
  // be placed at x = 0 and still hug opposite edges of the list.
  Node* n =
      UiChild(*list, name, {160 * k, 8 * k}, {right ? 1.0f : 0.0f, 0.5f}, {right ? 1.0f : 0.0f, 1});
  n->SetLocalScale({ShopBoard::TXT_LINE_SCALE, ShopBoard::TXT_LINE_SCALE, 1});
  auto* t = n->AddComponent<UiText>();
  t->SetFontSize(static_cast<int>(8 * k));
  t->SetAlign(right ? TextAlign::MiddleRight : TextAlign::MiddleLeft);
  t->SetText("");
  return t;
}

SkinSelectButton* SkinButtonTemplate(Node* list, const char* name, ShopBoard* board) {
  Node* n = UiChild(*list, name, {20, 20}, {0, 0.5f}, {0, 1});
  Picture(*n, "Sprites/Ui/skin_button", {0.3f, 0.3f, 0.4f, 1});
  auto* button = n->AddComponent<UiButton>();
  auto* skin = n->AddComponent<SkinSelectButton>();
  // The row getters renew only the click handler, so whatever else a copied button needs has to be
  // set on this template before the first copy is made.
  skin->SHOP_BOARD = board;
  Node* pic = UiChild(*n, "IMG_SKIN", {16, 16}, {0.5f, 0.5f}, {0.5f, 0.5f});
  skin->IMG_SKIN = pic->AddComponent<UiImage>();
  // The picture lies over the button and would otherwise take the presses meant for it.
  skin->IMG_SKIN->SetRaycastTarget(false);
  button->onClick = [skin] { skin->BtnAction(); };
  return skin;
}

NewItemBoard* BuildNewItemBoard(Node* parent) {
  // The language is read once, at building time, so the "NEW ITEM!" text does not follow a later
  // change of language.
  const bool eng = Global::Instance().IsEnglish();
  Node* root = parent->CreateChild("NEW_ITEM_BOARD");
  root->AddComponent<UiRect>()->SetStretch(true);
  root->AddComponent<UiImage>()->SetColor({0, 0, 0, 0});  // the shop stays untouched under it
  auto* board = root->AddComponent<NewItemBoard>();

  Node* back = UiChild(*root, "IMG_BACK", {120, 60}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 10});
  board->IMG_BACK = Picture(*back, "Sprites/Ui/panel_small", {0.14f, 0.2f, 0.45f, 1});

  Node* group = UiChild(*back, "ITEM_GROUP", {48, 48}, {0.5f, 0.5f}, {0, 0.5f}, {30, 0});
  board->ITEM_GROUP = group;
  // The burst is created before the two item pictures so that it lies behind them. All three are
  // children of ITEM_GROUP and scale with it.
  Node* burst = UiChild(*group, "IMG_KURUKURU", {48, 48}, {0.5f, 0.5f}, {0.5f, 0.5f});
  board->IMG_KURUKURU = Picture(*burst, "Sprites/Ui/new_burst", {1, 0.9f, 0.4f, 1});
  board->IMG_KURUKURU->SetRaycastTarget(false);
  for (const char* name : {"IMG_WEAPON", "IMG_ARMOR"}) {
    Node* n = UiChild(*group, name, {32, 32}, {0.5f, 0.5f}, {0.5f, 0.5f});
    auto* img = n->AddComponent<UiImage>();
    img->SetRaycastTarget(false);
    (std::string(name) == "IMG_WEAPON" ? board->IMG_WEAPON : board->IMG_ARMOR) = img;
  }
  board->TXT_NEW =
      Text(back, "TXT_NEW", {64, 10}, {24, 12}, TextAlign::MiddleCenter, {1, 0.85f, 0.3f, 1});
  board->TXT_NEW->SetText(eng ? "NEW ITEM!" : "新アイテム！");
  board->TXT_ITEM_NAME =
      Text(back, "TXT_ITEM_NAME", {64, 20}, {24, -6}, TextAlign::MiddleCenter, {1, 1, 1, 1});
  board->TXT_ITEM_NAME->SetWrap(true);

  Node* close = UiChild(*back, "new_item_close", {24, 24}, {0.5f, 0.5f}, {1, 1}, {-2, -2});
  Picture(*close, "Sprites/Ui/btn_close", UiPalette::BTN_CLOSE);
  close->AddComponent<UiButton>()->onClick = [board] { board->ClosetNewItemBoard(); };

  root->SetActive(false);
  return board;
}

}  // namespace

ShopBoard* BuildShopBoard(Node& parent, ShopWorld* world, InfoBoard* infoBoard) {
  // Children are created from back to front: backdrop, panel, close button, new-item board, flash.
  // A node added later in this function covers the earlier ones.
  Node* root = parent.CreateChild("ShopBoard");
  root->AddComponent<UiRect>()->SetStretch(true);
  auto* board = root->AddComponent<ShopBoard>();
  board->WORLD_MANAGER = world;

  // The backdrop takes every press, so the title under the shop is not played through it.
  Node* dim = root->CreateChild("Backdrop");
  dim->AddComponent<UiRect>()->SetStretch(true);
  dim->AddComponent<UiImage>()->SetColor(UiPalette::BOARD_DIM);

  Node* panel = UiChild(*root, "Panel", {184, 300}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -14});
  Picture(*panel, "Sprites/Ui/panel_board", {0.12f, 0.14f, 0.3f, 1});

  Node* viewport = UiChild(*panel, "SCROLL_VIEW", {176, 286}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -2});
  auto* scroll = viewport->AddComponent<UiScrollView>();
  board->SCROLL_VIEW = scroll;
  Node* content = scroll->Content();
  board->CONTENT_RECT = content->GetComponent<UiRect>();

  // List coordinates: x from the list's left edge, y down from the top of the content.
  Node* list = UiChild(*content, "List", {160, 0}, {0.5f, 1}, {0.5f, 1}, {0, -12});
  Node* bar = UiChild(*list, "TitleBar", {100, 12}, {0.5f, 0.5f}, {0.5f, 1});
  Picture(*bar, "Sprites/Ui/title_bar", {0.85f, 0.6f, 0.2f, 1})->SetRaycastTarget(false);
  auto* titleBar = bar->AddComponent<OptionTitleBar>();
  titleBar->TXT_LABEL =
      Text(bar, "TXT_LABEL", {96, 10}, {0, 0}, TextAlign::MiddleCenter, UiPalette::TITLE_BAR_TEXT);
  // Each pool starts with a single row, the template, which is itself used as row 0. The templates
  // must exist before InitShopBoard asks for any row.
  board->LIST_TITLE_BAR = {titleBar};
  board->LIST_TXT_LINE_LEFT = {TextLineTemplate(list, "TxtLineLeft", false)};
  board->LIST_TXT_LINE_RIGHT = {TextLineTemplate(list, "TxtLineRight", true)};
  board->LIST_WEAPON_SKIN_SELECT_BTN = {SkinButtonTemplate(list, "WeaponSkinButton", board)};
  board->LIST_ARMOR_SKIN_SELECT_BTN = {SkinButtonTemplate(list, "ArmorSkinButton", board)};

  Node* buy = UiChild(*list, "ShopBuyButton", {40, 16}, {0.5f, 0.5f}, {0.5f, 1});
  Picture(*buy, "Sprites/Ui/btn_buy", {0.9f, 0.7f, 0.2f, 1});
  auto* buyButton = buy->AddComponent<UiButton>();
  auto* shopBuy = buy->AddComponent<ShopBuyButton>();
  shopBuy->INFO_BOARD = infoBoard;
  shopBuy->SHOP_BOARD = board;
  shopBuy->TXT_PRICE =
      Text(buy, "TXT_PRICE", {40, 16}, {0, 0}, TextAlign::MiddleCenter, UiPalette::TEXT_PRICE);
  shopBuy->TXT_PRICE->SetLineSpacing(1);
  buyButton->onClick = [shopBuy] { shopBuy->BtnAction(); };
  board->LIST_SHOP_BUY_BTN = {shopBuy};

  // Frames, markers and item pictures over the list, in the same coordinates.
  Node* over = UiChild(*content, "ListOverlay", {160, 0}, {0.5f, 1}, {0.5f, 1}, {0, -12});
  for (const char* name : {"IMG_WEAPON_SKIN_FRAME", "IMG_ARMOR_SKIN_FRAME"}) {
    // The pivot lies 1 unit in from the left edge, so at a button's own position the 22-unit frame
    // stands out 1 unit on every side of the 20-unit button.
    Node* f = UiChild(*over, name, {22, 22}, {1.0f / 22, 0.5f}, {0, 1});
    // A frame covers the selected button completely, so it must let presses through.
    Picture(*f, "Sprites/Ui/skin_select_frame", {1, 0.9f, 0.2f, 0.6f})->SetRaycastTarget(false);
    (std::string(name) == "IMG_WEAPON_SKIN_FRAME" ? board->IMG_WEAPON_SKIN_FRAME
                                                  : board->IMG_ARMOR_SKIN_FRAME) = f;
  }
  for (const char* name : {"NEW_WEAPON_ICON", "NEW_ARMOR_ICON"}) {
    // The badge sits on the upper edge of the button it marks.
    Node* icon = UiChild(*over, name, {18, 9}, {0.1f, -0.4f}, {0, 1});
    Picture(*icon, "Sprites/Ui/new_icon", {0.9f, 0.1f, 0.1f, 1})->SetRaycastTarget(false);
    icon->SetActive(false);
    (std::string(name) == "NEW_WEAPON_ICON" ? board->NEW_WEAPON_ICON : board->NEW_ARMOR_ICON) =
        icon;
  }
  board->IMG_MAGMA_GUARD =
      UiChild(*over, "IMG_MAGMA_GUARD", {16, 16}, {0.5f, 0.5f}, {0, 1}, {8, 0});
  Picture(*board->IMG_MAGMA_GUARD, "Sprites/Ui/item_magma_guard", {0.9f, 0.4f, 0.1f, 1})
      ->SetRaycastTarget(false);
  board->IMG_AD_GUARD = UiChild(*over, "IMG_AD_GUARD", {16, 16}, {0.5f, 0.5f}, {0, 1}, {8, 0});
  Picture(*board->IMG_AD_GUARD, "Sprites/Ui/item_ad_guard", {0.3f, 0.6f, 0.9f, 1})
      ->SetRaycastTarget(false);
  // Created as a child of the picture, so the number moves with it when InitShopBoard sets the
  // height.
  board->BF_AD_GUARD_LEVEL = BitmapFont::Create(board->IMG_AD_GUARD, "BF_AD_GUARD_LEVEL",
                                                BitmapFont::FONT_8X9, BitmapFont::CENTER, false);

  // On the panel's top right corner, until the scene gives the option button's place.
  Node* close = UiChild(*root, "shop_close", {24, 24}, {0.5f, 0.5f}, {0.5f, 0.5f}, {82, 122});
  Picture(*close, "Sprites/Ui/btn_close", UiPalette::BTN_CLOSE);
  close->AddComponent<UiButton>()->onClick = [board] { board->BtnCloseShopBoard(); };
  board->BTN_CLOSE = close;

  board->NEW_ITEM_BOARD = BuildNewItemBoard(root);

  Node* flash = root->CreateChild("IMG_FLASH_SCREEN");
  flash->AddComponent<UiRect>()->SetStretch(true);
  board->IMG_FLASH_SCREEN = flash->AddComponent<UiImage>();
  board->IMG_FLASH_SCREEN->SetColor({1, 1, 1, 0});
  // The flash covers the whole screen even while transparent; if it took presses, nothing in the
  // shop could be used.
  board->IMG_FLASH_SCREEN->SetRaycastTarget(false);

  root->SetActive(false);
  return board;
}

ShopButtonParts BuildShopButton(Node& parent, ShopBoard* board, Vec2 pos) {
  const bool eng = Global::Instance().IsEnglish();
  ShopButtonParts parts;
  // Anchored to the parent's lower left corner, with pos giving the centre of the button.
  Node* button = UiChild(parent, "shop", {24, 24}, {0.5f, 0.5f}, {0, 0}, pos);
  Picture(*button, "Sprites/Ui/btn_shop", {0.9f, 0.75f, 0.2f, 1});
  button->AddComponent<UiButton>()->onClick = [board] { board->BtnOpenShopBoard(); };
  parts.button = button;

  // The bubble's tail points down-left at the button. It hangs under the button, so it grows,
  // shrinks and goes with it: the hint is the title's only, as the shop is.
  Node* hint = UiChild(*button, "SHOP_INTRODUCTION", {64, 20}, {0, 0}, {0, 0}, {20, 22});
  Picture(*hint, "Sprites/Ui/hint_bubble", {1, 1, 1, 1})->SetRaycastTarget(false);
  Text(hint, "Text", {60, 12}, {0, 2}, TextAlign::MiddleCenter, {0.15f, 0.12f, 0.2f, 1})
      ->SetText(eng ? "Let's shop!" : "お店へどうぞ");
  // The hint starts hidden and is handed back with the button, so the caller decides when to show
  // it.
  hint->SetActive(false);
  parts.hint = hint;
  return parts;
}

}  // namespace qf

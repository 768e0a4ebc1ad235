// The shop board in the real main scene: its layout numbers, purchases, skin selection, the
// new-skin marker, the announcement, closing, and the title's shop hint.
#include <gtest/gtest.h>

#include "core/BitmapFont.h"
#include "core/OptionTitleBar.h"
#include "platform/core/Input.h"
#include "platform/core/Node.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiText.h"
#include "shop/AdGuardBlock.h"
#include "shop/NewItemBoard.h"
#include "shop/ShopBuyButton.h"
#include "shop/SkinSelectButton.h"
#include "support/Screens.h"
#include "support/ShopFixture.h"
#include "tower/UnitHero.h"
#include "tower/UnitSpriteMaster.h"
#include "ui/InfoBoard.h"

namespace qf::test {
namespace {

using STATE = WorldManager::STATE;

// The position is relative to the parent node, so the numbers in these tests hold wherever the
// board itself stands on the screen.
Vec2 XY(const Component* c) {
  const Vec3 p = c->GetNode()->LocalPosition();
  return {p.x, p.y};
}

// The loop that runs once makes the two checks a single statement, so the macro can be the body of
// a `for` without braces. `#c` puts the text of the expression into the failure message. The
// argument is evaluated twice, so it must have no side effects.
#define EXPECT_XY(c, X, Y)             \
  do {                                 \
    EXPECT_FLOAT_EQ(XY(c).x, X) << #c; \
    EXPECT_FLOAT_EQ(XY(c).y, Y) << #c; \
  } while (0)

class ShopBoardTest : public ShopTest {
 protected:
  void SetUp() override { StartApp("board"); }

  // The labels and buttons checked after this call reflect the record as it stood at opening, so a
  // test sets up its coins and skins first. A failed ASSERT in here only leaves this helper; the
  // calling test goes on.
  void Open() {
    OpenTitle();
    shop->BtnOpenShopBoard();
    ASSERT_TRUE(shop->IsOpenShopBoard());
    app->Step(1);
  }
  // Item ids start at 1 and the button list at 0, so id 1 is entry 0. Id 0 would turn into a huge
  // index after the cast, so pass only ids of goods on sale.
  UiButton* Buy(int item) {
    return shop->LIST_SHOP_BUY_BTN[static_cast<size_t>(item - 1)]
        ->GetNode()
        ->GetComponent<UiButton>();
  }
  std::string Price(int item) {
    return shop->LIST_SHOP_BUY_BTN[static_cast<size_t>(item - 1)]->TXT_PRICE->Text();
  }
};

TEST_F(ShopBoardTest, LayoutOfANewRecord) {
  Open();
  ASSERT_EQ(shop->LIST_WEAPON_SKIN_SELECT_BTN.size(), 1u);
  EXPECT_XY(shop->LIST_WEAPON_SKIN_SELECT_BTN[0], 0, -24);
  EXPECT_XY(shop->LIST_ARMOR_SKIN_SELECT_BTN[0], 0, -76);
  ASSERT_EQ(shop->LIST_TITLE_BAR.size(), 4u);
  // With one row of skins each, the weapon and armor sections are 52 high, which puts the armor
  // bar at -52 and its first button at -52 - 24 = -76. The third section is 72 high, from -104 to
  // -176.
  const float bars[] = {0, -52, -104, -176};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_XY(shop->LIST_TITLE_BAR[i], 0, bars[i]);
    EXPECT_FLOAT_EQ(shop->LIST_TITLE_BAR[i]->GetNode()->LocalEuler().z, 8);
  }
  EXPECT_EQ(shop->LIST_TITLE_BAR[1]->TXT_LABEL->Text(), "ARMOR SKIN");
  EXPECT_FLOAT_EQ(shop->IMG_MAGMA_GUARD->LocalPosition().y, -124);
  EXPECT_FLOAT_EQ(shop->IMG_AD_GUARD->LocalPosition().y, -148);
  // Each guard has a name with its description 8 below: -120 and -128, then -144 and -152. After
  // the line at -192 come the four goods, 22 apart, from -214 to -280.
  const float left[] = {-120, -128, -144, -152, -192, -214, -236, -258, -280};
  ASSERT_EQ(shop->LIST_TXT_LINE_LEFT.size(), 9u);
  for (size_t i = 0; i < 9; ++i) {
    EXPECT_XY(shop->LIST_TXT_LINE_LEFT[i], 0, left[i]);
    EXPECT_FLOAT_EQ(shop->LIST_TXT_LINE_LEFT[i]->GetNode()->LocalScale().x, 0.4f);
  }
  EXPECT_EQ(shop->LIST_TXT_LINE_LEFT[1]->Text(), "　　Hold back the magma.");
  EXPECT_EQ(shop->LIST_TXT_LINE_LEFT[8]->Text(), "+ ADS GUARD");
  const float right[] = {-120, -144, -192};
  for (size_t i = 0; i < 3; ++i) EXPECT_XY(shop->LIST_TXT_LINE_RIGHT[i], 0, right[i]);
  EXPECT_EQ(shop->LIST_TXT_LINE_RIGHT[0]->Text(), "x0");
  EXPECT_EQ(shop->GetTxtCoin()->Text(), "0G");
  // The buttons stand level with the last four left-hand lines: for i = 1 the height is -192 - 22
  // = -214, and for i = 4 it is -280, the line of "+ ADS GUARD".
  for (int i = 1; i <= 4; ++i)
    EXPECT_XY(shop->LIST_SHOP_BUY_BTN[static_cast<size_t>(i - 1)], 46, -192 - 22.0f * i);
  EXPECT_EQ(Price(1), "25G");
  EXPECT_EQ(Price(2), "25G");
  EXPECT_EQ(Price(3), "200G");
  EXPECT_EQ(Price(4), "500G");
  EXPECT_FLOAT_EQ(shop->CONTENT_RECT->Size().y, 410);
  // The level starts at 3 with no guard owned and rises by one with each guard: the tests below
  // see 4 after one and 5 after two.
  EXPECT_EQ(shop->BF_AD_GUARD_LEVEL->GetText(), "3");
  EXPECT_FLOAT_EQ(shop->BF_AD_GUARD_LEVEL->GetOpacity(), 0.25f);
  // The worn skins are framed.
  EXPECT_XY(shop->IMG_WEAPON_SKIN_FRAME->GetComponent<UiRect>(), 0, -24);
  EXPECT_XY(shop->IMG_ARMOR_SKIN_FRAME->GetComponent<UiRect>(), 0, -76);
  EXPECT_FALSE(shop->NEW_WEAPON_ICON->ActiveSelf());
  ASSERT_TRUE(app->SavePng(ScreenshotPath("shop_new_record_en.png")));
  EXPECT_TRUE(Shows(Picture::Of(*app), Screen::Board));
}

// Skins stand four to a row, 22 apart both ways: entry 3 ends the first row at x = 66, and entry 4
// wraps to x = 0, y = -24 - 22 = -46. That extra row lowers the later bars by 22 (-52 to -74, -176
// to -198) and lengthens the content from 410 to 432.
TEST_F(ShopBoardTest, AFifthSkinStartsASecondRowAndMovesEverythingDown) {
  for (int id = 1; id <= 5; ++id) Record().SetWeaponUnlockFlg(static_cast<WeaponId::ID>(id), true);
  Record().mAdGuardNum = 2;
  Open();
  ASSERT_EQ(shop->LIST_WEAPON_SKIN_SELECT_BTN.size(), 5u);
  EXPECT_XY(shop->LIST_WEAPON_SKIN_SELECT_BTN[3], 66, -24);
  EXPECT_XY(shop->LIST_WEAPON_SKIN_SELECT_BTN[4], 0, -46);
  EXPECT_EQ(shop->LIST_WEAPON_SKIN_SELECT_BTN[4]->GetWeaponId(), WeaponId::KITCHENKNIFE);
  EXPECT_XY(shop->LIST_TITLE_BAR[1], 0, -74);
  EXPECT_XY(shop->LIST_TITLE_BAR[3], 0, -198);
  EXPECT_FLOAT_EQ(shop->CONTENT_RECT->Size().y, 432);
  EXPECT_EQ(shop->BF_AD_GUARD_LEVEL->GetText(), "5");
  // Two ad guards are the cap, so the fourth good is sold out. The weapon price below is 25G for
  // each owned weapon skin, here 5 x 25 = 125.
  EXPECT_EQ(Price(4), "SOLD\r\nOUT");
  EXPECT_EQ(Price(1), "125G");
}

// Follows one purchase through the record, the labels, the announcement and the marker. The price
// is 25G per owned skin, so the first purchase takes 100 coins to 75 and the next skin costs 50G.
TEST_F(ShopBoardTest, BuyingASkinAnnouncesItAndMarksItUntilWorn) {
  Record().mCoinNum = 100;
  Open();
  // Emptied after opening, so that the sounds checked below can only come from the purchase.
  AudioLog::Clear();
  Buy(ShopItemId::WEAPON_SKIN)->Click();
  EXPECT_EQ(Record().mCoinNum, 75);
  EXPECT_TRUE(Played("Sounds/se_buy"));
  EXPECT_TRUE(Played("Sounds/jingle_new_item"));
  // The skin is drawn by lottery, so the test reads the id from the record and compares everything
  // later against it instead of naming a skin.
  const auto bought = Record().GetNewWeaponId();
  ASSERT_NE(bought, WeaponId::ZERO);
  EXPECT_TRUE(Record().IsUnlockWeapon(bought));
  EXPECT_EQ(Record().mSkinWeaponId, 1) << "a purchase never puts the skin on";
  EXPECT_EQ(Record().CalcHasWeaponNum(), 2);
  EXPECT_EQ(Price(1), "50G");
  EXPECT_EQ(shop->GetTxtCoin()->Text(), "75G");
  EXPECT_EQ(world->INFO_BOARD->TXT_COIN_NUM->Text(), "75G");

  NewItemBoard* board = shop->NEW_ITEM_BOARD;
  EXPECT_TRUE(board->IsOpen());
  EXPECT_TRUE(board->IMG_WEAPON->GetNode()->ActiveSelf());
  EXPECT_FALSE(board->IMG_ARMOR->GetNode()->ActiveSelf());
  EXPECT_EQ(board->IMG_WEAPON->GetSprite(), UnitSpriteMaster::GetWeaponSprite(bought));
  EXPECT_EQ(board->TXT_ITEM_NAME->Text(), WeaponId::GetName(bought, true));

  // The new skin's button carries the marker.
  SkinSelectButton* newButton = nullptr;
  // Looked up by id, because where the button stands in the list depends on which skin was drawn.
  // The pointer is used right after, hence the ASSERT.
  for (auto* b : shop->LIST_WEAPON_SKIN_SELECT_BTN)
    if (b->GetWeaponId() == bought) newButton = b;
  ASSERT_NE(newButton, nullptr);
  EXPECT_TRUE(shop->NEW_WEAPON_ICON->ActiveSelf());
  EXPECT_FLOAT_EQ(shop->NEW_WEAPON_ICON->LocalPosition().x, XY(newButton).x);
  EXPECT_FLOAT_EQ(shop->NEW_WEAPON_ICON->LocalPosition().y, XY(newButton).y);
  // Time for the announcement to fade in, so that the picture shows it fully drawn.
  app->StepSeconds(0.6);
  ASSERT_TRUE(app->SavePng(ScreenshotPath("shop_new_item_en.png")));
  EXPECT_TRUE(Shows(Picture::Of(*app), Screen::Board));

  board->ClosetNewItemBoard();
  EXPECT_FALSE(board->IsOpen());
  // Putting it on (through the copied button's own handler) clears the marker for good.
  newButton->GetNode()->GetComponent<UiButton>()->Click();
  EXPECT_EQ(Record().mSkinWeaponId, static_cast<int>(bought));
  EXPECT_EQ(Record().mNewWeaponId, 0);
  EXPECT_FALSE(shop->NEW_WEAPON_ICON->ActiveSelf());
  EXPECT_EQ(world->UNIT_HERO->IMG_WEAPON->GetSprite(), UnitSpriteMaster::GetWeaponSprite(bought));
  EXPECT_FLOAT_EQ(shop->IMG_WEAPON_SKIN_FRAME->LocalPosition().x, XY(newButton).x);
  EXPECT_FALSE(shop->SelectWeaponSkin(WeaponId::DUCK)) << "not owned, no button";
}

// Exactly 25 coins are enough for a 25G skin and leave 0. Only the armor picture of the shared
// announcement may show, as the board has one image for each kind of skin.
TEST_F(ShopBoardTest, ArmorPurchaseUsesTheArmorForms) {
  Record().mCoinNum = 25;
  Open();
  Buy(ShopItemId::ARMOR_SKIN)->Click();
  const auto bought = Record().GetNewArmorId();
  ASSERT_NE(bought, ArmorId::ZERO);
  EXPECT_TRUE(shop->NEW_ARMOR_ICON->ActiveSelf());
  EXPECT_TRUE(shop->NEW_ITEM_BOARD->IMG_ARMOR->GetNode()->ActiveSelf());
  EXPECT_FALSE(shop->NEW_ITEM_BOARD->IMG_WEAPON->GetNode()->ActiveSelf());
  EXPECT_EQ(shop->NEW_ITEM_BOARD->TXT_ITEM_NAME->Text(), ArmorId::GetName(bought, true));
  EXPECT_EQ(Record().mCoinNum, 0);
}

// Covers both grounds for refusal, too few coins and a reached cap, then the last purchase that is
// still allowed. 199 is one coin short of the first guard's 200G.
TEST_F(ShopBoardTest, RefusedPurchasesChangeNothing) {
  Record().mCoinNum = 199;
  Record().mMagmaGuardNum = 0;
  Open();
  AudioLog::Clear();
  Buy(ShopItemId::MAGMA_GUARD)->Click();
  EXPECT_EQ(Record().mCoinNum, 199);
  EXPECT_EQ(Record().mMagmaGuardNum, 0);
  EXPECT_TRUE(Played("Sounds/se_ng"));
  EXPECT_FALSE(Played("Sounds/se_buy"));

  // Sold out refuses whatever the coins.
  Record().mCoinNum = 100000;
  Record().mMagmaGuardNum = 10;
  // The record was changed directly, so the shop is opened again to bring its price labels up to
  // date before they are read.
  shop->OpenShopBoard(true);
  EXPECT_EQ(Price(ShopItemId::MAGMA_GUARD), "SOLD\r\nOUT");
  Buy(ShopItemId::MAGMA_GUARD)->Click();
  EXPECT_EQ(Record().mMagmaGuardNum, 10);
  EXPECT_EQ(Record().mCoinNum, 100000);

  // One more guard below the cap.
  Record().mMagmaGuardNum = 9;
  shop->OpenShopBoard(true);
  // The tenth guard costs (9 + 1) x 200 = 2000G, which leaves 100000 - 2000 = 98000 coins and
  // reaches the cap of 10.
  EXPECT_EQ(Price(ShopItemId::MAGMA_GUARD), "2000G");
  Buy(ShopItemId::MAGMA_GUARD)->Click();
  EXPECT_EQ(Record().mMagmaGuardNum, 10);
  EXPECT_EQ(Record().mCoinNum, 98000);
  EXPECT_EQ(shop->LIST_TXT_LINE_RIGHT[0]->Text(), "x10");
  EXPECT_FALSE(shop->NEW_ITEM_BOARD->IsOpen()) << "no announcement for a guard";
}

// With 35 of 36 weapons owned, the price is 35 x 25 = 875G and the lottery has only id 30 left to
// give, so the outcome is certain whatever the random draws.
TEST_F(ShopBoardTest, TheLastWeaponSellsOutTheCatalogue) {
  for (int id = 1; id <= 36; ++id)
    Record().SetWeaponUnlockFlg(static_cast<WeaponId::ID>(id), id != 30);
  Record().mCoinNum = 875;
  Open();
  EXPECT_EQ(Price(ShopItemId::WEAPON_SKIN), "875G");
  Buy(ShopItemId::WEAPON_SKIN)->Click();
  EXPECT_EQ(Record().mCoinNum, 0);
  EXPECT_EQ(Record().mNewWeaponId, 30);
  EXPECT_EQ(Price(ShopItemId::WEAPON_SKIN), "SOLD\r\nOUT");
  EXPECT_EQ(shop->LIST_WEAPON_SKIN_SELECT_BTN.size(), 36u);
  // Entry 35 is the fourth in the ninth row: 35 = 8 x 4 + 3, so x = 3 x 22 = 66 and y is eight
  // rows below the first, at -200.
  EXPECT_XY(shop->LIST_WEAPON_SKIN_SELECT_BTN[35], 66, -24 - 22 * 8);
}

// The purchase moves the play count back from 14 to 12, which is a multiple of both the level
// before it (3) and the level after it (4). The second guard then costs 2 x 500 = 1000G.
TEST_F(ShopBoardTest, AnAdGuardRestartsTheCountToTheNextAdvert) {
  Record().mCoinNum = 500;
  Record().mTotalPlayNum = 14;
  Open();
  Buy(ShopItemId::AD_GUARD)->Click();
  EXPECT_EQ(Record().mAdGuardNum, 1);
  EXPECT_EQ(Record().mTotalPlayNum, 12);
  EXPECT_EQ(shop->BF_AD_GUARD_LEVEL->GetText(), "4");
  EXPECT_EQ(shop->LIST_TXT_LINE_RIGHT[1]->Text(), "x1");
  EXPECT_EQ(Price(ShopItemId::AD_GUARD), "1000G");
  // The block outside the shop shows the same level and is checked once the shop has closed.
  shop->BtnCloseShopBoard();
  EXPECT_EQ(world->AD_GUARD_BLOCK->BF_NUM->GetText(), "4");
}

// The key is held for two frames and released for one, so both the press and the release pass
// while the shop is open. Neither may move the hero or start the run.
TEST_F(ShopBoardTest, KeysWaitWhileTheShopIsOpen) {
  Open();
  Input::InjectCommand(InputCommand::Right, true);
  app->Step(2);
  Input::InjectCommand(InputCommand::Right, false);
  app->Step(1);
  EXPECT_EQ(world->GetStepNum(), 0);
  EXPECT_EQ(world->GetState(), STATE::TITLE_MAIN);
}

TEST_F(ShopBoardTest, OpensOnlyOnTheTitle) {
  OpenTitle();
  PlayShortRun();
  // Emptied after the run, so that the refusal sound can only come from the attempt to open the
  // shop.
  AudioLog::Clear();
  shop->BtnOpenShopBoard();
  EXPECT_FALSE(shop->IsOpenShopBoard());
  EXPECT_TRUE(Played("Sounds/se_ng"));
}

// Weapon and armor are set up as opposites: the new weapon is already worn, the new armor is not.
// Opening must clear the first marker in the record as well as on the board, and leave the second
// alone.
TEST_F(ShopBoardTest, AWornNewSkinLosesItsMarkerWhenTheShopOpens) {
  Record().SetWeaponUnlockFlg(WeaponId::AXE, true);
  Record().mSkinWeaponId = WeaponId::AXE;
  Record().mNewWeaponId = WeaponId::AXE;
  Record().SetArmorUnlockFlg(static_cast<ArmorId::ID>(7), true);
  Record().mNewArmorId = 7;  // bought, not worn
  Open();
  EXPECT_EQ(Record().mNewWeaponId, 0);
  EXPECT_FALSE(shop->NEW_WEAPON_ICON->ActiveSelf());
  EXPECT_TRUE(shop->NEW_ARMOR_ICON->ActiveSelf());
  EXPECT_EQ(Record().mNewArmorId, 7);
}

TEST_F(ShopBoardTest, ClosingHandsTheSkinsToTheTowerAndTakesThePlaceOfTheOptionButton) {
  Record().SetWeaponUnlockFlg(WeaponId::AXE, true);
  Record().SetArmorUnlockFlg(static_cast<ArmorId::ID>(5), true);
  OpenTitle();
  // The option button's place, as the scene sets it.
  Node* option = Node::Create("BTN_OPTION", shop->GetNode()->Parent());
  option->AddComponent<UiRect>(Vec2{24, 24}, Vec2{0.5f, 0.5f}, Vec2{1, 1});
  option->SetLocalPosition({-20, -60, 0});
  // Set before the shop opens, because the close button's position is compared with this node
  // straight after opening.
  shop->BTN_OPTION = option;
  // Switched on by hand, so that the check after closing shows the hint really being turned off.
  world->SHOP_INTRODUCTION->SetActive(true);
  shop->BtnOpenShopBoard();
  // World positions are compared because the two buttons need not share a parent, so their local
  // positions could differ at the same place.
  const Vec3 a = shop->BTN_CLOSE->WorldPosition(), b = option->WorldPosition();
  EXPECT_NEAR(a.x, b.x, 1e-3);
  EXPECT_NEAR(a.y, b.y, 1e-3);

  ASSERT_TRUE(shop->SelectWeaponSkin(WeaponId::AXE));
  ASSERT_TRUE(shop->SelectArmorSkin(static_cast<ArmorId::ID>(5)));
  // Moved away from 1, so that the check after closing proves the list was scrolled back.
  shop->SCROLL_VIEW->SetNormalizedPosition(0);
  shop->BtnCloseShopBoard();
  EXPECT_FALSE(shop->IsOpenShopBoard());
  EXPECT_FALSE(shop->GetNode()->ActiveSelf());
  const ShareData& share = Global::Instance().GetShareData();
  EXPECT_EQ(share.mHateMonsterId, WeaponId::GetHateMonster(WeaponId::AXE));
  EXPECT_EQ(share.mFavariteMonsterId, ArmorId::GetFavoriteMonster(static_cast<ArmorId::ID>(5)));
  EXPECT_FALSE(world->SHOP_INTRODUCTION->ActiveSelf());
  EXPECT_FLOAT_EQ(shop->SCROLL_VIEW->NormalizedPosition(), 1);
  EXPECT_EQ(world->AD_GUARD_BLOCK->BF_NUM->GetText(), "3");
}

// The group swells from 1 to 1.5 at a quarter of a second and is back at 1 by 0.75 seconds. The
// backdrop is half faded in at the first stop. Tolerances allow for the frame steps; the values at
// rest are compared exactly.
TEST_F(ShopBoardTest, AnnouncementFadesInAndSwells) {
  OpenTitle();
  NewItemBoard* board = shop->NEW_ITEM_BOARD;
  shop->OpenShopBoard(false);
  board->OpenNewItemBoard(WeaponId::CANDY);
  EXPECT_FLOAT_EQ(board->IMG_BACK->GetColor().a, 0);
  EXPECT_FLOAT_EQ(board->ITEM_GROUP->LocalScale().x, 1);
  // The turn is measured from this starting angle: 120 degrees a second for 0.25 + 0.5 seconds
  // gives -90.
  const float angle = board->IMG_KURUKURU->GetNode()->LocalEuler().z;
  app->StepSeconds(0.25);
  EXPECT_NEAR(board->ITEM_GROUP->LocalScale().x, 1.5f, 0.02f);
  EXPECT_NEAR(board->IMG_BACK->GetColor().a, 0.5f, 0.04f);
  EXPECT_NEAR(board->IMG_KURUKURU->GetColor().a, 0.25f, 0.02f);
  app->StepSeconds(0.5);
  EXPECT_FLOAT_EQ(board->ITEM_GROUP->LocalScale().x, 1);
  EXPECT_FLOAT_EQ(board->TXT_ITEM_NAME->GetColor().a, 1);
  EXPECT_NEAR(board->IMG_KURUKURU->GetNode()->LocalEuler().z - angle, -120 * 0.75f, 3);
}

// A price counts as just affordable from the price itself up to a little above it. For the 200G
// guard, 200 and 250 show the hint while 199 and 251 do not; 530 shows it again because of the ad
// guard at 500G.
TEST_F(ShopBoardTest, TheHintShowsWhenSomethingIsJustAffordable) {
  // Skins sold out: the cheapest good on sale is the first magma guard at 200.
  for (int id = 1; id <= 36; ++id) {
    Record().SetWeaponUnlockFlg(static_cast<WeaponId::ID>(id), true);
    Record().SetArmorUnlockFlg(static_cast<ArmorId::ID>(id), true);
  }
  OpenTitle();
  struct Case {
    int coins;
    bool shown;
  };
  for (const Case c :
       {Case{250, true}, Case{251, false}, Case{199, false}, Case{200, true}, Case{530, true}}) {
    Record().mCoinNum = c.coins;
    // The coins are changed directly, so the world is set up again to have the hint decided anew
    // for each case.
    world->InitWorldManager();
    EXPECT_EQ(world->SHOP_INTRODUCTION->ActiveSelf(), c.shown) << c.coins << " coins";
  }
}

// A fixture of its own, because the language is chosen when the app starts.
class ShopBoardJaTest : public ShopTest {
 protected:
  void SetUp() override { StartApp("board-ja", "ja"); }
};

// Six armors are owned, yet the weapon skin still costs 25G: each kind's price counts only the
// skins of that kind.
TEST_F(ShopBoardJaTest, JapaneseTexts) {
  Record().mCoinNum = 1234;
  for (int id = 1; id <= 6; ++id) Record().SetArmorUnlockFlg(static_cast<ArmorId::ID>(id), true);
  OpenTitle();
  shop->BtnOpenShopBoard();
  EXPECT_EQ(shop->LIST_TXT_LINE_LEFT[3]->Text(), "　　リトライ時の広告頻度を減らす");
  EXPECT_EQ(shop->LIST_TXT_LINE_RIGHT[0]->Text(), "0個");
  EXPECT_EQ(shop->LIST_TITLE_BAR[2]->TXT_LABEL->Text(), "アイテム");
  EXPECT_EQ(shop->LIST_SHOP_BUY_BTN[0]->TXT_PRICE->Text(), "25G");
  EXPECT_EQ(shop->GetTxtCoin()->Text(), "1234G");
  app->Step(2);
  ASSERT_TRUE(app->SavePng(ScreenshotPath("shop_ja.png")));
  EXPECT_TRUE(Shows(Picture::Of(*app), Screen::Board));
}

}  // namespace
}  // namespace qf::test

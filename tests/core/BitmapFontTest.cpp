// The bitmap font: the character map, glyph rows and their rebuilds.
#include "core/AsciiMaster.h"
#include "core/BitmapFont.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "support/UnitsFixture.h"

namespace qf::test {
namespace {

// A lookup takes a string that holds exactly one character and gives its sheet cell, or -1. The
// cell numbers have gaps, so the 141 entries reach as far as cell 159.
TEST(AsciiMasterTest, MapHoldsTheGameCharacters) {
  EXPECT_EQ(AsciiMaster::CHAR_MAP.size(), 141u);
  struct Case {
    const char* ch;
    int cell;
  };
  // The cell follows from the character code: ASCII subtracts 0x20, so "0" (0x30) is cell 16, and
  // half-width forms subtract 0xFF00, so U+FF71 is cell 113.
  for (Case c : {Case{" ", 0},  Case{"!", 1},  Case{"0", 16},  Case{"9", 25},  Case{"?", 31},
                 Case{"@", 32}, Case{"B", 34}, Case{"Z", 58},  Case{"[", 59},  Case{"]", 61},
                 Case{"_", 63}, Case{"a", 65}, Case{"y", 89},  Case{"{", 91},  Case{"~", 94},
                 Case{"｢", 98}, Case{"｣", 99}, Case{"･", 101}, Case{"ｱ", 113}, Case{"ﾟ", 159}})
    EXPECT_EQ(AsciiMaster::GetCodeIndex(c.ch), c.cell) << c.ch;
  // Gaps inside both ranges give -1, as do full-width letters, the empty string and a string of
  // two characters.
  for (const char* ch : {"\\", "`", "b", "z", "｡", "､", "あ", "Ａ", "", "AB"})
    EXPECT_EQ(AsciiMaster::GetCodeIndex(ch), -1) << ch;
}

class BitmapFontTest : public UnitsFixture {
 protected:
  // Labels start left-aligned and without text, so the alignment a test sees comes from its own
  // InitString call.
  BitmapFont* Label(BitmapFont::TYPE type = BitmapFont::FONT_8X9, bool world = false) {
    return BitmapFont::Create(root_, "Label", type, BitmapFont::LEFT, world);
  }
  // Positions are local to the label and in text order, so they do not depend on where the label
  // stands.
  static std::vector<float> Xs(const BitmapFont* f) {
    std::vector<float> xs;
    for (const auto& g : f->GetImageList()) xs.push_back(g.node->LocalPosition().x);
    return xs;
  }
  // Destroyed nodes can stay in the child list until the frame ends, so they are skipped here.
  static int LiveChildren(const BitmapFont* f) {
    int n = 0;
    for (const auto& ch : f->GetNode()->Children()) n += ch->IsDestroyed() ? 0 : 1;
    return n;
  }
};

// The 8 x 9 sheet advances 4, so three glyphs span 8 from first to last. RIGHT puts the last glyph
// at 0, CENTER the middle one, and LEFT and ZERO the first.
TEST_F(BitmapFontTest, AlignmentPlacesTheRow) {
  BitmapFont* f = Label();
  f->InitString("123", BitmapFont::RIGHT);
  EXPECT_EQ(Xs(f), (std::vector<float>{-8, -4, 0}));
  f->InitString("123", BitmapFont::CENTER);
  EXPECT_EQ(Xs(f), (std::vector<float>{-4, 0, 4}));
  f->InitString("123", BitmapFont::LEFT);
  EXPECT_EQ(Xs(f), (std::vector<float>{0, 4, 8}));
  f->InitString("123", BitmapFont::ZERO);
  EXPECT_EQ(Xs(f), (std::vector<float>{0, 4, 8}));
  // Each glyph is a canvas image of the sheet's size that never catches touches.
  const auto& g = f->GetImageList()[1];
  ASSERT_NE(g.ui, nullptr);
  EXPECT_FALSE(g.ui->RaycastTarget());
  EXPECT_EQ(g.node->GetComponent<UiRect>()->Size(), (Vec2{8, 9}));
  EXPECT_EQ(g.ui->GetSprite(), font8_[AsciiMaster::GetCodeIndex("2")]);

  // The other two sheets: 9 x 9 advancing 12, 10 x 12 advancing 7.
  BitmapFont* wide = Label(BitmapFont::FONT_9X9, true);
  wide->InitString("12", BitmapFont::LEFT);
  EXPECT_EQ(Xs(wide), (std::vector<float>{0, 12}));
  ASSERT_NE(wide->GetImageList()[0].sprite, nullptr) << "a world label draws with sprite renderers";
  // "1" is 0x31, so it takes cell 17 of the 9 x 9 sheet.
  EXPECT_EQ(wide->GetImageList()[0].GetSprite(), font9_[17]);
  BitmapFont* big = Label(BitmapFont::FONT_10X12);
  big->InitString("12", BitmapFont::RIGHT);
  EXPECT_EQ(Xs(big), (std::vector<float>{-7, 0}));
  EXPECT_EQ(big->GetImageList()[0].node->GetComponent<UiRect>()->Size(), (Vec2{10, 12}));
}

// A character without a cell falls back to cell 31, the question mark, instead of being dropped,
// so the row keeps one glyph per character.
TEST_F(BitmapFontTest, CharactersWithoutGlyphsDrawAsQuestionMarks) {
  BitmapFont* f = Label();
  f->InitString("bB\\ｶあ", BitmapFont::LEFT);
  ASSERT_EQ(f->GetImageList().size(), 5u);
  EXPECT_EQ(f->GetImageList()[0].GetSprite(), font8_[31]);
  EXPECT_EQ(f->GetImageList()[1].GetSprite(), font8_[34]);
  EXPECT_EQ(f->GetImageList()[2].GetSprite(), font8_[31]);
  // This half-width character has a glyph of its own: 0x76 is cell 118.
  EXPECT_EQ(f->GetImageList()[3].GetSprite(), font8_[0xFF76 - 0xFF00]);
  EXPECT_EQ(f->GetImageList()[4].GetSprite(), font8_[31]);
}

// UpdateString reuses the glyph nodes while the length stays the same and rebuilds the row when it
// changes. Pointers to glyph nodes must therefore not be kept across a change of length.
TEST_F(BitmapFontTest, UpdateKeepsNodesAtTheSameLength) {
  BitmapFont* f = Label();
  f->InitString("12", BitmapFont::RIGHT);
  const Node* first = f->GetImageList()[0].node;
  f->UpdateString("45");
  ASSERT_EQ(f->GetImageList().size(), 2u);
  EXPECT_EQ(f->GetImageList()[0].node, first) << "same length: only the pictures change";
  // "4" is 0x34, which gives cell 20.
  EXPECT_EQ(f->GetImageList()[0].GetSprite(), font8_[20]);
  EXPECT_EQ(f->GetText(), "45");
  f->UpdateString("456");
  ASSERT_EQ(f->GetImageList().size(), 3u);
  EXPECT_EQ(Xs(f), (std::vector<float>{-8, -4, 0})) << "rebuilt with the alignment last given";
  // Removal of the old row is deferred, so one frame must pass before the children are counted.
  app_->Step(1);
  EXPECT_EQ(LiveChildren(f), 3) << "the old row is gone at the end of the frame";
}

// Empty text clears the whole label node, including children that the font did not create. Nothing
// else should be parented to a label that may become empty.
TEST_F(BitmapFontTest, EmptyTextRemovesEveryChild) {
  BitmapFont* f = Label();
  f->InitString("99", BitmapFont::LEFT);
  f->GetNode()->CreateChild("something else");
  f->InitString("", BitmapFont::LEFT);
  EXPECT_TRUE(f->GetImageList().empty());
  app_->Step(1);
  EXPECT_EQ(LiveChildren(f), 0);
  // An update from empty text changes the length from 0 to 1, so it builds a new row.
  f->UpdateString("7");
  EXPECT_EQ(f->GetImageList().size(), 1u);
}

// Opacity below 1 replaces the colour's alpha and is not multiplied with it: alpha 0.8 at opacity
// 0.5 gives 0.5, not 0.4. Both settings outlive the glyphs and are applied again to new rows.
TEST_F(BitmapFontTest, OpacityAndColourOfRebuiltRows) {
  BitmapFont* f = Label();
  f->SetColor({1, 0, 0, 0.8f});
  f->InitString("12", BitmapFont::LEFT);
  EXPECT_EQ(f->GetImageList()[0].GetColor(), (Color{1, 0, 0, 0.8f}))
      << "the colour's own alpha at opacity 1";
  f->SetOpacity(0.5f);
  EXPECT_EQ(f->GetImageList()[1].GetColor(), (Color{1, 0, 0, 0.5f}));
  f->InitString("345", BitmapFont::LEFT);
  EXPECT_FLOAT_EQ(f->GetImageList()[2].GetColor().a, 0.5f);
  f->UpdateString("6789");
  EXPECT_FLOAT_EQ(f->GetImageList()[3].GetColor().a, 0.5f);
  // Going back to opacity 1 brings back alpha 0.8, so the label must keep the colour as it was
  // given.
  f->SetOpacity(1);
  f->InitString("1", BitmapFont::LEFT);
  EXPECT_FLOAT_EQ(f->GetImageList()[0].GetColor().a, 0.8f);
  // A new colour reaches the glyphs already on show, without a rebuild.
  f->SetColor({0, 1, 0, 1});
  EXPECT_EQ(f->GetImageList()[0].GetColor(), (Color{0, 1, 0, 1}));
}

TEST_F(BitmapFontTest, DefaultTextShowsAtCreation) {
  BitmapFont* blank = Label();
  app_->Step(1);
  EXPECT_TRUE(blank->GetImageList().empty());
  BitmapFont* named =
      BitmapFont::Create(root_, "Named", BitmapFont::FONT_8X9, BitmapFont::CENTER, false, "AB");
  // The row exists as soon as Create returns; no frame has run since.
  EXPECT_EQ(named->GetImageList().size(), 2u);
  // Two glyphs advancing 4 are centred at -2 and 2.
  EXPECT_EQ(Xs(named), (std::vector<float>{-2, 2}));
}

// Drawn for real: a canvas label and a world label put their glyph pictures where the row says.
TEST_F(BitmapFontTest, LabelsDrawOnTheCanvasAndInTheWorld) {
  Node* canvas = root_->CreateChild("Canvas");
  canvas->AddComponent<Canvas>();
  BitmapFont* ui = BitmapFont::Create(canvas, "Ui", BitmapFont::FONT_8X9, BitmapFont::LEFT, false);
  ui->GetNode()->GetComponent<UiRect>()->SetAnchor({0, 1});
  ui->GetNode()->SetLocalPosition({20, -20, 0});  // 20 in from the top-left corner
  ui->InitString("AB", BitmapFont::LEFT);

  Node* cam = root_->CreateChild("Camera");
  // Half the logical height as the orthographic half height makes one world unit one logical
  // pixel, so the pixel positions below can be worked out from world positions.
  cam->AddComponent<Camera>()->SetOrthographicHalfHeight(
      static_cast<float>(Screen::LogicalHeight()) / 2);
  BitmapFont* world =
      BitmapFont::Create(root_, "World", BitmapFont::FONT_8X9, BitmapFont::RIGHT, true);
  world->GetNode()->SetLocalPosition({-50, 100, 0});
  world->InitString("AB", BitmapFont::RIGHT);
  app_->Step(1);

  // The expected colour is opaque, with the low 24 bits of the wrapped product. The multiplier is
  // odd, so different cells get different colours. The formula must match the one that paints the
  // test sheets.
  auto cellColour = [](int cell) { return 0xff000000u | uint32_t(cell * 2654435761u & 0xffffffu); };
  // The 8-wide glyphs advance 4: A covers 16 to 23, B (drawn over it) 20 to 27.
  EXPECT_EQ(app_->RawPixelAt(17, 20), cellColour(33));
  // A ends at 23, so x 26 can show only B.
  EXPECT_EQ(app_->RawPixelAt(26, 20), cellColour(34));
  // The row is 9 high around y 20, so y 30 lies below it.
  EXPECT_NE(app_->RawPixelAt(17, 30), cellColour(33));
  // Right-aligned in the world: B centred on the label at x 50 (from the view's left), A before it.
  const int row = Screen::LogicalHeight() / 2 - 100;
  // B covers 46 to 53 and A, centred at 46, covers 42 to 49. The two samples avoid the overlap.
  EXPECT_EQ(app_->RawPixelAt(53, row), cellColour(34));
  EXPECT_EQ(app_->RawPixelAt(43, row), cellColour(33));
}

class MissingSheetsTest : public UnitsFixture {
 protected:
  // The flag has to be cleared before the base SetUp runs, so that the fixture starts without
  // sheets.
  void SetUp() override {
    withSheets_ = false;
    UnitsFixture::SetUp();
  }
};

TEST_F(MissingSheetsTest, LabelsWithoutGlyphSheetsDrawNothing) {
  BitmapFont* f = BitmapFont::Create(root_, "Label", BitmapFont::FONT_9X9, BitmapFont::LEFT, false);
  f->InitString("12", BitmapFont::LEFT);
  // The glyph nodes are still made, one per character; they just have no sprite to draw.
  ASSERT_EQ(f->GetImageList().size(), 2u);
  EXPECT_EQ(f->GetImageList()[0].GetSprite(), nullptr);
  EXPECT_EQ(OtherSpriteMaster::GetFont9x9Sprite(3), nullptr);
  EXPECT_FALSE(OtherSpriteMaster::CheckInputPatternSpriteArray());
  // A sheet that appears later is picked up at the next call.
  MakeSheet("Sprites/Ui/input_pattern25x25", 25, 25, 18);
  EXPECT_TRUE(OtherSpriteMaster::CheckInputPatternSpriteArray());
  // With 18 cells the last index is 17, and index 18 gives the same sprite as index 0.
  EXPECT_EQ(OtherSpriteMaster::GetInputPatternSprite(18),
            OtherSpriteMaster::GetInputPatternSprite(0));
  // Index 17 still has its own picture, which shows that the match above is not due to all cells
  // sharing one sprite.
  EXPECT_NE(OtherSpriteMaster::GetInputPatternSprite(17),
            OtherSpriteMaster::GetInputPatternSprite(0));
}

}  // namespace
}  // namespace qf::test

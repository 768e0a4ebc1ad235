// How the ranking board reads: no two rows, headings or labels on top of each other and every
// text inside its box, for empty, short and full lists in both languages; and the leaning rows
// and headings (the option board's too) show the same glyphs as the same text upright.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/OptionTitleBar.h"
#include "core/UiPalette.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"
#include "ranking/RankingRecordPanel.h"
#include "support/BoardsFixture.h"
#include "support/TiltedText.h"
#include "tower/UnitHero.h"
#include "tower/UnitMonster.h"
#include "ui/UnitImageMirror.h"

namespace qf::test {
namespace {

struct Box {
  float x0, y0, x1, y1;
  std::string what;
  bool Inside(const Box& o, float inset = 0) const {
    return x0 >= o.x0 + inset && x1 <= o.x1 - inset && y0 >= o.y0 + inset && y1 <= o.y1 - inset;
  }
  // Apart by at least `gap` units (touching boxes are apart by 0).
  bool Apart(const Box& o, float gap = 0) const {
    return x1 + gap <= o.x0 || o.x1 + gap <= x0 || y1 + gap <= o.y0 || o.y1 + gap <= y0;
  }
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << b.what << " [" << b.x0 << ", " << b.y0 << " .. " << b.x1 << ", " << b.y1 << "]";
}

// A node's matrix as if no node between it and `frame` leaned: rows and headings turn about
// their own middles and are drawn along the turn, so the upright layout is what must not
// overlap.
Affine2 UprightIn(const Node& n, const Node& frame) {
  Affine2 m;
  for (const Node* p = &n; p && p != &frame; p = p->Parent()) {
    Node& q = const_cast<Node&>(*p);
    const Vec3 e = q.LocalEuler();
    q.SetLocalEuler({e.x, e.y, 0});
    m = q.LocalMatrix() * m;
    q.SetLocalEuler(e);
  }
  return m;
}

Box RectBox(const Node& n, const Node& frame, const std::string& what) {
  const UiRect* r = n.GetComponent<UiRect>();
  const Affine2 m = UprightIn(n, frame);
  const Vec2 a = m.Apply(r->LocalMin()), b = m.Apply(r->LocalMin() + r->Size());
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y), what};
}

// The box the text's lines take inside its rectangle, placed by its alignment.
Box TextBox(const UiText& t, const Node& frame, const std::string& what) {
  const Box rect = RectBox(*t.GetNode(), frame, what);
  const Vec2 size = MeasureText(t, 1);
  const int col = int(t.Align()) % 3, row = int(t.Align()) / 3;
  const float w = rect.x1 - rect.x0, h = rect.y1 - rect.y0;
  const float x = col == 0 ? rect.x0 : col == 1 ? rect.x0 + (w - size.x) / 2 : rect.x1 - size.x;
  const float y = row == 0 ? rect.y1 - size.y : row == 1 ? rect.y0 + (h - size.y) / 2 : rect.y0;
  return {x, y, x + size.x, y + size.y, what + " \"" + t.Text() + "\""};
}

// The pictures a figure's mirror shows, as one box.
Box FigureBox(const Node& slot, const Node& frame, const std::string& what) {
  Box b{1e9f, 1e9f, -1e9f, -1e9f, what};
  const auto* mirror = slot.GetComponentInChildren<UnitImageMirror>();
  for (auto& c : mirror->GetNode()->Children()) {
    if (!c->ActiveSelf()) continue;
    const Box p = RectBox(*c, frame, what);
    b = {std::min(b.x0, p.x0), std::min(b.y0, p.y0), std::max(b.x1, p.x1), std::max(b.y1, p.y1),
         what};
  }
  return b;
}

struct Case {
  const char* lang;
  int top, around;
};

class RankingBoardLayout : public BoardsTest, public ::testing::WithParamInterface<Case> {
 protected:
  // Rows as wide as the game makes them: a ten-character name, a high floor and many coins.
  void Fill(int top, int around, bool eng) {
    const std::string name = eng ? "WWWWWWWWWW" : "ぺんぺんぺんぺんぺん";
    for (int i = 0; i < top + around; ++i) {
      RankingRecordData r;
      const int rank = i < top ? i + 1 : 88 + i;
      r.InitRankingRecordData(100 + i, 1, rank, name, 9999 - i, 3600, 99999,
                              RankingRecordData::CreatePlayerInfo(WeaponId::ID(1 + i % 36),
                                                                  ArmorId::ID(1 + i % 36),
                                                                  MonsterId::ID(2 + i % 16), 2, 0));
      if (i < top) Global::Instance().GetRankingTop10SD().SetRecordData(i, r);
      else Global::Instance().GetRankingAroundSD().SetRecordData(i - top, r);
    }
    Record().mBestScore = 9999;  // every monster met
  }
};

TEST_P(RankingBoardLayout, NothingOverlapsAndEveryTextFitsItsBox) {
  const Case c = GetParam();
  const bool eng = std::string(c.lang) == "en";
  StartApp(c.lang);
  OpenMainScene();
  Fill(c.top, c.around, eng);
  Record().mBackendUuid1 = 100 + c.top;  // the player's row is the first around row
  ResultData result;
  ranking->OpenRankingBoard(result);
  app->Step(3);
  ASSERT_EQ(ranking->GetTopRowNum(), c.top);
  ASSERT_EQ(ranking->GetAroundRowNum(), c.around);

  const Node& list = *ranking->TITLE_BAR_TOP_10->Parent();
  std::vector<Box> bands;  // headings and rows, each with its own texts and figures inside
  for (Node* heading : {ranking->TITLE_BAR_TOP_10, ranking->TITLE_BAR_MY_RANK}) {
    const Box bar = RectBox(*heading, list, heading->Name());
    const UiText* label = heading->GetComponentInChildren<UiText>();
    const Box text = TextBox(*label, list, heading->Name() + " text");
    EXPECT_TRUE(text.Inside(bar, 1)) << text << " in " << bar;
    bands.push_back(bar);
  }
  for (int i = 0; i < c.top + c.around; ++i) {
    const RankingRecordPanel* p = ranking->LIST_RANKING_RECORD.at(size_t(i));
    const std::string name = "row " + std::to_string(i);
    const Box row = RectBox(*p->GetNode(), list, name);
    // Two units of frame along the top and bottom edges, one along the ends.
    const Box inner{row.x0 + 1, row.y0 + 2, row.x1 - 1, row.y1 - 2, name + " inside its frame"};
    const std::vector<Box> parts = {
        TextBox(*p->TXT_RANK, list, name + " rank"), TextBox(*p->TXT_LABEL, list, name + " label"),
        FigureBox(*p->UNIT_HERO->GetNode()->Parent(), list, name + " hero"),
        FigureBox(*p->UNIT_MONSTER->GetNode()->Parent(), list, name + " monster")};
    for (size_t a = 0; a < parts.size(); ++a) {
      if (a < 2) {
        EXPECT_TRUE(parts[a].Inside(inner)) << parts[a] << " in " << inner;
      }
      for (size_t b = a + 1; b < parts.size(); ++b)
        EXPECT_TRUE(parts[a].Apart(parts[b], 1)) << parts[a] << " and " << parts[b];
    }
    bands.push_back(row);
  }
  for (size_t a = 0; a < bands.size(); ++a)
    for (size_t b = a + 1; b < bands.size(); ++b)
      EXPECT_TRUE(bands[a].Apart(bands[b], 1)) << bands[a] << " and " << bands[b];

  // The player's highlight covers exactly the player's row.
  if (c.around > 0) {
    ASSERT_TRUE(ranking->IMG_BLINK_PANEL->GetNode()->ActiveSelf());
    const Box glow = RectBox(*ranking->IMG_BLINK_PANEL->GetNode(), list, "highlight");
    const Box mine = bands.at(2 + size_t(c.top));
    EXPECT_TRUE(glow.Inside(mine) && mine.Inside(glow)) << glow << " on " << mine;
  }

  // The lowest band, with the drop of its leaning left end, lies inside the scrolled content.
  float lowest = 0;
  for (const Box& b : bands) lowest = std::min(lowest, b.y0);
  const float drop = 88 * std::tan(8 * 3.14159265f / 180);
  EXPECT_LE(-list.LocalPosition().y - lowest + drop, ranking->CONTENT_RECT->Size().y);

  const std::string shot = std::string("board_layout_") + c.lang + "_" + std::to_string(c.top) +
                           "_" + std::to_string(c.around) + ".png";
  ASSERT_TRUE(app->SavePng(ScreenshotPath(shot)));
}

INSTANTIATE_TEST_SUITE_P(Lists, RankingBoardLayout,
                         ::testing::Values(Case{"en", 0, 0}, Case{"en", 1, 0}, Case{"en", 10, 0},
                                           Case{"en", 10, 30}, Case{"ja", 0, 0}, Case{"ja", 0, 1},
                                           Case{"ja", 10, 0}, Case{"ja", 10, 30}),
                         [](const ::testing::TestParamInfo<Case>& p) {
                           return std::string(p.param.lang) + "_" + std::to_string(p.param.top) +
                                  "_" + std::to_string(p.param.around);
                         });

// The score form with its failure line shown: every text inside its own box and the form's
// frame, and no text, field or button on another.
class RankingFormLayout : public BoardsTest {};

TEST_F(RankingFormLayout, EveryPartOfTheFormFitsAndStandsApart) {
  for (const char* lang : {"en", "ja"}) {
    StartApp(lang);
    OpenMainScene();
    Global::Instance().GetSystemSD().mSentScore = 9998;
    ResultData result;
    result.mScore = 9999;
    result.mNewRecordFlg = true;
    ranking->OpenRankingBoard(result);
    ASSERT_TRUE(ranking->IsScoreSendBoardShown()) << lang;
    ranking->TXT_SEND_ERROR->GetNode()->SetActive(true);
    app->Step(2);
    ASSERT_TRUE(app->SavePng(ScreenshotPath(std::string("board_form_error_") + lang + ".png")));

    const Node& form = *ranking->SCORE_SEND_BOARD;
    const Box frame = RectBox(form, form, "form");
    const Box inner{frame.x0 + 1, frame.y0 + 1, frame.x1 - 1, frame.y1 - 1, "inside the frame"};
    std::vector<Box> parts;
    for (auto& child : form.Children()) {
      if (!child->ActiveSelf() || child->Name() == "Back") continue;
      const Box rect = RectBox(*child, form, child->Name());
      if (const UiText* t = child->GetComponent<UiText>()) {
        const Box text = TextBox(*t, form, child->Name());
        EXPECT_TRUE(text.Inside(rect)) << lang << ": " << text << " in " << rect;
        parts.push_back(text);
      } else {
        parts.push_back(rect);
      }
      EXPECT_TRUE(parts.back().Inside(inner)) << lang << ": " << parts.back();
    }
    EXPECT_GE(parts.size(), 9u);  // title, 2 heads, 2 scores, field, failure, send, cancel
    for (size_t a = 0; a < parts.size(); ++a)
      for (size_t b = a + 1; b < parts.size(); ++b)
        EXPECT_TRUE(parts[a].Apart(parts[b], 1)) << lang << ": " << parts[a] << " and " << parts[b];
  }
}

// --- leaning text stays legible ---

class TiltedGlyphs : public BoardsTest {
 protected:
  // Glyphs of each node, drawn as the board leans it and then drawn upright.
  std::vector<std::vector<Glyph>> Read(const std::vector<Node*>& nodes, uint32_t ink,
                                       bool topLineOnly = false) {
    std::vector<std::vector<Glyph>> out;
    for (Node* n : nodes) out.push_back(GlyphsOn(*app, *n, ink, 2, topLineOnly));
    return out;
  }
  static void Upright(const std::vector<Node*>& leaning) {
    for (Node* n : leaning) n->SetLocalEuler({0, 0, 0});
  }
};

TEST_F(TiltedGlyphs, RankDigitsAndLabelsOnLeaningRowsMatchTheirUprightGlyphs) {
  for (const std::string lang : {"en", "ja"}) {
    const bool eng = lang == "en";
    StartApp(lang);
    OpenMainScene();
    for (int i = 0; i < 10; ++i) {
      RankingRecordData r;
      // "17F.9step (24G)" and no name, so the label has one line of ink
      r.InitRankingRecordData(100 + i, 1, i + 1, "", 179, 30, 24,
                              RankingRecordData::CreatePlayerInfo(WeaponId::ID(2), ArmorId::ID(2),
                                                                  MonsterId::SLIME, 0, 0));
      Global::Instance().GetRankingTop10SD().SetRecordData(i, r);
    }
    ResultData result;
    ranking->OpenRankingBoard(result);
    app->Step(2);
    ASSERT_TRUE(app->SavePng(ScreenshotPath("board_tilted_rows_" + lang + ".png")));

    // The rows fully inside the viewport: ranks 1 to 8.
    std::vector<Node*> rows, ranks, labels;
    for (int i = 0; i < 8; ++i) {
      RankingRecordPanel* p = ranking->LIST_RANKING_RECORD.at(size_t(i));
      rows.push_back(p->GetNode());
      ranks.push_back(p->TXT_RANK->GetNode());
      labels.push_back(p->TXT_LABEL->GetNode());
    }
    std::vector<Node*> headings = {ranking->TITLE_BAR_TOP_10, ranking->TITLE_BAR_MY_RANK};
    const uint32_t gold = InkOf(UiPalette::TEXT_GOLD), white = InkOf({1, 1, 1, 1}),
                   dark = InkOf(UiPalette::TITLE_BAR_TEXT);
    const auto rankTilted = Read(ranks, gold), labelTilted = Read(labels, white, true),
               headTilted = Read(headings, dark);
    Upright(rows);
    Upright(headings);
    app->Step(1);
    ASSERT_TRUE(app->SavePng(ScreenshotPath("board_upright_rows_" + lang + ".png")));
    const auto rankUpright = Read(ranks, gold), labelUpright = Read(labels, white, true),
               headUpright = Read(headings, dark);

    for (size_t i = 0; i < ranks.size(); ++i) {
      // "1" in English; "1位" in Japanese
      if (eng) {
        ASSERT_EQ(rankUpright[i].size(), 1u) << "rank " << i + 1 << " is one digit";
        // "17F.9step (24G)": 15 characters, 14 glyphs with ink
        EXPECT_EQ(labelUpright[i].size(), 14u) << "label of row " << i + 1;
      }
      ASSERT_GE(rankUpright[i].size(), 1u) << lang << " rank " << i + 1;
      EXPECT_EQ(rankTilted[i], rankUpright[i]) << lang << " rank " << i + 1;
      EXPECT_EQ(labelTilted[i], labelUpright[i]) << lang << " label of row " << i + 1;
    }
    if (eng) {
      ASSERT_EQ(headUpright[0].size(), 5u);  // T O P 1 0
    }
    EXPECT_EQ(headTilted, headUpright) << lang;
  }
}

TEST_F(TiltedGlyphs, OptionSectionTitlesMatchTheirUprightGlyphs) {
  for (const char* lang : {"en", "ja"}) {
    StartApp(lang);
    OpenMainScene();
    option->OpenOptionBoard();
    app->Step(2);
    ASSERT_TRUE(app->SavePng(ScreenshotPath(std::string("board_tilted_option_") + lang + ".png")));
    OptionTitleBar* bar = option->LIST_TITLE_BAR.at(0);  // "INPUT LAYOUT"
    ASSERT_TRUE(bar->GetNode()->GetComponent<UiRect>()->PixelTilt());
    std::vector<Node*> text = {bar->TXT_LABEL->GetNode()};
    const uint32_t ink = InkOf(bar->TXT_LABEL->GetColor());
    const auto tilted = Read(text, ink);
    Upright({bar->GetNode()});
    app->Step(1);
    const auto upright = Read(text, ink);
    ASSERT_GE(upright[0].size(), 5u) << lang;
    EXPECT_EQ(tilted[0], upright[0]) << lang;
  }
}

}  // namespace
}  // namespace qf::test

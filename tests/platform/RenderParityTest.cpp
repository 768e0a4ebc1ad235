// The game's renderer against the plain one on pictures placed every odd way the scenes do
// not: fractional places, every scale and mirror, turns, tints and fades, fills, leaning rows,
// pictures half off the surface or far beyond it, clear, solid and half-clear pixels. Both must
// give the same bytes; and mixing one colour, or a row of tinted picture pixels, over a row gives
// the same bytes every way.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/render/Camera.h"
#include "platform/render/PixelBlend.h"
#include "platform/render/Renderer.h"
#include "platform/render/Resources.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiText.h"
#include "support/RendererParity.h"

namespace qf {
namespace {

// A sheet of two 9 x 7 cells: a border of clear pixels, solid and half-clear stripes, and one
// pixel of every kind next to each other, so runs start and end everywhere.
std::vector<const Sprite*> Cells() {
  if (!Resources::IsLoaded("Test/parity")) {
    Image img;
    img.width = 18;
    img.height = 7;
    img.pixels.resize(18 * 7);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 18; ++x) {
        const uint32_t rgb =
            uint32_t(x * 13 + 20) | uint32_t(y * 31 + 9) << 8 | uint32_t(200 - x * 7) << 16;
        const int kind = (x * 7 + y * 3) % 5;
        const uint32_t alpha = x % 9 == 0 || y == 0 ? 0
                               : kind == 0          ? 0
                               : kind < 3           ? 255
                               : kind == 3          ? 128
                                                    : 7;
        img.pixels[size_t(y * 18 + x)] = alpha << 24 | rgb;
      }
    Resources::AddSheet("Test/parity", std::move(img), 9, 7, 2, 2, {0.3f, 0.6f});
  }
  return Resources::LoadAllSprites("Test/parity");
}

using test::FastDrawsAsPlain;

TEST(RenderParity, PicturesPlacedEveryWayDrawTheSameBytes) {
  AppOptions o;
  o.logicalWidth = 48;
  o.logicalHeight = 36;
  HeadlessApp app(o);
  Node* cam = Node::Create("cam");
  auto* camera = cam->AddComponent<Camera>();
  camera->SetBackgroundColor({0.2f, 0.3f, 0.4f, 1});
  Node* canvas = Node::Create("canvas");
  canvas->AddComponent<Canvas>();
  const std::vector<const Sprite*> cells = Cells();
  ASSERT_EQ(cells.size(), 2u);

  std::mt19937 rng(20270102);
  auto pick = [&](auto const& list) { return list[rng() % std::size(list)]; };
  auto real = [&](float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(rng);
  };
  const float scales[] = {1, 1, 1, -1, 2, -2, 0.5f, 1.5f, 3, 0.999f, 1.001f, 10.083334f, 0.0f};
  const float turns[] = {0, 0, 0, 0, 90, 180, -90, 7, 45, 200};
  const float halfHeights[] = {18, 18, 9, 18.5f};
  const Color tints[] = {{1, 1, 1, 1},    {1, 1, 1, 1},           {1, 0.5f, 0.25f, 1},
                         {1, 1, 1, 0.5f}, {0.3f, 0.9f, 1, 0.04f}, {1, 1, 1, 0.001f},
                         {2, -1, 1, 1}};
  const FillMethod fills[] = {FillMethod::None, FillMethod::None, FillMethod::Horizontal,
                              FillMethod::Vertical, FillMethod::Radial360};
  const FillOrigin origins[] = {FillOrigin::Left, FillOrigin::Right, FillOrigin::Top,
                                FillOrigin::Bottom};
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE(round);
    camera->SetOrthographicHalfHeight(pick(halfHeights));
    cam->SetLocalPosition({real(-2, 2), real(-2, 2), -10});
    std::vector<Node*> made;
    for (int i = 0; i < 12; ++i) {
      Node* n = Node::Create("sprite");
      made.push_back(n);
      // now and then far beyond the surface, or across its edge
      const float reach = i % 5 == 0 ? 400.0f : 30.0f;
      n->SetLocalPosition({real(-reach, reach), real(-reach, reach), 0});
      n->SetLocalScale({pick(scales), pick(scales), 1});
      n->SetLocalEuler({0, 0, pick(turns)});
      auto* sr = n->AddComponent<SpriteRenderer>();
      sr->SetSprite(pick(cells));
      sr->SetColor(pick(tints));
      sr->SetFlipX(rng() % 3 == 0);
      sr->SetSortOrder(int(rng() % 3));
    }
    for (int i = 0; i < 8; ++i) {
      Node* n = canvas->CreateChild("image");
      made.push_back(n);
      n->AddComponent<UiRect>(Vec2{real(0, 40), real(0, 30)}, Vec2{real(0, 1), real(0, 1)},
                              Vec2{real(0, 1), real(0, 1)});
      n->SetLocalPosition({real(-10, 10), real(-10, 10), 0});
      n->SetLocalScale({pick(scales), pick(scales), 1});
      n->SetLocalEuler({0, 0, i % 4 == 0 ? pick(turns) : 0.0f});
      auto* img = n->AddComponent<UiImage>();
      if (rng() % 3 != 0) img->SetSprite(pick(cells));  // else a plain rectangle
      img->SetColor(pick(tints));
      img->SetFillMethod(pick(fills));
      img->SetFillOrigin(pick(origins));
      img->SetFillAmount(real(-0.1f, 1.1f));
    }
    {  // a leaning row with a picture and a text on it
      Node* row = canvas->CreateChild("row");
      made.push_back(row);
      row->AddComponent<UiRect>(Vec2{40, 9})->SetPixelTilt(true);
      row->AddComponent<UiImage>()->SetSprite(pick(cells));
      row->SetLocalPosition({real(-5, 5), real(-5, 5), 0});
      row->SetLocalEuler({0, 0, 8});
      Node* label = row->CreateChild("label");
      label->AddComponent<UiRect>(Vec2{36, 9});
      label->AddComponent<UiText>()->SetText(rng() % 2 ? "Row 12F" : "ランク 3");
      Node* icon = row->CreateChild("icon");
      icon->AddComponent<UiRect>(Vec2{9, 7});
      icon->AddComponent<UiImage>()->SetSprite(pick(cells));
    }
    {  // a text, now and then scaled or turned
      Node* n = canvas->CreateChild("text");
      made.push_back(n);
      n->AddComponent<UiRect>(Vec2{44, 20});
      n->SetLocalPosition({real(-4, 4), real(-4, 4), 0});
      n->SetLocalScale({pick(scales), pick(scales), 1});
      n->SetLocalEuler({0, 0, round % 6 == 0 ? pick(turns) : 0.0f});
      auto* t = n->AddComponent<UiText>();
      t->SetText(round % 2 ? "Floor 12 - step 3" : "取得コイン 7G");
      t->SetFontSize(round % 3 == 0 ? 16 : 8);
      t->SetColor(pick(tints));
    }
    app.Step(1);
    ASSERT_TRUE(FastDrawsAsPlain());
    for (Node* n : made) n->Destroy();
  }
}

// The game's renderer keeps its last frame and draws again only the tiles whose pictures
// changed. Pictures scaled, turned, filled, leaning or stretched over the whole surface stay
// while small ones move among them (one comes, one goes, one is drawn first from some frame on),
// so that each kept picture is drawn again only in part. Every frame, drawn into the window that
// holds the last one, must still give the plain renderer's bytes (drawn into junk each time).
TEST(RenderParity, FramesDrawnInPartGiveTheSameBytesAsWholeOnes) {
  AppOptions o;
  o.logicalWidth = 61;
  o.logicalHeight = 45;
  HeadlessApp app(o);
  Node* cam = Node::Create("cam");
  auto* camera = cam->AddComponent<Camera>();
  camera->SetBackgroundColor({0.2f, 0.3f, 0.4f, 1});
  camera->SetOrthographicHalfHeight(22.5f);
  Node* canvas = Node::Create("canvas");
  canvas->AddComponent<Canvas>();
  const std::vector<const Sprite*> cells = Cells();
  ASSERT_EQ(cells.size(), 2u);
  auto sprite = [&](Vec3 at, Vec3 scale, float turn, Color tint, bool flip) {
    Node* n = Node::Create("sprite");
    n->SetLocalPosition(at);
    n->SetLocalScale(scale);
    n->SetLocalEuler({0, 0, turn});
    auto* sr = n->AddComponent<SpriteRenderer>();
    sr->SetSprite(cells[0]);
    sr->SetColor(tint);
    sr->SetFlipX(flip);
    return n;
  };
  // what stays: pictures across many tiles, each drawn with sums that start at the clip's edge
  sprite({0.3f, 0.1f, 0}, {10.083334f, 7.3f, 1}, 0, {1, 1, 1, 1}, false);
  sprite({-7.6f, 4.2f, 0}, {3, -2, 1}, 0, {1, 0.5f, 0.25f, 0.6f}, true);
  sprite({5.2f, -3.1f, 0}, {2.5f, 2.5f, 1}, 7, {1, 1, 1, 1}, false);
  sprite({-9.4f, -8.8f, 0}, {1.5f, 1.5f, 1}, 200, {0.3f, 0.9f, 1, 0.5f}, false);
  Node* veil = canvas->CreateChild("veil");
  veil->AddComponent<UiRect>()->SetStretch(true);
  veil->AddComponent<UiImage>()->SetColor({1, 1, 1, 0.04f});
  Node* ring = canvas->CreateChild("ring");
  ring->AddComponent<UiRect>(Vec2{27, 21});
  ring->SetLocalPosition({4.3f, 2.2f, 0});
  auto* ringImg = ring->AddComponent<UiImage>();
  ringImg->SetSprite(cells[1]);
  ringImg->SetFillMethod(FillMethod::Radial360);
  ringImg->SetFillAmount(0.7f);
  // a leaning row half out of the scroll view that clips it
  Node* list = canvas->CreateChild("list");
  list->AddComponent<UiRect>(Vec2{36, 14});
  list->AddComponent<UiScrollView>();
  list->SetLocalPosition({-6, -12, 0});
  Node* row = list->CreateChild("row");
  row->AddComponent<UiRect>(Vec2{50, 9})->SetPixelTilt(true);
  row->AddComponent<UiImage>()->SetSprite(cells[1]);
  row->SetLocalPosition({4.5f, -2, 0});
  row->SetLocalEuler({0, 0, 8});
  Node* label = row->CreateChild("label");
  label->AddComponent<UiRect>(Vec2{46, 9});
  auto* text = label->AddComponent<UiText>();
  text->SetText("Row 12F");
  // what moves: two small pictures, a little each frame, by fractions of a pixel
  Node* a = sprite({-30, 10, 0}, {1, 1, 1}, 0, {1, 1, 1, 1}, false);
  Node* b = sprite({25, -15, 0}, {1, 1, 1}, 90, {1, 1, 1, 0.7f}, true);
  app.Step(1);
  ASSERT_TRUE(FastDrawsAsPlain(true));
  for (int frame = 1; frame <= 40; ++frame) {
    SCOPED_TRACE(frame);
    a->SetLocalPosition({-30 + float(frame) * 1.37f, 10 - float(frame) * 0.61f, 0});
    b->SetLocalPosition({25 - float(frame) * 1.13f, -15 + float(frame) * 0.77f, 0});
    if (frame == 12) ringImg->SetFillAmount(0.35f);
    if (frame == 20) text->SetText("Row 3F");
    if (frame == 15) sprite({-3, -6, 0}, {2, 1, 1}, 0, {1, 1, 1, 0.8f}, false);  // one more
    if (frame == 25) camera->SetBackgroundColor({0.5f, 0.1f, 0.1f, 1});
    if (frame == 30) b->SetActive(false);
    if (frame == 35) a->GetComponent<SpriteRenderer>()->SetSortOrder(-1);  // drawn first now
    ASSERT_TRUE(FastDrawsAsPlain());
  }
}

TEST(RenderParity, MixingOneColourGivesThePlainBytes) {
  std::mt19937 rng(7);
  std::vector<uint32_t> row(37);
  for (uint32_t alpha = 1; alpha <= 254; ++alpha) {
    const uint32_t ia = 255 - alpha;
    for (uint32_t c : {0u, 1u, 127u, 128u, 254u, 255u, uint32_t(rng() % 256)}) {
      for (uint32_t& p : row) p = uint32_t(rng());
      row[0] = 0xffffffffu;
      row[1] = 0x00000000u;
      row[2] = 0xff00ff00u;
      std::vector<uint32_t> plain = row, fast = row;
      BlendSpanPlain(plain.data(), int(plain.size()), c * alpha, (255 - c) * alpha, c / 2 * alpha,
                     ia);
      BlendSpan(fast.data(), int(fast.size()), c * alpha, (255 - c) * alpha, c / 2 * alpha, ia);
      ASSERT_EQ(plain, fast) << "alpha " << alpha << " colour " << c;
      for (size_t i = 0; i < row.size(); ++i) {  // and both are the exact mix
        const uint32_t o = row[i], p = plain[i];
        const uint32_t want = 0xff000000u |
                              ((c / 2 * alpha + ((o >> 16) & 0xff) * ia) / 255) << 16 |
                              (((255 - c) * alpha + ((o >> 8) & 0xff) * ia) / 255) << 8 |
                              (c * alpha + (o & 0xff) * ia) / 255;
        ASSERT_EQ(p, want) << "alpha " << alpha << " colour " << c << " pixel " << i;
      }
    }
  }
}

// A row of picture pixels, tinted, put over a row of the surface: the vector way, the plain way
// and the plain renderer's own sums (with a true division) agree on every byte, forwards and
// mirrored, at every length and for every kind of pixel and tint.
TEST(RenderParity, PuttingTintedPicturePixelsGivesThePlainBytes) {
  std::mt19937 rng(11);
  const uint32_t alphas[] = {0, 1, 2, 7, 127, 128, 254, 255};
  const uint32_t factors[] = {256, 255, 230, 128, 10, 5, 1, 0};
  std::vector<uint32_t> picture(41), under(41);
  for (int round = 0; round < 400; ++round) {
    const PixelTint t{factors[rng() % 8], factors[rng() % 8], factors[rng() % 8],
                      round % 3 ? factors[rng() % 8] : 256};
    for (uint32_t& p : picture) p = alphas[rng() % 8] << 24 | (uint32_t(rng()) & 0xffffff);
    for (uint32_t& p : under) p = uint32_t(rng());  // any alpha byte: a clear pixel keeps it
    for (int step : {1, -1}) {
      const int n = int(rng() % 38);
      const uint32_t* s = step > 0 ? picture.data() + rng() % 3 : picture.data() + 40 - rng() % 3;
      std::vector<uint32_t> plain = under, fast = under;
      PutPixelsPlain(plain.data() + 1, s, n, step, t);
      PutPixels(fast.data() + 1, s, n, step, t);
      ASSERT_EQ(plain, fast) << "round " << round << " step " << step << " n " << n;
      for (int i = 0; i < n; ++i) {
        const uint32_t p = s[i * step], o = under[size_t(i) + 1];
        const int a = int(p >> 24) * int(t.a) >> 8;
        const int r = int(p & 0xff) * int(t.r) >> 8, g = int((p >> 8) & 0xff) * int(t.g) >> 8,
                  b = int((p >> 16) & 0xff) * int(t.b) >> 8;
        const int ia = 255 - a;
        const uint32_t want =
            a <= 0 ? o
                   : 0xff000000u | uint32_t((b * a + int((o >> 16) & 0xff) * ia) / 255) << 16 |
                         uint32_t((g * a + int((o >> 8) & 0xff) * ia) / 255) << 8 |
                         uint32_t((r * a + int(o & 0xff) * ia) / 255);
        ASSERT_EQ(plain[size_t(i) + 1], want) << "round " << round << " pixel " << i;
      }
      EXPECT_EQ(plain.front(), under.front());
      EXPECT_TRUE(std::equal(plain.begin() + 1 + n, plain.end(), under.begin() + 1 + n));
    }
  }
}

}  // namespace
}  // namespace qf

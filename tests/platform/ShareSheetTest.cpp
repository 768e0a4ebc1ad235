// The share sheet: every call is recorded; the desktop overlay shows the picture and the text,
// copies text and link, and opens the picture's folder (in a browser: saves the picture).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/App.h"
#include "platform/core/Node.h"
#include "platform/core/Scenes.h"
#include "platform/core/Sprite.h"
#include "platform/core/System.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/render/TextLayout.h"
#include "platform/services/ShareSheet.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"

namespace qf {
namespace {

namespace fs = std::filesystem;

// The process id in the path keeps test runs at the same time out of each other's folders. An
// existing folder is no error and keeps its contents.
fs::path TempDir(const char* name) {
  fs::path dir = fs::temp_directory_path() / ("qf_share_" + std::to_string(::getpid())) / name;
  fs::create_directories(dir);
  return dir;
}

TEST(ShareSheet, RecordsEveryCallAndTellsTheListener) {
  HeadlessApp app;
  // The recorded calls are static and outlast a single app, so the count of one below needs an
  // empty list.
  ShareSheet::ClearCalls();
  ShareSheet::SetOverlayEnabled(false);
  int heard = 0;
  // The listener captures a local by reference, so it is removed straight after the call it is
  // meant to hear.
  ShareSheet::SetListener([&](const ShareRequest& r) {
    ++heard;
    EXPECT_EQ(r.url, "https://example.org/dl");
  });
  std::string error;
  EXPECT_TRUE(ShareSheet::Share("#QuilbyFardon\r\n\r\n[DL]", "https://example.org/dl",
                                "/nowhere/quilbyfardon_ss.png", &error));
  ShareSheet::SetListener(nullptr);
  ASSERT_EQ(ShareSheet::Calls().size(), 1u);
  const ShareRequest& r = ShareSheet::Calls()[0];
  EXPECT_EQ(r.text, "#QuilbyFardon\r\n\r\n[DL]");
  EXPECT_EQ(r.imagePath, "/nowhere/quilbyfardon_ss.png");
  EXPECT_FALSE(r.imageFound);  // a missing picture still shares the text
  EXPECT_EQ(heard, 1);
  EXPECT_FALSE(ShareSheet::IsOverlayOpen());
  // Text and link are joined by one CRLF; the picture's path is not part of the clipboard text.
  EXPECT_EQ(ShareSheet::ClipboardText(r), "#QuilbyFardon\r\n\r\n[DL]\r\nhttps://example.org/dl");
}

TEST(ShareSheet, OverlayShowsPictureAndTextAndOpensTheFolder) {
  HeadlessApp app;
  ShareSheet::ClearCalls();
  ShareSheet::SetOverlayEnabled(true);

  // A folder name that needs escaping in a file:// address.
  const fs::path dir = TempDir("shots and #tags");
  Image shot;
  shot.width = 20;
  shot.height = 36;
  shot.pixels.assign(20 * 36, 0xff3080f0u);
  const std::string path = (dir / "quilbyfardon_ss.png").string();
  ASSERT_TRUE(SavePng(shot, path));

  ASSERT_TRUE(ShareSheet::Share("hello", "https://example.org/dl", path));
  EXPECT_TRUE(ShareSheet::Calls().back().imageFound);
  EXPECT_TRUE(ShareSheet::IsOverlayOpen());
  app.Step();

  // The overlay hangs under the persistent root, not in the current scene, so a scene load does
  // not take it away.
  Node* overlay = Scenes::PersistentRoot().Find("ShareSheetOverlay");
  ASSERT_NE(overlay, nullptr);
  auto* pic = overlay->Find("Panel/Picture")->GetComponent<UiImage>();
  ASSERT_NE(pic->GetSprite(), nullptr);
  EXPECT_EQ(pic->GetSprite()->Width(), 20);
  EXPECT_EQ(overlay->Find("Panel/Text")->GetComponent<UiText>()->Text(), "hello");
  EXPECT_EQ(overlay->Find("Panel/Link")->GetComponent<UiText>()->Text(), "https://example.org/dl");

  // No window, so no clipboard: refused, not pretended.
  EXPECT_FALSE(ShareSheet::CopyToClipboard());
  EXPECT_TRUE(ShareSheet::OpenImageFolder());
  ASSERT_FALSE(System::OpenedUrls().empty());
  const std::string url = System::OpenedUrls().back();
  EXPECT_EQ(url.rfind("file://", 0), 0u) << url;
  // The space becomes %20 and the # becomes %23. A bare # would begin the fragment of the address
  // and cut the folder's name short.
  EXPECT_NE(url.find("shots%20and%20%23tags"), std::string::npos) << url;
  EXPECT_EQ(url.find(' '), std::string::npos) << url;

  ShareSheet::CloseOverlay();
  // CloseOverlay needs this frame before the checks, because a destroyed node leaves the tree at
  // the end of a frame.
  app.Step();
  EXPECT_FALSE(ShareSheet::IsOverlayOpen());
  EXPECT_EQ(Scenes::PersistentRoot().Find("ShareSheetOverlay"), nullptr);
  ShareSheet::SetOverlayEnabled(false);
  // The parent is the folder named after the process id, so nothing of this run stays behind.
  fs::remove_all(dir.parent_path());
}

// A browser has no folder to open: with a saver, the overlay's second button saves the picture.
TEST(ShareSheet, WhereNoFolderOpensTheOverlaySavesThePicture) {
  HeadlessApp app;
  ShareSheet::SetOverlayEnabled(true);
  std::vector<std::string> saved;
  bool answer = true;
  ShareSheet::SetPictureSaver([&](const std::string& path) {
    saved.push_back(path);
    return answer;
  });
  ASSERT_TRUE(ShareSheet::Share("hello", "https://example.org/dl", "/data/quilbyfardon_ss.png"));
  app.Step();
  Node* overlay = Scenes::PersistentRoot().Find("ShareSheetOverlay");
  ASSERT_NE(overlay, nullptr);
  EXPECT_NE(overlay->Find("Panel/BtnSave"), nullptr);
  EXPECT_EQ(overlay->Find("Panel/BtnFolder"), nullptr);
  EXPECT_TRUE(ShareSheet::SavePicture());
  answer = false;  // the page could not download
  EXPECT_FALSE(ShareSheet::SavePicture());
  EXPECT_EQ(saved,
            (std::vector<std::string>{"/data/quilbyfardon_ss.png", "/data/quilbyfardon_ss.png"}));
  ShareSheet::CloseOverlay();
  app.Step();

  ASSERT_TRUE(ShareSheet::Share("hello", "https://example.org/dl", ""));  // no picture
  EXPECT_FALSE(ShareSheet::SavePicture());
  EXPECT_EQ(saved.size(), 2u);
  ShareSheet::CloseOverlay();
  ShareSheet::SetPictureSaver(nullptr);
  ASSERT_TRUE(ShareSheet::Share("hello", "https://example.org/dl", "/data/quilbyfardon_ss.png"));
  app.Step();
  overlay = Scenes::PersistentRoot().Find("ShareSheetOverlay");
  ASSERT_NE(overlay, nullptr);
  EXPECT_NE(overlay->Find("Panel/BtnFolder"), nullptr);  // the desktop's button again
  ShareSheet::CloseOverlay();
  app.Step();
  ShareSheet::SetOverlayEnabled(false);
}

}  // namespace
}  // namespace qf

namespace qf {
namespace {

// The game's link fits its box on the sheet, broken only after a slash.
TEST(ShareSheet, TheLinkFitsItsBox) {
  HeadlessApp app;
  ShareSheet::SetOverlayEnabled(true);
  ASSERT_TRUE(
      ShareSheet::Share("#QuilbyFardon\r\n\r\n[DL]", "https://quilbyfardon.example/dl", ""));
  app.Step();
  Node* link = Scenes::PersistentRoot().Find("ShareSheetOverlay/Panel/Link");
  ASSERT_NE(link, nullptr);
  const Vec2 box = link->GetComponent<UiRect>()->Size();
  // Laid out in the box's width, as the renderer draws it.
  const TextCache& laid = TextLayout(*link->GetComponent<UiText>(), 1, static_cast<int>(box.x));
  EXPECT_LE(laid.fontPxW, box.x);
  EXPECT_LE(laid.fontPxH, box.y);
  EXPECT_EQ(laid.fontPxH, 16) << "two lines: https:// and the rest";
  ShareSheet::CloseOverlay();
  app.Step();
  ShareSheet::SetOverlayEnabled(false);
}

// Closes the sheet by a real tap instead of CloseOverlay, so the button's place and its wiring are
// both tested.
TEST(ShareSheet, TheCloseButtonTakesTheSheetAway) {
  HeadlessApp app;
  ShareSheet::SetOverlayEnabled(true);
  ASSERT_TRUE(ShareSheet::Share("hello", "https://example.org/dl", ""));
  app.Step();
  ASSERT_TRUE(ShareSheet::IsOverlayOpen());
  // The panel is centred; its close button sits at the bottom, 6 units up, 16 high.
  const float h = static_cast<float>(app.SurfaceHeight());
  // With y counted upwards, h / 2 - 118 is the panel's lower edge, 6 the gap and 8 half the
  // button's height, so the tap hits its middle. For h = 320 that is 160 - 118 + 14 = 56. A change
  // to the panel's layout must be followed here.
  app.Tap({100, h / 2 - 118 + 6 + 8});
  app.Step();
  EXPECT_FALSE(ShareSheet::IsOverlayOpen());
  ShareSheet::SetOverlayEnabled(false);
}

// A system share sheet (a phone browser's) gets the request first; the overlay opens only when
// it refuses, or later when it fails.
TEST(ShareSheet, TheSystemSheetTakesTheRequestOrLeavesItToTheOverlay) {
  HeadlessApp app;
  ShareSheet::ClearCalls();
  ShareSheet::SetOverlayEnabled(true);
  std::vector<ShareRequest> given;
  bool takes = true;
  ShareSheet::SetSystemSheet([&](const ShareRequest& r) {
    given.push_back(r);
    return takes;
  });

  ASSERT_TRUE(ShareSheet::Share("#QuilbyFardon\r\n\r\n[DL]", "https://example.org/dl", ""));
  app.Step();
  ASSERT_EQ(given.size(), 1u);
  EXPECT_EQ(given[0].text, "#QuilbyFardon\r\n\r\n[DL]");
  EXPECT_EQ(given[0].url, "https://example.org/dl");
  EXPECT_FALSE(ShareSheet::IsOverlayOpen());
  // it failed later: the overlay shows the same request
  ShareSheet::ShowOverlay();
  app.Step();
  ASSERT_TRUE(ShareSheet::IsOverlayOpen());
  Node* overlay = Scenes::PersistentRoot().Find("ShareSheetOverlay");
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->Find("Panel/Text")->GetComponent<UiText>()->Text(),
            "#QuilbyFardon\r\n\r\n[DL]");
  // a copy that failed after the writer took it is told on the overlay
  ShareSheet::NoteCopyFailed("the browser refused the clipboard");
  EXPECT_EQ(overlay->Find("Panel/Status")->GetComponent<UiText>()->Text(), "No clipboard here.");
  ShareSheet::CloseOverlay();
  app.Step();

  takes = false;  // no system sheet for this one (no file sharing, say): the overlay opens
  ASSERT_TRUE(ShareSheet::Share("again", "https://example.org/dl", ""));
  app.Step();
  EXPECT_EQ(given.size(), 2u);
  EXPECT_TRUE(ShareSheet::IsOverlayOpen());
  ShareSheet::CloseOverlay();
  ShareSheet::SetSystemSheet(nullptr);
  ShareSheet::SetOverlayEnabled(false);
}

}  // namespace
}  // namespace qf

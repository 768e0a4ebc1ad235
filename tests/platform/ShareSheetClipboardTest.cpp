// The share sheet's copy button with the SDL backend's clipboard (the one part of the share
// sheet that needs SDL; this binary links the SDL backend, the other flow-ui tests do not).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "platform/headless/HeadlessApp.h"
#include "platform/sdl/SdlClipboard.h"
#include "platform/services/ShareSheet.h"

namespace qf {
namespace {

// With a display (make test runs under Xvfb) the copy button fills the system clipboard.
TEST(ShareSheet, CopiesTextAndLinkToTheClipboard) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  HeadlessApp app;
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  ShareSheet::SetClipboardWriter(WriteSdlClipboard);  // as the SDL backend does for its window
  ShareSheet::SetOverlayEnabled(false);
  ASSERT_TRUE(ShareSheet::Share("#QuilbyFardon\r\n\r\n[DL]", "https://example.org/dl", ""));
  EXPECT_TRUE(ShareSheet::CopyToClipboard());
  char* text = SDL_GetClipboardText();
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "#QuilbyFardon\r\n\r\n[DL]\r\nhttps://example.org/dl");
  SDL_free(text);
  ShareSheet::SetClipboardWriter(nullptr);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace qf

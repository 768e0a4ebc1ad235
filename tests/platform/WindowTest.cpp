// The real SDL window (under Xvfb when there is no display): the demo scene is shown scaled up,
// and the window's own pixels have the colours the scene draws.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/wait.h>

#include "app/SceneList.h"
#include "debug/DemoScene.h"
#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scenes.h"
#include "platform/core/Screen.h"
#include "platform/core/System.h"
#include "platform/core/Time.h"
#include "platform/render/Resources.h"
#include "platform/services/Files.h"
#include "platform/ui/UiText.h"

namespace qf {
namespace {

uint32_t At(const Image& img, int x, int y) {
  return img.pixels[size_t(y) * size_t(img.width) + size_t(x)];
}

TEST(Window, ShowsTheDemoSceneScaledUpWithKnownPixels) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    GTEST_SKIP() << "no display (make test runs this under xvfb-run)";
  RegisterDemoScene();
  auto dir = std::filesystem::temp_directory_path() / "qf_window_test";
  std::filesystem::remove_all(dir);
  std::string dirArg = dir.string();
  Image window;
  int surfaceX = -1, surfaceY = -1, surfaceW = 0, surfaceH = 0, screenW = 0;
  bool checked = false;
  std::string pressLabel;
  App::AddFrameHook([&](float) {
    uint64_t f = Time::FrameCount();
    // a real mouse click on the demo's button, in window pixels through the letterbox
    if (f == 2 || f == 3) {
      int sx, sy, sw, sh;
      Engine::Get().backend->SurfaceRect(sx, sy, sw, sh);
      float k = float(sw) / 200.0f;
      SDL_Event ev{};
      ev.type = f == 2 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      ev.button.button = SDL_BUTTON_LEFT;
      ev.button.x = sx + int(DemoLayout::kButton.x * k);
      ev.button.y = sy + int((356 - DemoLayout::kButton.y) * k);
      SDL_PushEvent(&ev);
    }
    if (f == 6) {
      if (Node* n = Scenes::Root().Find("Canvas/PressCount"))
        pressLabel = n->GetComponent<UiText>()->Text();
    }
    if (f == 5) {
      System::CaptureScreenshot("shot.png");
      Engine::Get().backend->ReadWindowPixels(window);
    }
    if (f == 7) {
      Engine::Get().backend->SurfaceRect(surfaceX, surfaceY, surfaceW, surfaceH);
      screenW = Screen::Width();
      checked = true;
      App::Quit(0);
    }
  });
  // closing the window pauses the app once before it ends
  struct PauseProbe : Component {
    int* pauses;
    explicit PauseProbe(int* p) : pauses(p) {}
    void OnPause(bool paused) override { *pauses += paused ? 1 : 0; }
  };
  int pauses = 0;
  App::AddFrameHook([&](float) {
    if (Time::FrameCount() == 1) Node::Create("probe")->AddComponent<PauseProbe>(&pauses);
  });
  const char* argv[] = {"quilbyfardon", "--scene", "DemoScene", "--data-dir", dirArg.c_str()};
  ASSERT_EQ(App::Main(5, const_cast<char**>(argv)), 0);
  ASSERT_TRUE(checked);
  EXPECT_EQ(pauses, 1);
  EXPECT_EQ(pressLabel, "Presses: 1");
  // portrait, at a whole scale of 2 or 3
  int scale = surfaceW / 200;
  EXPECT_TRUE(scale == 2 || scale == 3) << surfaceW;
  EXPECT_EQ(surfaceW, 200 * scale);
  EXPECT_EQ(surfaceH, 356 * scale);
  EXPECT_EQ(screenW, window.width);
  ASSERT_GT(window.width, 0);
  // red marker at the bottom-left, green at the bottom-right, each 8 x 8 logical pixels
  int bottom = surfaceY + surfaceH - 1;
  for (int d : {0, 8 * scale - 1}) {
    EXPECT_EQ(At(window, surfaceX + d, bottom - d), 0xff0000ffu) << d;
    EXPECT_EQ(At(window, surfaceX + surfaceW - 1 - d, bottom - d), 0xff00ff00u) << d;
  }
  // just beside the marker: the scene's background
  uint32_t bg = At(window, surfaceX + 8 * scale, bottom);
  EXPECT_EQ(bg & 0xff, uint32_t(DemoLayout::kBackground.r * 255 + 0.5f));
  // the screenshot is the logical surface
  ASSERT_TRUE(Files::Exists(dirArg + "/shot.png"));
  std::filesystem::remove_all(dir);
}

// Runs the game with arguments; its exit status and everything it wrote.
int RunGame(const std::string& envAndArgs, std::string* out) {
  const char* bin = std::getenv("QF_BINARY_DIR");
  if (!bin) return -1;
  std::string cmd = std::string("env ") + envAndArgs.substr(0, envAndArgs.find('|')) + " " + bin +
                    "/quilbyfardon " + envAndArgs.substr(envAndArgs.find('|') + 1) + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[256];
  while (fgets(buf, sizeof buf, p)) *out += buf;
  int rc = pclose(p);
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(Window, HeadlessRunsEndAndBadArgumentsAreClearErrors) {
  std::string out;
  EXPECT_EQ(RunGame("|--headless --scene DemoScene --max-seconds 0.5 --data-dir /tmp/qf_cli", &out),
            0)
      << out;
  out.clear();
  EXPECT_EQ(RunGame("|--headless --scene NoSuchScene --data-dir /tmp/qf_cli", &out), 2);
  EXPECT_NE(out.find("no scene named \"NoSuchScene\""), std::string::npos) << out;
  out.clear();
  EXPECT_EQ(RunGame("|--headless --dt fast", &out), 2);
  EXPECT_NE(out.find("--dt"), std::string::npos) << out;
  // Values that would never end a headless run are refused before it starts.
  for (const char* args : {"--dt nan", "--dt nan --max-seconds 1", "--dt 1e-30 --max-seconds 1",
                           "--max-seconds nan"}) {
    out.clear();
    EXPECT_EQ(RunGame(std::string("|--headless --scene DemoScene --data-dir /tmp/qf_cli ") + args,
                      &out),
              2)
        << args << ": " << out;
  }
}

TEST(Window, WithoutADisplayTheGameSaysSoAndNamesHeadless) {
  std::string out;
  int rc = RunGame("-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER|--data-dir /tmp/qf_nodisplay",
                   &out);
  EXPECT_NE(rc, 0);
  EXPECT_NE(out.find("--headless"), std::string::npos) << out;
  EXPECT_NE(out.find("display"), std::string::npos) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
}

}  // namespace
}  // namespace qf

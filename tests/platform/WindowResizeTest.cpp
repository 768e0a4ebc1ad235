// The real SDL window (under Xvfb in `make test`) with the game's main scene: dragged to a new
// size and sent to full screen with F11 and back, the game refits at once, in the same run.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/SceneList.h"
#include "flow/WorldManager.h"
#include "persistence/Global.h"
#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scenes.h"
#include "platform/core/Screen.h"
#include "platform/core/System.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "services/AudioManager.h"
#include "support/Picture.h"
#include "support/Screens.h"
#include "support/Screenshots.h"
#include "support/TempDir.h"

namespace qf::test {
namespace {

TEST(WindowShapeSdlTest, ResizingTheWindowAndF11RefitTheGameInTheSameRun) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    GTEST_SKIP() << "no display (make test runs this under xvfb-run)";
  Log::SetQuiet(true);
  // SDL's own drawing into the X server's own window pictures, with no GL driver anywhere: the
  // leak check at the end stops every thread of the process, and the GL driver's thirty-odd
  // workers, made anew with every framebuffer a resize makes, can bring it down (SDL's software
  // renderer still draws the window through GL unless framebuffer acceleration is off).
  setenv("SDL_RENDER_DRIVER", "software", 1);
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
  Scenes::ClearRegistry();
  RegisterGameScenes();
  Global::ResetInstance();
  AudioManager::ResetInstance();
  const std::string dir = FreshDataDir("view-window-shape");
  struct Seen {
    int pictureH = 0;
    float halfHeight = 0;
    bool fullScreen = false;
    const void* world = nullptr;
    int windowW = 0, windowH = 0;
  };
  std::vector<Seen> seen;
  auto look = [&] {
    seen.push_back({qf::Screen::LogicalHeight(), Camera::Main()->OrthographicHalfHeight(),
                    qf::Screen::FullScreen(),
                    Scenes::Root().GetComponentInChildren<WorldManager>(true), qf::Screen::Width(),
                    qf::Screen::Height()});
  };
  auto key = [](bool down) {
    SDL_Event ev{};
    ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.keysym.sym = SDLK_F11;
    SDL_PushEvent(&ev);
  };
  App::AddFrameHook([&](float) {
    switch (Time::FrameCount()) {
      case 10:
        look();
        Engine::Get().backend->SetWindowSize(300, 900);
        break;
      case 30:
        look();
        System::CaptureScreenshot(ScreenshotPath("view-window-300x900.png"));
        key(true);
        break;
      case 31: key(false); break;
      case 60:
        look();
        System::CaptureScreenshot(ScreenshotPath("view-window-fullscreen.png"));
        key(true);
        break;
      case 61: key(false); break;
      case 90:
        look();
        App::Quit(0);
        break;
      default: break;
    }
  });
  const std::string data = dir;
  const char* argv[] = {"quilbyfardon", "--scene", "MainScene", "--data-dir",
                        data.c_str(),   "--scale", "3"};
  const int code = App::Main(7, const_cast<char**>(argv));
  unsetenv("SDL_RENDER_DRIVER");
  unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
  ASSERT_EQ(code, 0);
  Global::ResetInstance();
  AudioManager::ResetInstance();
  ASSERT_EQ(seen.size(), 4u);
  // 600 x 1068 at the start, then 300 x 900 (as tall as a phone may be), then the full screen of
  // 1280 x 1024 (as flat as a tablet may be), then the window again, at whatever size the desktop
  // gives it back.
  const int back =
      std::clamp(int(std::lround(200.0 * seen[3].windowH / seen[3].windowW)), 266, 466);
  const int heights[] = {356, 466, 266, back};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].pictureH, heights[i]);
    EXPECT_NEAR(seen[i].halfHeight, 0.1f * float(heights[i]) / 200, 1e-5);
    EXPECT_EQ(seen[i].world, seen[0].world);  // the same scene: nothing restarted
  }
  EXPECT_EQ(seen[2].windowW, 1280);
  EXPECT_EQ(seen[2].windowH, 1024);
  EXPECT_TRUE(seen[2].fullScreen);
  EXPECT_FALSE(seen[3].fullScreen);
  const Picture tall = Picture::Load(ScreenshotPath("view-window-300x900.png"));
  EXPECT_EQ(tall.Height(), 466);
  EXPECT_TRUE(Shows(tall, Screen::Tower));
  const Picture full = Picture::Load(ScreenshotPath("view-window-fullscreen.png"));
  EXPECT_EQ(full.Height(), 266);
  EXPECT_TRUE(Shows(full, Screen::Tower));
}

}  // namespace
}  // namespace qf::test

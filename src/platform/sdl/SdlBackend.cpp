// The SDL backend: a resizable window that shows the logical surface (the game's picture and the
// banner's strip below it) scaled up by whole pixels (nearest neighbour, letterboxed), SDL events
// turned into engine input, and SDL_mixer sound (SdlAudio.cpp).
#include "platform/sdl/SdlBackend.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlClipboard.h"
#include "platform/services/ShareSheet.h"

namespace qf {

namespace {

// Set once SDL_Init has succeeded and cleared by ShutdownSdl, so that SDL_Quit runs once for each
// successful start.
bool gSdlUp = false;

class SdlBackend : public Backend {
 public:
  ~SdlBackend() override {
    for (auto& [id, c] : controllers_) SDL_GameControllerClose(c);
    // The texture belongs to the renderer and the renderer to the window, so they go in that
    // order. The null checks cover an Open that stopped halfway.
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (SDL_IsTextInputActive()) SDL_StopTextInput();
  }

  // On failure fills *error and leaves whatever was already created to the destructor.
  bool Open(const AppOptions& o, std::string* error) {
    Engine& e = Engine::Get();
    // A height given in the options stays as it is; otherwise FollowWindowShape changes it with
    // the window.
    logicalFixed_ = o.logicalHeight > 0;
    int lw = o.logicalWidth > 0 ? o.logicalWidth : 200;
    int lh = o.logicalHeight > 0 ? o.logicalHeight : 356;
    int scale = o.windowScale;
    if (scale <= 0) {
      SDL_Rect usable{0, 0, 0, 0};
      scale = 2;
      // A 200x356 surface opens at 3 times its size only when the usable desktop is at least
      // 600x1068.
      if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h >= lh * 3 && usable.w >= lw * 3)
        scale = 3;
    }
    // With high DPI allowed, the output may have more pixels than the window has units;
    // OutputPerWindow converts between the two.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("Quilby Fardon", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               lw * scale, lh * scale, flags);
    if (!window_) {
      *error = std::string("cannot open a window (") + SDL_GetError() +
               "); use --headless to run without one";
      return false;
    }
    SDL_SetWindowMinimumSize(window_, lw, lw);
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
      *error = std::string("cannot draw into the window (") + SDL_GetError() +
               "); use --headless to run without one";
      return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // SurfaceRect and the coordinate conversions divide by these, so they must be set before the
    // first event or frame.
    e.logicalW = lw;
    e.logicalH = lh;
    fullscreen_ = o.fullscreen;
    SDL_StopTextInput();  // SDL starts with text input on; only a focused field wants it
    for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenController(i);
    return true;
  }

  bool Headless() const override { return false; }
  int WindowWidth() const override {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
  }
  int WindowHeight() const override {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
  }

  // Where the surface goes in the window (output pixels): the largest whole scale that fits,
  // centred; a window smaller than the surface scales down.
  void SurfaceRect(int& x, int& y, int& w, int& h) const override {
    Engine& e = Engine::Get();
    int ow = WindowWidth(), oh = WindowHeight();
    const int frameH = e.logicalH + e.bannerStripH;  // the game's picture and the banner's strip
    float s = std::min(float(ow) / float(e.logicalW), float(oh) / float(frameH));
    if (s >= 1) s = std::floor(s);
    w = std::max(1, int(float(e.logicalW) * s));
    h = std::max(1, int(float(frameH) * s));
    x = (ow - w) / 2;
    y = (oh - h) / 2;
  }

  void Present(const Image& img) override {
    if (img.width <= 0) return;
    // The surface changes size when FollowWindowShape changes the logical height, and a texture
    // cannot be resized, so a new one is made.
    if (!texture_ || texW_ != img.width || texH_ != img.height) {
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                   img.width, img.height);
      if (!texture_) return;
      SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
      texW_ = img.width;
      texH_ = img.height;
    }
    // The pitch is in bytes, 4 for each RGBA pixel.
    SDL_UpdateTexture(texture_, nullptr, img.pixels.data(), img.width * 4);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // Paints the bars around the picture; the back buffer's old contents cannot be relied on after
    // a present.
    SDL_RenderClear(renderer_);
    SDL_Rect dst;
    SurfaceRect(dst.x, dst.y, dst.w, dst.h);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    // Must come before SDL_RenderPresent, after which the back buffer is no longer defined.
    // Clearing the pointer makes one request serve one frame.
    if (readBack_) {
      readBack_->width = WindowWidth();
      readBack_->height = WindowHeight();
      readBack_->pixels.assign(size_t(readBack_->width) * size_t(readBack_->height), 0);
      SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, readBack_->pixels.data(),
                           readBack_->width * 4);
      readBack_ = nullptr;
    }
    SDL_RenderPresent(renderer_);
  }

  // Only records the request: `out` must stay alive until a Present fills it, and it holds no
  // pixels yet when this returns. A second request before then replaces the first.
  bool ReadWindowPixels(Image& out) override {
    // taken at the next Present, before the buffers swap
    readBack_ = &out;
    return true;
  }

  void PumpEvents() override {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) Handle(ev);
    // Polled after the queue is empty, when SDL's axis values are up to date.
    UpdateStick();
  }

  void StartTextInput(int x, int y, int w, int h) override {
    // canvas rectangle (bottom-left corner, size) -> window rectangle
    Vec2 a = CanvasToWindow({float(x), float(y + h)});
    Vec2 b = CanvasToWindow({float(x + w), float(y)});
    SDL_Rect r{int(a.x), int(a.y), std::max(1, int(b.x - a.x)), std::max(1, int(b.y - a.y))};
    SDL_SetTextInputRect(&r);
    SDL_StartTextInput();
  }
  void StopTextInput() override { SDL_StopTextInput(); }
  void OpenURL(const std::string& url) override {
    if (SDL_OpenURL(url.c_str()) != 0) Log::Debug("open url failed: ", SDL_GetError());
  }
  void SetFullScreen(bool on) override {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
      fullscreen_ = on;
    Engine::Get().WindowResized();  // whether or not SDL reports the new size itself
  }
  bool FullScreen() const override { return fullscreen_; }
  bool FollowsWindow() const override { return !logicalFixed_; }
  void SetWindowSize(int w, int h) override {
    SDL_SetWindowSize(window_, w, h);
    Engine::Get().WindowResized();
  }

 private:
  // Window coordinates (as events give them) <-> canvas units.
  float OutputPerWindow() const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    // 1200 output pixels across a window 600 units wide give 2. A window without width gives 1
    // rather than a division by zero.
    return ww > 0 ? float(WindowWidth()) / float(ww) : 1.0f;
  }
  // Goes from window units to output pixels, takes off the bars, divides by the scale and turns y
  // over. With the picture at (50, 44), scale 2 and a height of 356, window point (250, 400)
  // becomes (100, 178). Points on the bars land outside the canvas and are not clamped.
  Vec2 WindowToCanvas(float wx, float wy) const {
    Engine& e = Engine::Get();
    float k = OutputPerWindow();
    int x, y, w, h;
    SurfaceRect(x, y, w, h);
    float s = float(w) / float(e.logicalW);
    return {(wx * k - float(x)) / s, float(e.logicalH) - (wy * k - float(y)) / s};
  }
  // The exact reverse of WindowToCanvas; change the two together.
  Vec2 CanvasToWindow(Vec2 c) const {
    Engine& e = Engine::Get();
    float k = OutputPerWindow();
    int x, y, w, h;
    SurfaceRect(x, y, w, h);
    float s = float(w) / float(e.logicalW);
    return {(c.x * s + float(x)) / k, ((float(e.logicalH) - c.y) * s + float(y)) / k};
  }

  // Takes a device index, which can shift as devices come and go, so the map is keyed by the
  // instance id, which stays the same while the controller is connected.
  void OpenController(int index) {
    if (!SDL_IsGameController(index)) return;
    if (SDL_GameController* c = SDL_GameControllerOpen(index))
      controllers_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
  }

  // Returns -1 for a button without a command, which Handle then ignores.
  static int CommandOfButton(Uint8 b) {
    switch (b) {
      case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return int(InputCommand::Left);
      case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return int(InputCommand::Right);
      case SDL_CONTROLLER_BUTTON_DPAD_UP:
      case SDL_CONTROLLER_BUTTON_A: return int(InputCommand::Up);
      case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return int(InputCommand::Down);
      case SDL_CONTROLLER_BUTTON_START: return int(InputCommand::Confirm);
      case SDL_CONTROLLER_BUTTON_B:
      case SDL_CONTROLLER_BUTTON_BACK: return int(InputCommand::Back);
      default: return -1;
    }
  }

  void UpdateStick() {
    // the left stick acts like the D-pad (with some dead zone), on the first controller
    int dir = 0;
    // Only the entry with the lowest instance id is read. With no controller left the direction is
    // 0, so unplugging one releases a held direction.
    for (auto& [id, c] : controllers_) {
      Sint16 x = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
      if (x < -16000) dir = -1;
      if (x > 16000) dir = 1;
      break;
    }
    // Commands are sent only on a change, with the old direction released before the new one is
    // pressed: a flick from left to right sends Left up, then Right down.
    if (dir != stickDir_) {
      if (stickDir_ != 0)
        Input::InjectCommand(stickDir_ < 0 ? InputCommand::Left : InputCommand::Right, false);
      if (dir != 0) Input::InjectCommand(dir < 0 ? InputCommand::Left : InputCommand::Right, true);
      stickDir_ = dir;
    }
  }

  // Maps fingers to pointers 1 to 14, leaving 0 to the mouse; finger 20 becomes 1 + 20 % 14 = 7.
  static int FingerId(SDL_FingerID f) { return 1 + int(std::abs(f) % 14); }

  void Handle(const SDL_Event& ev) {
    switch (ev.type) {
      case SDL_QUIT: App::Quit(0); break;
      case SDL_APP_WILLENTERBACKGROUND: App::SetPaused(true); break;
      case SDL_APP_DIDENTERFOREGROUND: App::SetPaused(false); break;
      case SDL_WINDOWEVENT:
        // The engine lays the game out afresh for the new shape at the start of the frame.
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Engine::Get().WindowResized();
        if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED) App::SetPaused(true);
        if (ev.window.event == SDL_WINDOWEVENT_RESTORED) App::SetPaused(false);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
        if (ev.type == SDL_MOUSEBUTTONDOWN)
          Input::InjectPointerDown(WindowToCanvas(float(ev.button.x), float(ev.button.y)), 0);
        else Input::InjectPointerUp(WindowToCanvas(float(ev.button.x), float(ev.button.y)), 0);
        break;
      case SDL_MOUSEMOTION:
        if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
        Input::InjectPointerMove(WindowToCanvas(float(ev.motion.x), float(ev.motion.y)), 0);
        break;
      case SDL_MOUSEWHEEL: {
        if (ev.wheel.which == SDL_TOUCH_MOUSEID) break;
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        float dy =
            float(ev.wheel.y) * (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
        Input::InjectWheel(dy, WindowToCanvas(float(mx), float(my)));
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        Vec2 p = WindowToCanvas(ev.tfinger.x * float(ww), ev.tfinger.y * float(wh));
        int id = FingerId(ev.tfinger.fingerId);
        if (ev.type == SDL_FINGERDOWN) Input::InjectPointerDown(p, id);
        else if (ev.type == SDL_FINGERUP) Input::InjectPointerUp(p, id);
        else Input::InjectPointerMove(p, id);
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        bool down = ev.type == SDL_KEYDOWN;
        SDL_Keycode k = ev.key.keysym.sym;
        if (down && k == SDLK_F11 && !ev.key.repeat) {
          SetFullScreen(!fullscreen_);
          break;
        }
        if (down && SDL_IsTextInputActive()) {
          if (k == SDLK_BACKSPACE) Input::InjectBackspace();
          if (k == SDLK_RETURN || k == SDLK_KP_ENTER) Input::InjectReturn();
        }
        if (ev.key.repeat) break;
        Input::InjectKey(SDL_GetKeyName(k), down);
        break;
      }
      case SDL_TEXTINPUT: Input::InjectText(ev.text.text); break;
      case SDL_TEXTEDITING: Input::InjectComposition(ev.edit.text); break;
      case SDL_CONTROLLERDEVICEADDED: OpenController(ev.cdevice.which); break;
      case SDL_CONTROLLERDEVICEREMOVED:
        if (auto it = controllers_.find(ev.cdevice.which); it != controllers_.end()) {
          SDL_GameControllerClose(it->second);
          controllers_.erase(it);
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: {
        int c = CommandOfButton(ev.cbutton.button);
        if (c >= 0) Input::InjectCommand(InputCommand(c), ev.type == SDL_CONTROLLERBUTTONDOWN);
        break;
      }
      default: break;
    }
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  // The size texture_ was made with, compared with each new surface.
  int texW_ = 0, texH_ = 0;
  bool fullscreen_ = false;
  bool logicalFixed_ = false;
  // The direction last sent as pressed: -1 left, 0 none, 1 right.
  int stickDir_ = 0;
  // Not owned; null when no read-back is waiting.
  Image* readBack_ = nullptr;
  std::map<SDL_JoystickID, SDL_GameController*> controllers_;
};

}  // namespace

// Returns null with *error filled when there is no window to play in. If Open fails SDL stays up,
// and ShutdownSdl is still needed to end it.
std::unique_ptr<Backend> MakeSdlBackend(const AppOptions& options, std::string* error) {
#if defined(__linux__) && !defined(__ANDROID__)
  // No X11 or Wayland display named: say so at once (rather than after SDL's probes chatter).
  if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY") && !SDL_getenv("SDL_VIDEODRIVER")) {
    *error = "no display to open the game window on; run with --headless to play without a window";
    return nullptr;
  }
#endif
  // Show the input method's own candidate window while a Japanese name is composed.
  SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
    *error = std::string("no display to open the game window on (") + SDL_GetError() +
             "); run with --headless to play without a window";
    return nullptr;
  }
  // Must be set before the driver check below, whose ShutdownSdl call would otherwise skip
  // SDL_Quit.
  gSdlUp = true;
  // SDL falls back to drawing nowhere when there is no display; that is no window to play in
  // (unless someone asked for it by name).
  std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
  // SDL_VIDEODRIVER=dummy is accepted because it matches the driver in use; the same driver picked
  // by SDL itself is refused.
  if ((driver == "offscreen" || driver == "dummy") && !(wanted && driver == wanted)) {
    *error = "no display to open the game window on; run with --headless to play without a window";
    ShutdownSdl();
    return nullptr;
  }
  auto b = std::make_unique<SdlBackend>();
  if (!b->Open(options, error)) return nullptr;
  // Done only once the window is open; ShutdownSdl takes the writer away again before SDL quits.
  ShareSheet::SetClipboardWriter(WriteSdlClipboard);
  // Sound: a machine without a sound device plays silently.
  OpenSdlAudio();
  return b;
}

namespace {
// Keep every library loaded so far mapped after SDL lets go of it: the display and GL drivers
// that SDL loads at run time keep a few allocations for the life of the process, and once their
// code is unmapped the leak checker can no longer tell whose they are (and so cannot leave them
// out as the system's).
void PinLoadedLibraries() {
  // RTLD_NOLOAD loads nothing new, and RTLD_NODELETE marks the library already present as never to
  // be unmapped. The handles are not needed afterwards.
  dl_iterate_phdr(
      [](struct dl_phdr_info* info, size_t, void*) {
        // The main program is listed with an empty name and needs no pinning.
        if (info->dlpi_name && info->dlpi_name[0])
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        // Any other value would end the walk early.
        return 0;
      },
      nullptr);
}
}  // namespace

// Pins first, while the drivers are still loaded, then closes the sound before SDL itself goes
// down. Calling it again, or after a failed SDL_Init, does nothing.
void ShutdownSdl() {
  if (gSdlUp) PinLoadedLibraries();
  CloseSdlAudio();
  if (gSdlUp) {
    ShareSheet::SetClipboardWriter(nullptr);
    SDL_Quit();
    gSdlUp = false;
  }
}

namespace {

std::string DefaultDataPath() {
  // SDL creates the folder if needed and returns a string the caller must free; on failure it is
  // null and the result is empty.
  char* p = SDL_GetPrefPath("Quilby", "QuilbyFardon");
  std::string out = p ? p : "";
  SDL_free(p);
  while (!out.empty() && out.back() == '/') out.pop_back();
  return out;
}

std::string SystemLanguage() {
  std::string lang = "en";
  if (SDL_Locale* loc = SDL_GetPreferredLocales()) {
    // The list is in order of preference and only the first language is used, without its country.
    // It is a single allocation, so one SDL_free releases it all.
    if (loc[0].language) lang = loc[0].language;
    SDL_free(loc);
  }
  return lang;
}

std::string ExecutableDir() {
  char* p = SDL_GetBasePath();
  // Without a known location the current folder is used: "./" is trimmed to ".", while a lone "/"
  // is kept.
  std::string out = p ? p : "./";
  SDL_free(p);
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

}  // namespace

// Hands over the functions themselves, so SDL is asked only when one of them is called.
HostDefaults SdlHostDefaults() { return {DefaultDataPath, SystemLanguage, ExecutableDir}; }

}  // namespace qf

#include "platform/web/WebBackend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <string>

#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/services/Files.h"
#include "platform/web/WebFrameCost.h"
#include "platform/web/WebPage.h"
#include "platform/web/WebShare.h"
#include "platform/web/WebTextField.h"

// --- the page's side (the element ids and the helpers are those of index.html and boot.js) ---
// clang-format off

EM_JS(double, qf_web_view_width, (), { return window.innerWidth || 1; });
EM_JS(double, qf_web_view_height, (), { return window.innerHeight || 1; });
EM_JS(double, qf_web_pixel_ratio, (), { return window.devicePixelRatio || 1; });

// Sets the canvas's backing size and where and how large it is shown.
EM_JS(void, qf_web_place_canvas, (int w, int h, double scale, double left, double top), {
  var c = Module['canvas'];
  if (!c) return;
  if (c.width !== w) c.width = w;
  if (c.height !== h) c.height = h;
  c.style.width = w + 'px';
  c.style.height = h + 'px';
  c.style.transform = 'translate(' + left + 'px,' + top + 'px) scale(' + scale + ')';
});

// Puts the RGBA picture at ptr on the canvas (the game's picture is its top gameH rows): only its
// part [x0, x1) x [y0, y1) drawn since the last time, while the canvas keeps what it showed. The
// ImageData looks straight into the wasm memory; it is made anew, and the whole picture put, when
// the picture moves, changes size or the memory grows, the canvas is new or resized, or it may
// have lost its pixels.
// Module.qfFrames counts the frames shown; Module.qfFirstFrameMs is when the first was shown, in
// milliseconds since the page's navigation began.
EM_JS(void, qf_web_present, (const void* ptr, int w, int h, int gameH, int x0, int y0, int x1, int y1), {
  var c = Module['canvas'];
  if (!c) {
    Module.qfPresent = null;  // whatever canvas comes next gets the whole picture
    return;
  }
  var p = Module.qfPresent;
  if (!p || p.ctx.canvas !== c) {
    p = Module.qfPresent = {ctx : c.getContext('2d')};
    // a canvas whose pixels the browser let go (a lost context, a page sent away) gets the
    // whole picture again
    var again = function() {
      if (Module.qfPresent) Module.qfPresent.lost = true;
    };
    c.addEventListener('contextrestored', again);
    document.addEventListener('visibilitychange', again);
  }
  var whole = !!p.lost;
  p.lost = false;
  if (!p.image || p.ptr !== ptr || p.w !== w || p.h !== h || p.buffer !== HEAPU8.buffer) {
    p.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, ptr, w * h * 4), w, h);
    p.ptr = ptr;
    p.w = w;
    p.h = h;
    p.buffer = HEAPU8.buffer;
    whole = true;
  }
  if (p.cw !== c.width || p.ch !== c.height) {  // a canvas resized has lost its pixels
    p.cw = c.width;
    p.ch = c.height;
    whole = true;
  }
  if (whole) {
    p.ctx.putImageData(p.image, 0, 0);
  } else if (x0 < x1 && y0 < y1) {
    p.ctx.putImageData(p.image, 0, 0, x0, y0, x1 - x0, y1 - y0);
  }
  Module.qfLogicalHeight = gameH;
  Module.qfFrames = (Module.qfFrames | 0) + 1;
  if (!Module.qfFirstFrameMs) Module.qfFirstFrameMs = performance.now();
});

EM_JS(void, qf_web_open_url, (const char* url),
      { window.open(UTF8ToString(url), '_blank', 'noopener'); });

EM_JS(void, qf_web_request_fullscreen, (), {
  var el = document.documentElement;
  var ask = el.requestFullscreen || el.webkitRequestFullscreen;
  if (!ask) return;
  try {
    var r = ask.call(el, {navigationUI : 'hide'});
    if (r && r.catch) r.catch(function(){});
  } catch (e) {
  }
});
EM_JS(void, qf_web_exit_fullscreen, (), {
  var leave = document.exitFullscreen || document.webkitExitFullscreen;
  if ((document.fullscreenElement || document.webkitFullscreenElement) && leave) {
    var r = leave.call(document);
    if (r && r.catch) r.catch(function(){});
  }
});
EM_JS(int, qf_web_is_fullscreen, (),
      { return (document.fullscreenElement || document.webkitFullscreenElement) ? 1 : 0; });

EM_JS(int, qf_web_language_tag, (char* out, int size), {
  var tag = (navigator.languages && navigator.languages[0]) || navigator.language || 'en';
  stringToUTF8(tag, out, size);
  return 0;
});

EM_JS(void, qf_web_push_storage, (), {
  if (Module.qfPushStorage) Module.qfPushStorage();
});

EM_JS(void, qf_web_show_error, (const char* line), {
  var text = UTF8ToString(line);
  if (Module.qfShowError) Module.qfShowError(text);
});

// clang-format on

namespace qf {

namespace {

bool gStorageChanged = false;
void NoteStorageChange() { gStorageChanged = true; }

class WebBackend : public Backend {
 public:
  explicit WebBackend(const AppOptions& o) : logicalFixed_(o.logicalHeight > 0) {
    const char* screen = "#screen";
    emscripten_set_touchstart_callback(screen, this, false, &WebBackend::OnTouch);
    emscripten_set_touchmove_callback(screen, this, false, &WebBackend::OnTouch);
    emscripten_set_touchend_callback(screen, this, false, &WebBackend::OnTouch);
    emscripten_set_touchcancel_callback(screen, this, false, &WebBackend::OnTouch);
    emscripten_set_mousedown_callback(screen, this, false, &WebBackend::OnMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false,
                                      &WebBackend::OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false,
                                    &WebBackend::OnMouse);
    emscripten_set_wheel_callback(screen, this, false, &WebBackend::OnWheel);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false,
                                    &WebBackend::OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, &WebBackend::OnKey);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false,
                                   &WebBackend::OnResize);
    Files::SetChangeHook(NoteStorageChange);
    web::InstallWebShare();
  }
  ~WebBackend() override {
    emscripten_html5_remove_all_event_listeners();
    Files::SetChangeHook(nullptr);
    web::UninstallWebShare();
  }

  bool Headless() const override { return false; }
  // The browser's window in device pixels: the game's picture takes its shape from it.
  int WindowWidth() const override {
    return std::max(1, int(qf_web_view_width() * qf_web_pixel_ratio()));
  }
  int WindowHeight() const override {
    return std::max(1, int(qf_web_view_height() * qf_web_pixel_ratio()));
  }
  bool FollowsWindow() const override { return !logicalFixed_; }

  void SurfaceRect(int& x, int& y, int& w, int& h) const override {
    const double dpr = qf_web_pixel_ratio();
    x = int(layout_.left * dpr);
    y = int(layout_.top * dpr);
    w = int(layout_.width * dpr);
    h = int(layout_.height * dpr);
  }

  void Present(const Image& img) override {
    if (img.width <= 0 || img.height <= 0) return;
    if (img.width != canvasW_ || img.height != canvasH_ || relayout_) Layout(img.width, img.height);
    const double start = emscripten_get_now();
    const Engine::DrawnBox drawn = Engine::Get().TakeWindowDrawn();
    qf_web_present(img.pixels.data(), img.width, img.height, Engine::Get().logicalH, drawn.x0,
                   drawn.y0, drawn.x1, drawn.y1);
    web::CurrentFrameCost().presentMs += emscripten_get_now() - start;
  }

  void StartTextInput(int x, int y, int w, int h) override {
    Engine& e = Engine::Get();
    // canvas rectangle (bottom-left corner, size) -> the page's rectangle
    Vec2 a = web::CanvasToWindow({float(x), float(y + h)}, layout_, e.logicalW, e.logicalH,
                                 e.bannerStripH);
    Vec2 b = web::CanvasToWindow({float(x + w), float(y)}, layout_, e.logicalW, e.logicalH,
                                 e.bannerStripH);
    textInput_ = true;
    if (web::PageHasTextField())
      web::StartPageTextField(a.x, a.y, std::max(1.0f, b.x - a.x), std::max(1.0f, b.y - a.y));
  }
  void StopTextInput() override {
    textInput_ = false;
    if (web::PageHasTextField()) web::StopPageTextField();
  }
  void TextInputContent(const std::string& text) override {
    if (web::PageHasTextField()) web::SetPageTextFieldText(text);
  }
  void OpenURL(const std::string& url) override { qf_web_open_url(url.c_str()); }
  void SetFullScreen(bool on) override {
    if (on) qf_web_request_fullscreen();
    else qf_web_exit_fullscreen();
  }
  bool FullScreen() const override { return qf_web_is_fullscreen() != 0; }

 private:
  void Layout(int w, int h) {
    canvasW_ = w;
    canvasH_ = h;
    relayout_ = false;
    layout_ = web::FitCanvas(qf_web_view_width(), qf_web_view_height(), qf_web_pixel_ratio(), w, h);
    qf_web_place_canvas(w, h, layout_.scale, layout_.left, layout_.top);
  }

  Vec2 ToCanvas(double clientX, double clientY) const {
    Engine& e = Engine::Get();
    return web::WindowToCanvas(clientX, clientY, layout_, e.logicalW, e.logicalH, e.bannerStripH);
  }

  static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* ev, void* self) {
    auto* b = static_cast<WebBackend*>(self);
    for (int i = 0; i < ev->numTouches; ++i) {
      const EmscriptenTouchPoint& t = ev->touches[i];
      if (!t.isChanged) continue;
      const Vec2 p = b->ToCanvas(double(t.clientX), double(t.clientY));
      const int id = web::FingerIdOfTouch(t.identifier);
      if (type == EMSCRIPTEN_EVENT_TOUCHSTART) Input::InjectPointerDown(p, id);
      else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) Input::InjectPointerMove(p, id);
      else Input::InjectPointerUp(p, id);
      // A phone brings up its keyboard only for a field focused inside a gesture: the end of
      // the touch that focused the game's field (or that will, when it was quicker than a frame).
      if (type == EMSCRIPTEN_EVENT_TOUCHEND) web::FocusPageTextFieldInGesture(p, b->textInput_);
    }
    // The page goes full screen at the end of the first tap (a touch's end is a gesture the
    // browser lets ask for it; its start is not).
    if (type == EMSCRIPTEN_EVENT_TOUCHEND && !b->askedFullScreen_) {
      b->askedFullScreen_ = true;
      qf_web_request_fullscreen();
    }
    return EM_TRUE;  // no scrolling, zooming or mouse events made up from the touch
  }

  static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* ev, void* self) {
    auto* b = static_cast<WebBackend*>(self);
    const Vec2 p = b->ToCanvas(double(ev->clientX), double(ev->clientY));
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
      Input::InjectPointerMove(p, 0);
      return EM_FALSE;
    }
    if (ev->button != 0) return EM_FALSE;
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
      b->mouseDown_ = true;
      Input::InjectPointerDown(p, 0);
      return EM_TRUE;
    }
    if (!b->mouseDown_) return EM_FALSE;  // a press that began outside the game
    b->mouseDown_ = false;
    Input::InjectPointerUp(p, 0);
    return EM_FALSE;
  }

  static EM_BOOL OnWheel(int, const EmscriptenWheelEvent* ev, void* self) {
    auto* b = static_cast<WebBackend*>(self);
    // the page's wheel counts down as positive, in pixels, lines or pages; the game's notches
    // count up
    double perStep = 100;
    if (ev->deltaMode == DOM_DELTA_LINE) perStep = 3;
    if (ev->deltaMode == DOM_DELTA_PAGE) perStep = 1;
    const double steps = -ev->deltaY / perStep;
    if (steps != 0)
      Input::InjectWheel(float(steps),
                         b->ToCanvas(double(ev->mouse.clientX), double(ev->mouse.clientY)));
    return EM_TRUE;
  }

  static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* ev, void* self) {
    auto* b = static_cast<WebBackend*>(self);
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    if (ev->ctrlKey || ev->metaKey || ev->altKey) return EM_FALSE;  // the browser's shortcuts
    const std::string name = web::KeyNameOfCode(ev->code);
    bool typed = false;
    if (b->textInput_ && !web::PageHasTextField()) {
      // With the game's field taking text and no field of the page's own over it, the keys
      // type into it.
      if (down && name == "Backspace") Input::InjectBackspace();
      else if (down && (name == "Return" || name == "Keypad Enter")) Input::InjectReturn();
      else if (down && web::IsTypedCharacter(ev->key)) Input::InjectText(ev->key);
      typed = true;
    }
    if (name.empty()) return EM_FALSE;
    // F keys stay the browser's (F5 reloads, F11 goes full screen, F12 opens its tools).
    if (name.size() >= 2 && name[0] == 'F' && name[1] >= '1' && name[1] <= '9') return EM_FALSE;
    if (!ev->repeat) Input::InjectKey(name, down);
    // No page scrolling by the arrows or the space bar; while the page's own text field takes
    // the typing, the keys go on to it.
    return b->textInput_ && !typed ? EM_FALSE : EM_TRUE;
  }

  static EM_BOOL OnResize(int, const EmscriptenUiEvent*, void* self) {
    static_cast<WebBackend*>(self)->relayout_ = true;
    Engine::Get().WindowResized();
    return EM_FALSE;
  }

  bool logicalFixed_ = false;
  web::PageLayout layout_;
  int canvasW_ = 0, canvasH_ = 0;
  bool relayout_ = true;
  bool askedFullScreen_ = false;
  bool mouseDown_ = false;
  bool textInput_ = false;
};

std::string WebDataPath() { return kWebDataDir; }

std::string BrowserLanguage() {
  char tag[64] = {0};
  qf_web_language_tag(tag, int(sizeof tag));
  return web::LanguageOfTag(tag);
}

// The page's data unpacks the resource tree at /assets: the "executable's folder" is the root.
std::string PageRoot() { return ""; }

}  // namespace

std::unique_ptr<Backend> MakeWebBackend(const AppOptions& options) {
  return std::make_unique<WebBackend>(options);
}

HostDefaults WebHostDefaults() { return {WebDataPath, BrowserLanguage, PageRoot}; }

void PushWebStorageIfChanged() {
  if (!gStorageChanged) return;
  gStorageChanged = false;
  const double start = emscripten_get_now();
  qf_web_push_storage();
  web::CurrentFrameCost().storageMs += emscripten_get_now() - start;
}

void ShowWebError(const std::string& line) { qf_web_show_error(line.c_str()); }

}  // namespace qf

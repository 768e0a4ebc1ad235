// The share sheet: the record of every call and, with a window, the overlay that stands in for a
// phone's share sheet (picture, text, copy to the clipboard, open the picture's folder).
#include "platform/services/ShareSheet.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Scenes.h"
#include "platform/core/Sprite.h"
#include "platform/core/System.h"
#include "platform/core/Time.h"
#include "platform/render/Png.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"

namespace qf {

namespace {

// The one state behind ShareSheet's static methods. The overlay and its buttons work from current,
// not from calls, so ClearCalls leaves an open overlay usable.
struct State {
  std::vector<ShareRequest> calls;
  ShareSheet::Listener listener;
  int overlayEnabled = -1;  // -1: decide by whether there is a window
  Node* overlay = nullptr;
  ShareRequest current;
  // The overlay's picture, and the one before it: a closed overlay's node lives until the end of
  // the frame, so its picture must outlast it.
  std::unique_ptr<Sprite> picture;
  std::unique_ptr<Sprite> previousPicture;
  UiText* status = nullptr;
  // The frame in which the overlay was closed: the keys of that frame still belong to it.
  uint64_t closedFrame = ~uint64_t{0};
  ShareSheet::ClipboardWriter clipboard;
  ShareSheet::SystemSheet systemSheet;
  ShareSheet::PictureSaver saver;
  std::shared_ptr<Image> currentImage;  // the last request's picture, for an overlay opened later
};

State& S() {
  static State s;
  return s;
}

// Matches at the start only: "ja" and "ja-JP" give Japanese, and all other languages get English.
bool English() { return System::Language().rfind("ja", 0) != 0; }

// Both checks are needed: a destroyed node can still be there until the end of the frame, and
// OverlayGuard clears the pointer when the node really goes.
bool OverlayAlive() {
  State& s = S();
  return s.overlay && !s.overlay->IsDestroyed();
}

// Closes the overlay from the keyboard or a controller (Enter/Start, Escape/Back), and forgets
// it when its node goes, whether closed or torn down with the engine.
class OverlayGuard : public Component {
 public:
  void Update(float) override {
    if (Input::CommandPressed(InputCommand::Confirm) || Input::CommandPressed(InputCommand::Back))
      ShareSheet::CloseOverlay();
  }
  void OnDestroy() override {
    State& s = S();
    // When BuildOverlay replaces an overlay, the old node goes after s.overlay already points to
    // the new one. Without this test the old node would wipe the new overlay's pointers.
    if (s.overlay == GetNode()) {
      s.overlay = nullptr;
      s.status = nullptr;
    }
  }
};

Node* MakeRect(Node& parent, const char* name, Vec2 size, Vec2 pivot, Vec2 anchor, Vec2 pos) {
  Node* n = parent.CreateChild(name);
  n->AddComponent<UiRect>(size, pivot, anchor);
  n->SetLocalPosition({pos.x, pos.y, 0});
  return n;
}

UiText* MakeLabel(Node& parent, const char* name, const std::string& text, Vec2 size, Vec2 pivot,
                  Vec2 anchor, Vec2 pos, TextAlign align) {
  Node* n = MakeRect(parent, name, size, pivot, anchor, pos);
  auto* t = n->AddComponent<UiText>();
  t->SetText(text);
  t->SetAlign(align);
  t->SetWrap(true);
  return t;
}

// The overlay uses y 6, 24 and 42; at a height of 16 that leaves 2 units between buttons, with the
// status line above them at 62.
void MakeButton(Node& parent, const char* name, const std::string& label, float y,
                std::function<void()> onClick) {
  Node* n = MakeRect(parent, name, {150, 16}, {0.5f, 0}, {0.5f, 0}, {0, y});
  auto* img = n->AddComponent<UiImage>();
  img->SetColor({0.26f, 0.42f, 0.72f, 1});
  auto* btn = n->AddComponent<UiButton>();
  btn->onClick = std::move(onClick);
  MakeLabel(*n, "Label", label, {150, 16}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
            TextAlign::MiddleCenter)
      ->SetWrap(false);
}

void BuildOverlay() {
  State& s = S();
  const bool eng = English();
  if (OverlayAlive()) s.overlay->Destroy();

  Node* root = Scenes::PersistentRoot().CreateChild("ShareSheetOverlay");
  s.overlay = root;
  root->AddComponent<OverlayGuard>();
  root->AddComponent<Canvas>()->SetSortOrder(10000);

  // The backdrop takes every press, so nothing of the game is touched through the sheet.
  Node* dim = root->CreateChild("Backdrop");
  dim->AddComponent<UiRect>()->SetStretch(true);
  dim->AddComponent<UiImage>()->SetColor({0, 0, 0, 0.7f});

  Node* panel = MakeRect(*root, "Panel", {188, 236}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0});
  panel->AddComponent<UiImage>()->SetColor({0.12f, 0.12f, 0.16f, 1});

  MakeLabel(*panel, "Title", eng ? "Share" : "シェア", {180, 10}, {0.5f, 1}, {0.5f, 1}, {0, -4},
            TextAlign::UpperCenter);

  // The picture, scaled to fit a 64 x 114 box with its own aspect.
  Node* picBox = MakeRect(*panel, "Picture", {64, 114}, {0, 1}, {0, 1}, {6, -18});
  auto* pic = picBox->AddComponent<UiImage>();
  pic->SetRaycastTarget(false);
  if (s.picture) {
    pic->SetSprite(s.picture.get());
    const float w = static_cast<float>(s.picture->Width());
    const float h = static_cast<float>(s.picture->Height());
    // The tighter side decides: a 200 x 400 picture gives min(0.32, 0.285), so it is shown at 57 x
    // 114. Pictures smaller than the box are enlarged.
    const float k = std::min(64.0f / w, 114.0f / h);
    picBox->GetComponent<UiRect>()->SetSize({w * k, h * k});
  } else {
    pic->SetColor({0.3f, 0.3f, 0.3f, 1});
    MakeLabel(*picBox, "NoPicture", eng ? "No picture" : "画像なし", {64, 20}, {0.5f, 0.5f},
              {0.5f, 0.5f}, {0, 0}, TextAlign::MiddleCenter);
  }

  MakeLabel(*panel, "Text", s.current.text, {108, 70}, {0, 1}, {0, 1}, {76, -18},
            TextAlign::UpperLeft);
  auto* link = MakeLabel(*panel, "Link", s.current.url, {108, 30}, {0, 1}, {0, 1}, {76, -92},
                         TextAlign::UpperLeft);
  link->SetColor({0.55f, 0.75f, 1, 1});

  // Starts empty; the copy and save buttons and NoteCopyFailed write to it.
  s.status = MakeLabel(*panel, "Status", "", {180, 10}, {0.5f, 0}, {0.5f, 0}, {0, 62},
                       TextAlign::MiddleCenter);
  s.status->SetColor({0.6f, 1, 0.6f, 1});

  // The label is looked up through S() at each press instead of being captured, because closing
  // the overlay sets it to null.
  MakeButton(*panel, "BtnCopy", eng ? "Copy text and link" : "テキストとリンクをコピー", 42, [eng] {
    const bool ok = ShareSheet::CopyToClipboard();
    if (S().status)
      S().status->SetText(ok ? (eng ? "Copied." : "コピーしました")
                             : (eng ? "No clipboard here." : "コピーできません"));
  });
  // Decided while building: a saver set or removed with the overlay open shows its effect the next
  // time it is built.
  if (s.saver) {
    MakeButton(*panel, "BtnSave", eng ? "Save picture" : "画像を保存", 24, [eng] {
      const bool ok = ShareSheet::SavePicture();
      if (S().status)
        S().status->SetText(ok ? (eng ? "Saved." : "保存しました")
                               : (eng ? "No picture to save." : "保存できません"));
    });
  } else {
    MakeButton(*panel, "BtnFolder", eng ? "Open picture folder" : "画像のフォルダを開く", 24,
               [] { ShareSheet::OpenImageFolder(); });
  }
  MakeButton(*panel, "BtnClose", eng ? "Close" : "閉じる", 6, [] { ShareSheet::CloseOverlay(); });
}

// A local path as a file:// address, with everything but the plain characters escaped.
std::string FileUrl(const std::string& dir) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "file://";
  for (unsigned char ch : dir) {
    if (std::isalnum(ch) || ch == '/' || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
      out += static_cast<char>(ch);
    } else {
      out += '%';
      out += hex[ch >> 4];
      out += hex[ch & 15];
    }
  }
  return out;
}

}  // namespace

// Loads the picture, records the request, tells the listener, then offers the request to the
// system sheet and falls back to the overlay. A picture that cannot be read does not stop the
// sharing; it only leaves imageFound false.
bool ShareSheet::Share(const std::string& text, const std::string& url,
                       const std::string& imagePath, std::string* error) {
  State& s = S();
  ShareRequest req;
  req.text = text;
  req.url = url;
  req.imagePath = imagePath;
  req.gameTime = Time::GameTime();

  std::string why;
  std::shared_ptr<Image> img;
  if (!imagePath.empty()) img = LoadPng(imagePath, &why);
  req.imageFound = img != nullptr;
  if (!img && !imagePath.empty()) Log::Debug("share sheet: no picture at ", imagePath, ": ", why);

  s.calls.push_back(req);
  s.current = req;
  if (s.listener) s.listener(req);

  // Stored before the system sheet is asked, so that a sheet that takes the request and fails
  // later can still call ShowOverlay with the right picture.
  s.currentImage = img;
  (void)error;
  if (s.systemSheet && s.systemSheet(req)) return true;
  ShowOverlay();
  return true;
}

void ShareSheet::ShowOverlay() {
  State& s = S();
  if (!OverlayEnabled()) return;
  // The old overlay may still point to this sprite until the frame ends, so it is kept rather than
  // freed. The move also leaves s.picture null, which makes a request without a picture show the
  // "No picture" label.
  s.previousPicture = std::move(s.picture);
  if (s.currentImage) {
    const auto& img = s.currentImage;
    s.picture = std::make_unique<Sprite>(img, 0, 0, img->width, img->height, Vec2{0.5f, 0.5f},
                                         "share_picture");
  }
  BuildOverlay();
}

void ShareSheet::SetSystemSheet(SystemSheet sheet) { S().systemSheet = std::move(sheet); }
void ShareSheet::SetPictureSaver(PictureSaver saver) { S().saver = std::move(saver); }

// For a failure reported after CopyToClipboard has already returned true: it replaces the
// "Copied." message.
void ShareSheet::NoteCopyFailed(const std::string& why) {
  Log::Debug("share sheet: ", why);
  if (OverlayAlive() && S().status)
    S().status->SetText(English() ? "No clipboard here." : "コピーできません");
}

const std::vector<ShareRequest>& ShareSheet::Calls() { return S().calls; }
void ShareSheet::ClearCalls() { S().calls.clear(); }
void ShareSheet::SetListener(Listener listener) { S().listener = std::move(listener); }

void ShareSheet::SetOverlayEnabled(bool on) { S().overlayEnabled = on ? 1 : 0; }

// An explicit choice by SetOverlayEnabled wins; while the value is -1, having a window decides.
bool ShareSheet::OverlayEnabled() {
  const int e = S().overlayEnabled;
  if (e >= 0) return e == 1;
  return !System::IsHeadless();
}

// Still true for the rest of the frame that closed the overlay, so code that asks here does not
// also act on the key that closed it.
bool ShareSheet::IsOverlayOpen() { return OverlayAlive() || S().closedFrame == Time::FrameCount(); }

void ShareSheet::CloseOverlay() {
  State& s = S();
  // The frame is noted only when an overlay was really open; otherwise a needless call would make
  // IsOverlayOpen true for a frame.
  if (OverlayAlive()) {
    s.overlay->Destroy();
    s.closedFrame = Time::FrameCount();
  }
  // Cleared at once, without waiting for the node to go, so late messages find no label to write
  // to.
  s.overlay = nullptr;
  s.status = nullptr;
}

// Without a link there is no trailing line break.
std::string ShareSheet::ClipboardText(const ShareRequest& request) {
  if (request.url.empty()) return request.text;
  return request.text + "\r\n" + request.url;
}

// Copies the last request given to Share, even if the overlay is closed.
bool ShareSheet::CopyToClipboard() {
  const std::string text = ClipboardText(S().current);
  if (!S().clipboard) {
    Log::Debug("share sheet: no clipboard without a window");
    return false;
  }
  std::string why;
  if (!S().clipboard(text, &why)) {
    Log::Debug("share sheet: ", why);
    return false;
  }
  return true;
}

void ShareSheet::SetClipboardWriter(ClipboardWriter writer) { S().clipboard = std::move(writer); }

bool ShareSheet::SavePicture() {
  const State& s = S();
  // Goes by the path alone: whether the file can be read is left to the saver, even when
  // imageFound is false.
  if (!s.saver || s.current.imagePath.empty()) return false;
  return s.saver(s.current.imagePath);
}

bool ShareSheet::OpenImageFolder() {
  const std::string& path = S().current.imagePath;
  const auto slash = path.find_last_of('/');
  if (path.empty() || slash == std::string::npos) return false;
  // "/shots/a.png" opens "/shots". For "/a.png" the slash is at 0 and the cut would be empty, so
  // the root is named outright. A bare "a.png" has no folder and has already returned false.
  System::OpenURL(FileUrl(slash == 0 ? "/" : path.substr(0, slash)));
  return true;
}

}  // namespace qf

#pragma once
// The device's share sheet: the game hands it a text, a web address and the path of a picture,
// and the player picks where to share it. The game learns nothing about the outcome.
//
// Every call is recorded (Calls(), and the listener, which the scripted runner prints). On the
// desktop the share sheet is a small overlay over the game: it shows the picture and the text,
// copies the text and the link to the clipboard and can open the folder that holds the picture
// (in a browser, where a folder means nothing, it saves the picture instead).
// Headless runs only record, unless a test switches the overlay on to look at it.
#include <functional>
#include <string>
#include <vector>

namespace qf {

struct ShareRequest {
  std::string text;
  std::string url;
  std::string imagePath;
  double gameTime = 0;      // when the share sheet was called
  bool imageFound = false;  // the picture could be read when the share sheet opened
};

class ShareSheet {
 public:
  // Opens the share sheet. False, with the reason in *error, when it cannot be opened; the call
  // is recorded either way.
  static bool Share(const std::string& text, const std::string& url, const std::string& imagePath,
                    std::string* error = nullptr);

  // --- record ---
  static const std::vector<ShareRequest>& Calls();
  static void ClearCalls();
  using Listener = std::function<void(const ShareRequest&)>;
  static void SetListener(Listener listener);  // nullptr removes it

  // --- desktop overlay ---
  // On by default when the game has a window; tests may switch it on headless.
  static void SetOverlayEnabled(bool on);
  static bool OverlayEnabled();
  static bool IsOverlayOpen();
  static void CloseOverlay();
  // What the overlay's buttons do. The clipboard gets the text, a line break and the link.
  static bool CopyToClipboard();
  static bool OpenImageFolder();
  // Hands the picture to the player through the saver (below); false without one or a picture.
  static bool SavePicture();
  static std::string ClipboardText(const ShareRequest& request);

  // --- the window's part ---
  // Puts a text on the system clipboard; false, with the reason, when it cannot. The window's
  // backend sets it while it has a clipboard (the SDL backend: SDL's); without one, copying
  // fails. nullptr removes it.
  using ClipboardWriter = std::function<bool(const std::string& text, std::string* why)>;
  static void SetClipboardWriter(ClipboardWriter writer);
  // A copy the writer took but that failed later (a browser's clipboard answers later): the
  // overlay, if still open, says so.
  static void NoteCopyFailed(const std::string& why);

  // The system's own share sheet, where the platform has one (a phone's browser): it gets every
  // request first; when it takes it (true), no overlay opens. A system sheet that fails later,
  // other than by the player closing it, calls ShowOverlay for the request it was given.
  // nullptr removes it.
  using SystemSheet = std::function<bool(const ShareRequest& request)>;
  static void SetSystemSheet(SystemSheet sheet);
  // Opens the overlay for the last request (when the overlay is enabled).
  static void ShowOverlay();
  // Where the picture's folder cannot be opened (a browser), the overlay offers to save the
  // picture instead: the saver gets its path and hands the picture over (a download); false when
  // it cannot. nullptr removes it, and the overlay opens the folder again.
  using PictureSaver = std::function<bool(const std::string& imagePath)>;
  static void SetPictureSaver(PictureSaver saver);
};

}  // namespace qf

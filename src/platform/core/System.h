#pragma once
// The device: language, web links, screen captures.
#include <functional>
#include <string>
#include <vector>

namespace qf {

class System {
 public:
  // "en", "ja", ... from the system's preferred locales, or --lang.
  static std::string Language();
  static void SetLanguage(std::string lang);
  // Opens a web address in the browser (headless: only recorded in OpenedUrls()).
  static void OpenURL(std::string url);
  static const std::vector<std::string>& OpenedUrls();
  // Writes a PNG of the screen (the logical surface) once the current frame has been drawn,
  // replacing any older file. A relative path is taken in the persistent data folder. The
  // picture is written as the saves are (a temporary file, synced, then renamed), so a failed
  // write keeps the older file; the failure is logged, and `done` (when given) hears at the end
  // of the frame whether the picture was written, with the path it went to.
  using ScreenshotDone = std::function<void(bool written, const std::string& path)>;
  static void CaptureScreenshot(std::string path, ScreenshotDone done = nullptr);
  static bool IsHeadless();
};

}  // namespace qf

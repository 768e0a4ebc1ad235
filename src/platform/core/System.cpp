/*
 * Keeps the language and the opened addresses in file-level variables, passes links on to the
 * engine's backend and queues screenshots in the engine.
 */
#include "platform/core/System.h"

#include "platform/core/App.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/services/Files.h"

namespace qf {

namespace {
std::string gLang = "en";
std::vector<std::string> gUrls;
}  // namespace

std::string System::Language() { return gLang; }

void System::SetLanguage(std::string lang) {
  // "ja_JP", "ja-JP" -> "ja"
  size_t cut = lang.find_first_of("_-.");
  if (cut != std::string::npos) lang.resize(cut);
  // The cast matters because tolower is undefined for negative char values.
  for (auto& ch : lang) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  // An empty result, as from "" or "_JP", falls back to "en".
  gLang = lang.empty() ? "en" : lang;
}

void System::OpenURL(std::string url) {
  gUrls.push_back(url);
  Log::Debug("open url: ", url);
  if (Engine::Exists() && Engine::Get().backend) Engine::Get().backend->OpenURL(url);
}

const std::vector<std::string>& System::OpenedUrls() { return gUrls; }

void System::CaptureScreenshot(std::string path, ScreenshotDone done) {
  if (path.empty()) {
    Log::Debug("screenshot: no file name");
    // Without a name nothing is queued, so the callback runs inside this call.
    if (done) done(false, path);
    return;
  }
  if (path.front() != '/') {
    const std::string& dir = Engine::Get().options.screenshotDir;
    // A prefix test: a path already under the data folder is not prefixed twice.
    bool isDataFolder = path.rfind(Files::PersistentDataPath(), 0) == 0;
    if (!isDataFolder) path = (dir.empty() ? Files::PersistentDataPath() : dir) + "/" + path;
  }
  Engine::Get().pendingScreenshots.push_back({std::move(path), std::move(done)});
}

bool System::IsHeadless() { return App::IsHeadless(); }

}  // namespace qf

#include "platform/headless/HeadlessBackend.h"

#include <cstdlib>
#include <string>

#include <unistd.h>

namespace qf {

namespace {
class HeadlessBackend : public Backend {
 public:
  bool Headless() const override { return true; }
  // Without a size of its own the pretend window is the game's picture with the banner's strip
  // below it; once a test gives it one, the picture follows it as a window's does.
  int WindowWidth() const override { return w_ > 0 ? w_ : Engine::Get().logicalW; }
  int WindowHeight() const override {
    return h_ > 0 ? h_ : Engine::Get().logicalH + Engine::Get().bannerStripH;
  }
  bool FollowsWindow() const override { return w_ > 0 && h_ > 0; }
  void SetWindowSize(int w, int h) override {
    w_ = w;
    h_ = h;
    Engine::Get().WindowResized();
  }

 private:
  int w_ = 0, h_ = 0;
};

// The first language of LANG, then LANGUAGE's list ("ja_JP.UTF-8" -> "ja"), as SDL reads them
// on Linux; the "C" locale names none. "en" without one.
std::string LanguageFromEnvironment() {
  std::string list;
  if (const char* lang = std::getenv("LANG")) list = lang;
  if (const char* more = std::getenv("LANGUAGE")) {
    // LANG=C with LANGUAGE=de_DE:fr gives "C:de_DE:fr"; the loop skips "C" and answers "de".
    if (!list.empty()) list += ":";
    list += more;
  }
  size_t at = 0;
  while (at <= list.size()) {
    size_t end = list.find(':', at);
    if (end == std::string::npos) end = list.size();
    std::string entry = list.substr(at, end - at);
    entry = entry.substr(0, entry.find('.'));
    entry = entry.substr(0, entry.find('@'));
    if (!entry.empty() && entry != "C") {
      std::string language = entry.substr(0, entry.find('_'));
      return language.empty() ? "en" : language;
    }
    at = end + 1;
  }
  return "en";
}

std::string ExecutableDirFromProc() {
  char buf[4096];
  // readlink does not terminate the buffer with a zero, so the string is built from the returned
  // length.
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, size_t(n));
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // An executable directly in the root folder has its only slash at 0, where substr would give an
  // empty path.
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NoDataPath() { return ""; }
}  // namespace

std::unique_ptr<Backend> MakeHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

HostDefaults HeadlessHostDefaults() {
  return {NoDataPath, LanguageFromEnvironment, ExecutableDirFromProc};
}

}  // namespace qf

#include <SDL.h>

#include "platform/Engine.h"

namespace qf {

std::unique_ptr<Backend> MakeSdlBackend(const AppOptions&, std::string* error) {
  *error = "the window is not ready yet; run with --headless";
  return nullptr;
}

void ShutdownSdl() {}

std::string DefaultDataPath() {
  char* p = SDL_GetPrefPath("Quilby", "QuilbyFardon");
  std::string out = p ? p : "";
  SDL_free(p);
  while (!out.empty() && out.back() == '/') out.pop_back();
  return out;
}

std::string SystemLanguage() {
  std::string lang = "en";
  if (SDL_Locale* loc = SDL_GetPreferredLocales()) {
    if (loc[0].language) lang = loc[0].language;
    SDL_free(loc);
  }
  return lang;
}

std::string ExecutableDir() {
  char* p = SDL_GetBasePath();
  std::string out = p ? p : "./";
  SDL_free(p);
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

}  // namespace qf

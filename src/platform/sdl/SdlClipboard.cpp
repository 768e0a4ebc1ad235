/*
 * Copies text through SDL once its video subsystem is up; without it, or when SDL refuses, the
 * reason goes into *why.
 */
#include "platform/sdl/SdlClipboard.h"

#include <SDL.h>

namespace qf {

bool WriteSdlClipboard(const std::string& text, std::string* why) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    *why = "no clipboard without a window";
    return false;
  }
  if (SDL_SetClipboardText(text.c_str()) != 0) {
    *why = std::string("clipboard: ") + SDL_GetError();
    return false;
  }
  return true;
}

}  // namespace qf

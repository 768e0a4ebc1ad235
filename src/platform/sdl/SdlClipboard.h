#pragma once
// The SDL backend's clipboard, for the share sheet's copy button.
#include <string>

namespace qf {

// Puts the text on SDL's clipboard; false, with the reason, without a window (SDL's video
// subsystem) or when SDL refuses it.
bool WriteSdlClipboard(const std::string& text, std::string* why);

}  // namespace qf

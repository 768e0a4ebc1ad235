#pragma once
// The SDL backend: the game window, its events and sound (see SdlBackend.cpp, SdlAudio.cpp).
#include <memory>
#include <string>

#include "platform/core/App.h"
#include "platform/core/Backend.h"
#include "platform/core/Engine.h"

namespace qf {

// Opens the window (and the sound device, if any); nullptr, with the reason, when there is no
// display to open it on.
std::unique_ptr<Backend> MakeSdlBackend(const AppOptions& options, std::string* error);
// Closes sound and SDL, if they were opened.
void ShutdownSdl();
// SDL's answers: its preference folder, preferred locale and base path.
HostDefaults SdlHostDefaults();

}  // namespace qf

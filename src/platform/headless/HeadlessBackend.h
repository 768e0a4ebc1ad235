#pragma once
// The headless backend: no window, no sound, no clipboard; the surface is only drawn.
#include <memory>

#include "platform/core/Backend.h"
#include "platform/core/Engine.h"

namespace qf {

std::unique_ptr<Backend> MakeHeadlessBackend();
// The host's answers without SDL: the language from the locale variables, the executable's
// folder from /proc; a headless test always names its data folder.
HostDefaults HeadlessHostDefaults();

}  // namespace qf

#pragma once
// The browser backend: the game's picture on a 2D canvas of its own size (put with putImageData,
// scaled up by whole device pixels with a CSS transform), the page's touches, mouse and keys
// turned into engine input, the page going out of sight as the app going to the background, and
// the data folder kept in the browser's storage (IndexedDB, pushed after every change).
#include <memory>

#include "platform/core/App.h"
#include "platform/core/Backend.h"
#include "platform/core/Engine.h"

namespace qf {

// The data folder the page keeps in the browser's storage (mounted and read back by the page's
// boot script before the program starts).
inline constexpr const char* kWebDataDir = "/data";

std::unique_ptr<Backend> MakeWebBackend(const AppOptions& options);
// The browser's answers: the stored data folder, the browser's first language, the resource
// tree the page's data unpacks at /assets.
HostDefaults WebHostDefaults();
// Pushes the data folder to the browser's storage when a file of it changed since the last push.
void PushWebStorageIfChanged();
// Shows one line on the page in place of the game (it cannot start).
void ShowWebError(const std::string& line);
// Gives the page Module.qfStatus(): the game's status report (StatusReport::Report) as an object.
void PublishWebStatus();

}  // namespace qf

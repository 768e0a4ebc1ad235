#pragma once
// Sharing in the browser: the phone's share sheet (the Web Share API, with the text, the link
// and the screenshot as a PNG file where the browser can share files) where the browser has
// one, else the game's own overlay; its copy button writes the browser's clipboard.
namespace qf::web {

// Gives the share sheet the browser's system sheet and clipboard; Uninstall takes them away.
void InstallWebShare();
void UninstallWebShare();

}  // namespace qf::web

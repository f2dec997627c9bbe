// Facts about the process environment the platform layer decides on.
#pragma once

#include <string>

namespace platform {
// True when there is no display to open a window on (no DISPLAY / WAYLAND_DISPLAY), or when the
// offscreen video driver is asked for: drawing then goes to an offscreen framebuffer.
bool isHeadless();
// The value of an environment variable, or `fallback` when it is unset or empty.
std::string envOr(const char* name, const std::string& fallback);

// The user's documents folder of the application (saves, pictures written by the game): the folder
// set with setDocumentsDirectory, else OBEL_DOCUMENTS_DIR, else $XDG_DATA_HOME/obel/Documents (with
// ~/.local/share for an unset XDG_DATA_HOME). It is created when missing; empty when it cannot be.
std::string documentsDirectory();
// Points the documents folder somewhere else (tests use a temporary folder); empty restores the default.
void setDocumentsDirectory(const std::string& path);
}  // namespace platform

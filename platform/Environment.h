// Facts about the process environment the platform layer decides on.
#pragma once

#include <string>

namespace platform {
// True when there is no display to open a window on (no DISPLAY / WAYLAND_DISPLAY), or when the
// offscreen video driver is asked for: drawing then goes to an offscreen framebuffer.
bool isHeadless();
// The value of an environment variable, or `fallback` when it is unset or empty.
std::string envOr(const char* name, const std::string& fallback);
}  // namespace platform

// The system log: one line on standard error, led by the time and the process, the way the phone's
// system log writes it ("2013-05-01 12:00:00.123 obel[4711:4712] message").
#pragma once

#include <string_view>

namespace platform {
// Writes the line with a single write, so lines of several threads never interleave. Every diagnostic of
// the program's libraries goes this one way; command-line tools print their usage and results themselves.
void systemLog(std::string_view message);
// The same with the message formatted as printf does.
void systemLogf(const char* format, ...) __attribute__((format(printf, 1, 2)));
}  // namespace platform

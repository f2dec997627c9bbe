/*
 * Builds a whole line in memory, prefix first, then sends it to standard error; the printf-style
 * variant formats into a string and passes that on.
 */
#include "platform/SystemLog.h"

#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>

namespace platform {

void systemLog(std::string_view message) {
    struct timeval tv {};
    ::gettimeofday(&tv, nullptr);
    struct tm tm {};
    time_t secs = tv.tv_sec;
    ::localtime_r(&secs, &tm);
    char prefix[160];
    int n = std::snprintf(prefix, sizeof prefix, "%04d-%02d-%02d %02d:%02d:%02d.%03d %s[%d:%ld] ",
                          tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                          static_cast<int>(tv.tv_usec / 1000), program_invocation_short_name,
                          static_cast<int>(::getpid()), static_cast<long>(::syscall(SYS_gettid)));
    // snprintf returns the length it wanted, not what it stored: 200 is cut to the 159 characters
    // held, and an error gives an empty prefix.
    std::string line(prefix, n > 0 ? static_cast<std::size_t>(n) < sizeof prefix ? n : sizeof prefix - 1 : 0);
    line.append(message);
    line.push_back('\n');
    const char* p = line.data();
    std::size_t left = line.size();
    // A write may take only part of the line, so the loop resumes at the first unsent byte; errors
    // other than EINTR drop the rest.
    while (left > 0) {
        ssize_t w = ::write(STDERR_FILENO, p, left);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;
        }
        p += w;
        left -= static_cast<std::size_t>(w);
    }
}

void systemLogf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring pass uses up args, so the formatting pass needs its own copy.
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string message(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(message.data(), message.size() + 1, format, again);
    va_end(again);
    systemLog(message);
}

}  // namespace platform

/*
 * Filters, formats and writes diagnostic lines, and can send standard error to a file. The KXLOG
 * macro asks isEnabled first, so KXLogFormat does no work for a muted message, and then calls log,
 * which tests the gate again for direct callers. The gate is two global atomics, the active switch
 * and the level mask, which may be changed at any time.
 */
#include "KXUtility/KXLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "KXUtility/KXFileUtility.h"
#include "platform/SystemLog.h"

std::atomic<uint32_t> KXLogActiveSwitch{0};
std::atomic<uint32_t> KXLogLevelMask{0};

bool KXLog::isEnabled(uint32_t moduleSwitch, int32_t level) {
    // Compared as a whole, not as a bit mask, so one module at most is active at a time.
    if (moduleSwitch != KXLogActiveSwitch.load(std::memory_order_relaxed)) return false;
    const uint32_t bits = static_cast<uint32_t>(level);
    // With mask 0x03, level 2 passes (2 & 3 = 2) and level 16 does not (16 & 3 = 0). A combined
    // level needs all its bits set.
    return (bits & KXLogLevelMask.load(std::memory_order_relaxed)) == bits;
}

const char* KXLog::levelName(int32_t level) {
    switch (level) {
        case 1: return "Fatal";
        case 2: return "Error";
        case 4: return "Warn ";
        case 8: return "Info ";
        case 16: return "Debug";
        default: return "None ";
    }
}

void KXLog::log(uint32_t moduleSwitch, std::string_view mark, int32_t level, std::string_view file, uint32_t line,
                std::string_view message) {
    if (!isEnabled(moduleSwitch, level)) return;
    std::string text;
    // The fixed signs take 9 characters, the level name 5 and the line number at most 11, so 25 in
    // all fit in the spare 32.
    text.reserve(file.size() + mark.size() + message.size() + 32);
    text += '<';
    text += file;
    text += '(';
    text += std::to_string(static_cast<int32_t>(line));  // written with %d
    text += ")>[";
    text += levelName(level);
    text += "][";
    text += mark;
    text += "] ";
    text += message;
    platform::systemLog(text);
}

bool KXLog::redirectConsoleToFile(std::string_view name) {
    // Keeps the name a single entry inside the logs folder; a NUL would cut the path short when it
    // is handed to open.
    if (name.empty() || name.find('/') != std::string_view::npos || name.find("..") != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return false;
    const std::string folder = KXFileUtility::applicationTmpPath() + "/logs";
    if (!KXFileUtility::createDirectories(folder)) return false;
    const std::string path = folder + "/" + std::string(name);
    // Non-blocking open and a type check: a pipe or device planted under the name is refused, not waited on.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return false;
    struct stat st {};
    // Setting O_APPEND alone also clears O_NONBLOCK, which was wanted only for the open itself.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, O_APPEND) != 0) {
        ::close(fd);
        return false;
    }
    // Standard error changes only once the file is open, so a failure leaves it working.
    std::fflush(stderr);
    const bool ok = ::dup2(fd, STDERR_FILENO) >= 0;
    ::close(fd);
    return ok;
}

std::string KXLogFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring pass uses up its argument list, so it gets a copy and args stays fresh for the
    // second pass.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    // A formatting error (negative) and an empty result (0) both leave the text empty.
    if (n > 0) {
        // One byte more than the length, for the NUL that vsnprintf writes and the assign below
        // leaves out.
        std::vector<char> buf(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), format, args);
        out.assign(buf.data(), static_cast<std::size_t>(n));
    }
    va_end(args);
    return out;
}

// The common library's diagnostic log. A message prints only when its module switch is the active switch
// and every bit of its level is enabled in the mask (level 0 always passes that test); both start at 0,
// so the library is silent unless a developer switches a module on:
//
//   KXLogActiveSwitch = KXLogSwitchGC;  KXLogLevelMask = 0x1F;
//   KXLOG(KXLogSwitchGC, "KXGC", 2, "authentication failed: %d", code);
//   // stderr: "2013-05-01 12:00:00.123 obel[4711:4711] <KXGameCenter.cpp(42)>[Error][KXGC] authentication failed: 3"
//
// Never pass secrets (keys, the device UUID, tokens) to the log.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

extern std::atomic<uint32_t> KXLogActiveSwitch;
extern std::atomic<uint32_t> KXLogLevelMask;

// Module switches and marks of the library's callers.
constexpr uint32_t KXLogSwitchGC = 0xF001;  // "KXGC": Game Center service
constexpr uint32_t KXLogSwitchPM = 0xF004;  // "KXPM": pushed messages
constexpr uint32_t KXLogSwitchPN = 0xF009;  // "KXPN": push-token registration
constexpr uint32_t KXLogSwitchHU = 0xF010;  // "KXHU": HTTP utility

class KXLog {
public:
    // Writes "<file(line)>[Level][mark] message" through the system log when the gate passes.
    static void log(uint32_t moduleSwitch, std::string_view mark, int32_t level, std::string_view file, uint32_t line,
                    std::string_view message);
    // Points standard error at "<application tmp>/logs/<name>" (appending; the folder is made when
    // missing). Refuses an empty name, a name holding "/", ".." or a NUL; answers whether standard error
    // now goes to the file (on failure it is left as it was).
    static bool redirectConsoleToFile(std::string_view name);

    // The gate: the switch is the active one and (level AND mask) equals the level.
    static bool isEnabled(uint32_t moduleSwitch, int32_t level);
    // "Fatal", "Error", "Warn ", "Info ", "Debug" for 1, 2, 4, 8, 16; "None " for anything else.
    static const char* levelName(int32_t level);
};

// printf-style convenience: formats only when the gate passes. The file is the source's base name.
std::string KXLogFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
#define KXLOG(moduleSwitch, mark, level, ...)                                                            \
    do {                                                                                                 \
        if (KXLog::isEnabled((moduleSwitch), (level)))                                                   \
            KXLog::log((moduleSwitch), (mark), (level), __FILE_NAME__, __LINE__, KXLogFormat(__VA_ARGS__)); \
    } while (0)

// The last words of a crashing process: its cause and its stack, in the log, before it ends.
//
// Usage:
//   int main(...) { platform::installCrashLog(); ... }          // once, first thing in the program
//   platform::fatalError("release of an object that is ...");  // a check that cannot go on: log + stack + abort
//
// Once installed, a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT: so also abort(), a failed
// assert() and std::terminate) writes one line naming the signal and then the stack, one frame a line, to
// standard error; an uncaught exception first names its type and message. The signal path allocates
// nothing and takes no lock. Afterwards the signal's earlier disposition (the default, or a sanitizer's
// handler) takes over, so the process still ends as it would have.
//
// A fault raised by an instruction also names the instruction's address and, for SIGSEGV and SIGBUS, the data
// address where the processor tells it. When the instruction lies outside every loaded object (a call through
// a null or dangling function pointer, a virtual call on a freed object), the unwinder has no frame to start
// from there: on x86-64 the stack then starts at the return address on top of the stack, which names the
// caller, and a line says so.
//
// Frames carry function names where the program exports its symbols (the game program is linked so), in
// their linker spelling (`c++filt` reads them); otherwise "program(+0x…)" offsets, which
// `addr2line -f -C -e program 0x…` resolves. Each address but the innermost is one byte into its call.
//
// The handler runs on an alternate signal stack, so a thread that ran out of its own stack is logged too: the
// installing thread has one for the program's life, and every thread the program starts gets its own through
// `platform::startThread` (platform/Threads.h).
#pragma once

#include <cstddef>

namespace platform {

// Installs the handlers (again after someone replaced them; cheap to call twice).
void installCrashLog();

// Writes `message` and the caller's stack to standard error by the signal-safe road.
void logStack(const char* message);

// Writes `message` and the stack, then aborts; the abort does not print the stack a second time.
[[noreturn]] void fatalError(const char* message);

// An alternate signal stack for the calling thread while the object lives, so the crash log's handler has a
// stack to run on when the thread has run out of its own. An alternate stack already in place (a sanitizer's,
// which the sanitizer frees itself when the thread ends) is kept, and the object then does nothing. Made first
// thing in a thread's function (platform::startThread does it) and destroyed as that function returns.
class ThreadSignalStack {
public:
    ThreadSignalStack();
    ~ThreadSignalStack();
    ThreadSignalStack(const ThreadSignalStack&) = delete;
    ThreadSignalStack& operator=(const ThreadSignalStack&) = delete;

    // Whether this object put a stack of its own in place.
    bool ownsStack() const { return _memory != nullptr; }

private:
    void* _memory = nullptr;  // the mapping: a guard page, then the stack
    std::size_t _size = 0;
};

// A moment's calendar date and time of day in the Gregorian calendar, worked out by arithmetic alone (no
// locale, no lock, no allocation), as the log's prefix writes it. `seconds` counts from 1970-01-01 00:00:00 of
// the same clock: UTC, or the local time once its offset from UTC is added.
struct CivilTime {
    long long year;
    int month;  // 1 to 12
    int day;    // 1 to 31
    int hour;
    int minute;
    int second;
};
CivilTime civilTime(long long seconds);

}  // namespace platform

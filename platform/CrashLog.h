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
// Frames carry function names where the program exports its symbols (the game program is linked so), in
// their linker spelling (`c++filt` reads them); otherwise "program(+0x…)" offsets, which
// `addr2line -f -C -e program 0x…` resolves. Each address but the innermost is one byte into its call.
#pragma once

namespace platform {

// Installs the handlers (again after someone replaced them; cheap to call twice).
void installCrashLog();

// Writes `message` and the caller's stack to standard error by the signal-safe road.
void logStack(const char* message);

// Writes `message` and the stack, then aborts; the abort does not print the stack a second time.
[[noreturn]] void fatalError(const char* message);

}  // namespace platform

// The game program: the program and its play harness, composed in harness/ObelMain.h.
#include "harness/ObelMain.h"
#include "platform/CrashLog.h"

#if defined(__SANITIZE_ADDRESS__)
#define OBEL_PROGRAM_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OBEL_PROGRAM_UNDER_SANITIZER 1
#endif
#endif

int main(int argc, char** argv) {
    // First of all, so that a crash anywhere after this leaves its cause and stack in the log. The sanitizer
    // build reports fatal signals with their stacks itself, and its leak scan at exit does not live beside
    // our signal handling, so there the program leaves them to it.
#ifndef OBEL_PROGRAM_UNDER_SANITIZER
    platform::installCrashLog();
#endif
    return obelMain(argc, argv);
}

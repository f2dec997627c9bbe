// The game program: the program and its play harness, composed in harness/ObelMain.h.
#include "harness/ObelMain.h"
#include "platform/CrashLog.h"

int main(int argc, char** argv) {
    // First of all, so that a crash anywhere after this leaves its cause and stack in the log.
    platform::installCrashLog();
    return obelMain(argc, argv);
}

// The threads the program starts: each runs with an alternate signal stack of its own, so a stack overflow on
// it reaches the crash log (platform/CrashLog.h) as one on the main thread does. The stack is freed when the
// thread's function returns.
//
// Usage:
//   std::thread worker = platform::startThread([this] { run(); });
//   platform::startThread([pid] { reap(pid); }).detach();
//
// Every thread of the program's own code starts here (the layout tests hold that). Threads that libraries
// start themselves (the sound server's client, the sound library's mixer, the GL driver's, a decoder's) are
// outside our reach: an overflow on one of those still ends the process without a log.
#pragma once

#include <thread>
#include <utility>

#include "platform/CrashLog.h"

namespace platform {

template <class Body>
std::thread startThread(Body&& body) {
    return std::thread([body = std::forward<Body>(body)]() mutable {
        const ThreadSignalStack signalStack;
        body();
    });
}

}  // namespace platform

#include "director/CCFrameClock.h"

#include <thread>

namespace {
const auto s_epoch = std::chrono::steady_clock::now();
}

double CCRealTimeFrameClock::now() {
    // Offset by one second so that no timestamp is ever 0.
    return 1.0 + std::chrono::duration<double>(std::chrono::steady_clock::now() - s_epoch).count();
}

double CCRealTimeFrameClock::waitForNextFrame(unsigned int frameInterval) {
    using namespace std::chrono;
    const auto period = duration_cast<steady_clock::duration>(duration<double>(kRefreshPeriod * frameInterval));
    const auto current = steady_clock::now();
    if (!_hasLast || current - _last > period * 4) {
        // First frame, or far behind (a stall): start counting from now rather than catching up.
        _last = current;
        _hasLast = true;
    } else {
        _last += period;
        if (_last > current) std::this_thread::sleep_until(_last);
    }
    return now();
}

double CCManualFrameClock::waitForNextFrame(unsigned int frameInterval) {
    _time += _step * frameInterval;
    return _time;
}

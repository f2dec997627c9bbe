// The game program in a real window on a virtual X server, as a person meets it: the program running with
// its output read as it comes (the tests wait on what it reports, never on time), the X server's windows
// through xdotool (find, measure, click with the real pointer) and a picture of the whole screen.
//
//   obeltest::XvfbServer x(800, 1100);
//   wintest::RunningProgram game(obeltest::onDisplay(x.display(), {OBEL_PROGRAM_PATH, "--states", ...}));
//   game.waitForOutput("scene MenuScene", 300);
//   auto w = obeltest::findWindow(x.display(), "^Obel$");         // X, Y, width, height on the screen
//   obeltest::clickAt(x.display(), 320, 540);
//   platform::Image screen = wintest::captureScreen(x.display());
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "TempAppHome.h"
#include "XvfbServer.h"
#include "platform/ImageIO.h"

namespace wintest {

// A running program with its standard output read through a pipe; killed and reaped if still running when
// the object goes.
class RunningProgram {
public:
    explicit RunningProgram(const std::vector<std::string>& args) : _out(spawnWithPipedOutput(args, &_pid)) {}
    ~RunningProgram() {
        if (_pid > 0 && !_reaped) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
        if (_out >= 0) ::close(_out);
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool started() const { return _pid > 0 && _out >= 0; }
    pid_t pid() const { return _pid; }
    const std::string& output() const { return _text; }
    // The signal that ended the program (0 while running, or when it exited).
    int endingSignal() const { return _signal; }

    // Reads output until `needle` shows; `guardSeconds` only ends the wait for a program that never says it.
    bool waitForOutput(const std::string& needle, double guardSeconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(guardSeconds);
        while (_text.find(needle) == std::string::npos) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
            if (left <= 0 || !readSome(static_cast<int>(left))) return false;
        }
        return true;
    }
    // Waits for the exit, reading output meanwhile (a program may exit with its output still open in a child
    // of its own); answers the exit code (-1: killed by a signal, which `endingSignal()` then names, or the
    // guard ran out).
    int waitForExit(double guardSeconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(guardSeconds);
        while (std::chrono::steady_clock::now() < end) {
            readSome(20);
            int status = 0;
            if (::waitpid(_pid, &status, WNOHANG) == _pid) {
                _reaped = true;
                while (readSome(0)) {
                }
                if (WIFSIGNALED(status)) _signal = WTERMSIG(status);
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
        }
        return -1;
    }

private:
    bool readSome(int timeoutMs) {
        pollfd p{_out, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return false;
        char buf[4096];
        const ssize_t n = ::read(_out, buf, sizeof buf);
        if (n <= 0) return false;
        _text.append(buf, static_cast<std::size_t>(n));
        return true;
    }

    pid_t _pid = -1;
    int _out = -1;
    bool _reaped = false;
    int _signal = 0;
    std::string _text;
};

// The whole screen as the X server shows it (empty when the display cannot be opened). In ScreenCapture.cpp,
// which compiles on its own: Xlib's macros (None, Status, True …) must not reach the other sources.
platform::Image captureScreen(const std::string& display);

}  // namespace wintest

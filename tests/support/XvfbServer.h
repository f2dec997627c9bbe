// A virtual X server of a test's own: Xvfb with one screen of a given size, on a display number the server
// picks itself (-displayfd), so tests running side by side never share or collide on one. The server is
// ready when it has written its number; it is stopped and reaped when the object goes.
//
//   obeltest::XvfbServer x(800, 1100);
//   ASSERT_TRUE(x) << x.error();
//   obeltest::ScopedVirtualDisplay on(x.display());   // windows of this process go to ":3"
//
// and the X server's windows through xdotool: a window found by name with its place and size as the server
// has it (not as a toolkit believes it), and the real pointer moved and clicked.
//
//   auto w = obeltest::findWindow(x.display(), "^Obel$");   // x, y, width, height on the screen
//   obeltest::clickAt(x.display(), 320, 540);
//
// Xvfb and xdotool come from the set-up script's package list: a missing one is an error, not a skip.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "TempAppHome.h"

extern char** environ;

namespace obeltest {

class XvfbServer {
public:
    // `readySeconds` bounds the wait for the server's number: a guard against a server that never comes
    // up, not a pause (the wait ends as soon as the number arrives).
    XvfbServer(int width, int height, double readySeconds = 120) {
        int fds[2];
        if (::pipe(fds) != 0) {
            _error = "no pipe for Xvfb's display number";
            return;
        }
        ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        const std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                               std::to_string(width) + "x" + std::to_string(height) + "x24",
                                               "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The server's chatter (missing fonts, keyboard maps) is not the test's output.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawnp(&_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (spawned != 0) {
            _pid = -1;
            ::close(fds[0]);
            _error = "Xvfb cannot be started (is the set-up script's package list installed?)";
            return;
        }
        std::string number;
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(readySeconds);
        while (number.find('\n') == std::string::npos) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
            pollfd p{fds[0], POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) break;
            char buf[32];
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0) break;  // the server ended without a number
            number.append(buf, static_cast<std::size_t>(n));
        }
        ::close(fds[0]);
        if (number.find('\n') == std::string::npos || number.empty() || number[0] < '0' || number[0] > '9') {
            _error = "Xvfb did not report its display";
            stop();
            return;
        }
        _display = ":" + number.substr(0, number.find('\n'));
    }
    ~XvfbServer() { stop(); }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    explicit operator bool() const { return !_display.empty(); }
    const std::string& display() const { return _display; }
    const std::string& error() const { return _error; }

private:
    void stop() {
        if (_pid <= 0) return;
        ::kill(_pid, SIGTERM);
        ::waitpid(_pid, nullptr, 0);
        _pid = -1;
    }

    pid_t _pid = -1;
    std::string _display;
    std::string _error;
};

// The command run with the virtual display and without the tests' offscreen video driver.
inline std::vector<std::string> onDisplay(const std::string& display, std::vector<std::string> command) {
    std::vector<std::string> args = {"env", "-u", "SDL_VIDEODRIVER", "DISPLAY=" + display};
    args.insert(args.end(), command.begin(), command.end());
    return args;
}

// The same for this process, for a scope: windows it opens go to the virtual display.
class ScopedVirtualDisplay {
public:
    explicit ScopedVirtualDisplay(const std::string& display) {
        _env.emplace_back(std::make_unique<ScopedEnv>("DISPLAY", display));
        _env.emplace_back(std::make_unique<ScopedEnv>("SDL_VIDEODRIVER", std::nullopt));
    }

private:
    std::vector<std::unique_ptr<ScopedEnv>> _env;
};

struct ScreenRect {
    long x = 0, y = 0, width = 0, height = 0;
};

// The first mapped window whose name matches `namePattern` (xdotool's search), with its place and size on
// the screen; nullopt when there is none.
// A busy Xvfb now and then refuses a connection (the next one goes through): xdotool is asked again, a few
// times at most, when it could not talk to the server.
inline ProgramRun runXdotool(const std::string& display, const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ProgramRun run;
    for (int attempt = 0; attempt < 5; ++attempt) {
        run = runProgram(onDisplay(display, command));
        if (run.exitCode == 0) break;
    }
    return run;
}

inline std::optional<ScreenRect> findWindow(const std::string& display, const std::string& namePattern) {
    const ProgramRun search = runXdotool(display, {"search", "--onlyvisible", "--name", namePattern});
    std::istringstream ids(search.out);
    std::string id;
    if (search.exitCode != 0 || !(ids >> id)) return std::nullopt;
    const ProgramRun geometry = runXdotool(display, {"getwindowgeometry", "--shell", id});
    if (geometry.exitCode != 0) return std::nullopt;
    ScreenRect r;
    std::istringstream lines(geometry.out);
    std::string line;
    int found = 0;
    while (std::getline(lines, line)) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        const long value = std::strtol(line.c_str() + eq + 1, nullptr, 10);
        if (key == "X") r.x = value, ++found;
        else if (key == "Y") r.y = value, ++found;
        else if (key == "WIDTH") r.width = value, ++found;
        else if (key == "HEIGHT") r.height = value, ++found;
    }
    if (found != 4) return std::nullopt;
    return r;
}

// Moves the real pointer there (waiting until the server has moved it) and clicks the left button.
inline bool clickAt(const std::string& display, long x, long y) {
    return runXdotool(display, {"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"}).exitCode == 0;
}

}  // namespace obeltest

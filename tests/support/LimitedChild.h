// Running code or a program in a child process under limits, for tests of what happens when a write fails:
// a file-size limit (RLIMIT_FSIZE, with SIGXFSZ ignored, so a write past the limit fails with EFBIG as it
// would on a full disk; never a system device such as /dev/full, which a machine may lack) and a time
// limit (an alarm, kept across exec, so a write that would block on a FIFO ends the child instead of the
// test run).
//
//   int code = runLimited([&] { return write(...) ? 0 : 1; }, LimitedRun{.fileSizeBytes = 0});
//   LimitedProgram r = runProgramLimited({program, "--shot", "1:x.png"}, LimitedRun{.fileSizeBytes = 4096});
//   r.exitCode, r.out, r.err
// The child of runLimited runs in a copy of the test process: only code that needs no other thread (no GL).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

struct LimitedRun {
    rlim_t fileSizeBytes = RLIM_INFINITY;  // the largest size any file of the child may reach
    unsigned timeoutSeconds = 120;          // the child is killed (SIGALRM) after this long
    std::string stdoutFile{};               // runProgramLimited: standard output into this file, not a pipe
    std::vector<std::string> environment{}; // runProgramLimited: "NAME=value" set for the program
};

namespace limitedchild {
inline void applyLimits(const LimitedRun& limits) {
    ::signal(SIGXFSZ, SIG_IGN);
    if (limits.fileSizeBytes != RLIM_INFINITY) {
        const struct rlimit r {limits.fileSizeBytes, limits.fileSizeBytes};
        if (::setrlimit(RLIMIT_FSIZE, &r) != 0) ::_exit(125);
    }
    ::alarm(limits.timeoutSeconds);
}
inline int statusOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status); }
}  // namespace limitedchild

// Runs `body` in a forked child under the limits and answers its return value (0 … 255), −signal when it
// was killed (−SIGALRM: it ran out of time), or −1000 when the child could not be started.
inline int runLimited(const std::function<int()>& body, const LimitedRun& limits = {}) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        limitedchild::applyLimits(limits);
        ::_exit(body() & 0xFF);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1000;
    return limitedchild::statusOf(status);
}

struct LimitedProgram {
    int exitCode = -1000;  // as runLimited answers
    std::string out, err;  // standard output and standard error
};

// Runs a program (argv[0] a path) under the limits with its standard output and standard error collected.
inline LimitedProgram runProgramLimited(const std::vector<std::string>& args, const LimitedRun& limits = {}) {
    LimitedProgram run;
    int out[2], err[2];
    if (args.empty() || ::pipe2(out, O_CLOEXEC) != 0) return run;
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return run;
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int file = limits.stdoutFile.empty()
                             ? -1
                             : ::open(limits.stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (!limits.stdoutFile.empty() && file < 0) ::_exit(126);
        ::dup2(file >= 0 ? file : out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        limitedchild::applyLimits(limits);
        for (const std::string& e : limits.environment) ::putenv(const_cast<char*>(e.c_str()));
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    // Both pipes are read as they fill, so a child writing much to one never waits on the other.
    struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* into[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0) {
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                into[i]->append(buf, static_cast<std::size_t>(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (const struct pollfd& f : fds)
        if (f.fd >= 0) ::close(f.fd);
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid) run.exitCode = limitedchild::statusOf(status);
    return run;
}

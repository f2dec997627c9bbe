// What the tests of the programs share: the programs' built paths by name, a temporary folder, and running
// several programs at once, each with its standard output and standard error collected into files of a
// folder (the sanitizer build starts a program slowly, so the tests start theirs side by side).
//
//   ProgramTempFolder temp;                                     // removed with everything in it
//   std::vector<ProgramResult> r = runSideBySide({{programPath("arls"), "--bad"}}, temp.path());
//   r[0].exitCode; r[0].out; r[0].err;
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "ProgramPaths.h"  // kProgramPaths: name → built file, written by the build

extern char** environ;

// The built program of that name ("" when this build has none).
inline std::string programPath(const std::string& name) {
    const auto it = kProgramPaths.find(name);
    return it == kProgramPaths.end() ? std::string() : it->second;
}

// A folder of the test's own below /tmp, removed with its contents; path() is "" when none could be made.
class ProgramTempFolder {
public:
    ProgramTempFolder() {
        char pattern[] = "/tmp/obel-programs-XXXXXX";
        const char* dir = ::mkdtemp(pattern);
        _path = dir ? dir : "";
    }
    ~ProgramTempFolder() {
        std::error_code ec;
        if (!_path.empty()) std::filesystem::remove_all(_path, ec);
    }
    ProgramTempFolder(const ProgramTempFolder&) = delete;
    ProgramTempFolder& operator=(const ProgramTempFolder&) = delete;
    const std::string& path() const { return _path; }

private:
    std::string _path;
};

struct ProgramResult {
    int exitCode = -1;  // −1: it did not start, did not exit normally or was stopped after the time limit
    std::string out, err;
};

namespace programruns {

inline std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Starts one program with its output into `outPath` and `errPath`; -1 when it cannot be started.
inline pid_t startLogged(const std::vector<std::string>& args, const std::string& outPath, const std::string& errPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (args.empty() || posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

}  // namespace programruns

// Runs the commands (each starting with the program's path), at most `together` at a time, each stopped
// after `limitSeconds`. Output files go into `logFolder` (which must exist).
inline std::vector<ProgramResult> runSideBySide(const std::vector<std::vector<std::string>>& commands,
                                                const std::string& logFolder, std::size_t together = 8,
                                                double limitSeconds = 300) {
    std::vector<ProgramResult> results(commands.size());
    for (std::size_t first = 0; first < commands.size(); first += together) {
        const std::size_t end = std::min(commands.size(), first + together);
        std::vector<pid_t> pids;
        for (std::size_t i = first; i < end; ++i) {
            const std::string base = logFolder + "/" + std::to_string(i);
            pids.push_back(programruns::startLogged(commands[i], base + ".out", base + ".err"));
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
        for (std::size_t k = 0; k < pids.size(); ++k) {
            const pid_t pid = pids[k];
            if (pid <= 0) continue;
            int status = 0;
            pid_t done = 0;
            while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (done == 0) {  // past the limit: stop this program (ours, by its id) and collect it
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                continue;
            }
            if (done == pid && WIFEXITED(status)) results[first + k].exitCode = WEXITSTATUS(status);
        }
        for (std::size_t i = first; i < end; ++i) {
            const std::string base = logFolder + "/" + std::to_string(i);
            results[i].out = programruns::fileText(base + ".out");
            results[i].err = programruns::fileText(base + ".err");
        }
    }
    return results;
}

// A temporary application home (Documents, Library, tmp, the keychain) for one test, removed afterwards;
// optionally with a bundle folder of the test's own. Also helpers to set environment variables for a
// scope, to read and write whole files, and to run a program and collect its output.
//
//   TempAppHome home;                         // platform::applicationDocumentsPath() is now below it
//   home.path();  home.bundle();              // the bundle folder is empty until the test fills it
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/AppFolders.h"

extern char** environ;

class TempAppHome {
public:
    explicit TempAppHome(const std::string& bundle = std::string()) {
        // A folder of its own or none: with no folder the test stops (a fixture that throws fails its
        // test) rather than writing into a shared, guessable one.
        std::string pattern = (std::filesystem::temp_directory_path() / "obel-home-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("TempAppHome: cannot make a temporary folder");
        _root = pattern;
        _home = _root + "/home";
        _bundle = bundle.empty() ? _root + "/bundle" : bundle;
        std::filesystem::create_directories(_root + "/bundle");
        _scope.emplace(_home, _bundle);
    }
    ~TempAppHome() {
        _scope.reset();
        std::error_code ec;
        std::filesystem::remove_all(_root, ec);
    }
    TempAppHome(const TempAppHome&) = delete;
    TempAppHome& operator=(const TempAppHome&) = delete;

    const std::string& root() const { return _root; }
    const std::string& path() const { return _home; }
    const std::string& bundle() const { return _bundle; }

private:
    std::string _root, _home, _bundle;
    std::optional<platform::ScopedApplicationHome> _scope;
};

// Sets (or, with nullopt, unsets) an environment variable for a scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : _name(name) {
        if (const char* old = std::getenv(name)) _saved = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (_saved) ::setenv(_name.c_str(), _saved->c_str(), 1);
        else ::unsetenv(_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string _name;
    std::optional<std::string> _saved;
};

// A whole file's bytes ("" when unreadable), and writing one.
inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
inline void put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

struct ProgramRun {
    int exitCode = -1;  // −1 when it did not exit normally
    std::string out;    // standard output
};

// Starts a program (found on PATH when the name has no "/") with its standard output into a pipe and its
// standard error passed through. Answers the pipe's read end (the caller closes it) and sets `*pid`; -1 and
// pid -1 when the pipe or the start fails. Both ends are close-on-exec, so a program another thread starts
// meanwhile holds neither (a write end it held would keep this reader from its end of file until it ended).
inline int spawnWithPipedOutput(const std::vector<std::string>& args, pid_t* pid) {
    *pid = -1;
    int fds[2];
    if (args.empty() || ::pipe2(fds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (posix_spawnp(pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) *pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    return fds[0];
}

// Runs a program to its end with its standard output collected and its standard error passed through.
inline ProgramRun runProgram(const std::vector<std::string>& args) {
    ProgramRun run;
    pid_t pid = -1;
    const int out = spawnWithPipedOutput(args, &pid);
    if (out < 0) return run;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(out, buf, sizeof buf)) > 0) run.out.append(buf, static_cast<std::size_t>(n));
    ::close(out);
    if (pid < 0) return run;
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

// Runs a program to its end with its standard error joined to its standard output in one text.
inline ProgramRun runProgramJoined(std::vector<std::string> args) {
    args.insert(args.begin(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1"});
    return runProgram(args);
}

// The loopback stand-in started for one test, short time-outs, and a main-queue pump with a bound.
#pragma once

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>

#include "GameServerStandin.h"
#include "platform/HTTP.h"
#include "support/MainQueue.h"
#include "support/NSObject.h"
#include "support/SharedInstances.h"

constexpr const char* kTestScorePrefix = "TESTPFX09";
constexpr const char* kTestBulletinPrefix = "TESTBULLETINPFX018";

inline platform::HttpRequest GET(std::string url) {
    platform::HttpRequest r;
    r.url = std::move(url);
    return r;
}
inline platform::HttpRequest POST(std::string url, std::vector<uint8_t> body) {
    platform::HttpRequest r;
    r.url = std::move(url);
    r.method = "POST";
    r.body = std::move(body);
    return r;
}

// Captures what the process writes to standard error while it lives.
class StderrCapture {
public:
    StderrCapture() {
        std::fflush(stderr);
        _file = std::tmpfile();
        _saved = ::dup(2);
        ::dup2(::fileno(_file), 2);
    }
    std::string finish() {
        std::fflush(stderr);
        ::dup2(_saved, 2);
        ::close(_saved);
        std::string out;
        std::rewind(_file);
        for (int c; (c = std::fgetc(_file)) != EOF;) out += static_cast<char>(c);
        std::fclose(_file);
        return out;
    }

private:
    std::FILE* _file = nullptr;
    int _saved = -1;
};


// The loopback stand-in and the HTTP settings that point at it (the test key prefixes, short time-outs),
// for any fixture that talks to the stand-in.
class StandinServer {
protected:
    // Starts the stand-in and points the settings at it; false when it could not listen.
    bool startStandin() {
        if (!server.start()) return false;
        platform::HttpSettings s;
        s.gameServerBase = server.base();
        s.makerServiceBase = server.base();
        s.scoreKeyPrefix = kTestScorePrefix;
        s.bulletinKeyPrefix = kTestBulletinPrefix;
        s.connectTimeoutMs = 2000;
        s.totalTimeoutMs = 3000;
        settings.emplace(s);
        return true;
    }
    // Stops the stand-in and puts the settings back as they were.
    void stopStandin() {
        server.stop();
        settings.reset();
    }

    standin::GameServerStandin server{{kTestScorePrefix, kTestBulletinPrefix}};
    std::optional<platform::ScopedHttpSettings> settings;
};

class OnlineTest : public ::testing::Test, protected StandinServer {
protected:
    void SetUp() override {
        MainQueue::setMainThread();
        ASSERT_TRUE(startStandin());
    }
    void TearDown() override {
        // No worker outlives its test.
        EXPECT_TRUE(pumpUntil([] { return platform::runningWorkers() == 0; }, 5000));
        stopStandin();
        MainQueue::drain();
    }
    void setSettings(const std::function<void(platform::HttpSettings&)>& change) {
        platform::HttpSettings s = platform::httpSettings();
        change(s);
        platform::setHttpSettings(s);
    }
    // Drains the main queue until the condition holds or the bound has passed.
    static bool pumpUntil(const std::function<bool()>& done, int maxMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
        for (;;) {
            AutoreleasePool pool;
            MainQueue::drain();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // A loopback port nobody listens on.
    static int closedPort() {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
        ::close(fd);
        return ntohs(a.sin_port);
    }
};

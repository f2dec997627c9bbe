// gameserver-standin: serves the loopback stand-in of the game server for a bounded time, so the game can
// be pointed at it by hand (OBEL_GAME_SERVER=<printed address> OBEL_MAKER_SERVICE=<same>).
//
//   gameserver-standin --score-prefix TESTPFX09 --bulletin-prefix TESTBULLETINPFX018 --seconds 120
//       [--lenient] [--push-message message.plist] [--max-requests 500]
// Prints "http://127.0.0.1:<port>" on the first line, then one line per request when it stops.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "GameServerStandin.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
    standin::GameServerStandin::Config config;
    long seconds = 60;
    std::string pushFile;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!std::strcmp(a, "--lenient")) {
            config.strict = false;
        } else if (v && !std::strcmp(a, "--score-prefix")) {
            config.scorePrefix = v, ++i;
        } else if (v && !std::strcmp(a, "--bulletin-prefix")) {
            config.bulletinPrefix = v, ++i;
        } else if (v && !std::strcmp(a, "--seconds")) {
            seconds = std::strtol(v, nullptr, 10), ++i;
        } else if (v && !std::strcmp(a, "--max-requests")) {
            config.maxRequests = std::strtoul(v, nullptr, 10), ++i;
        } else if (v && !std::strcmp(a, "--push-message")) {
            pushFile = v, ++i;
        } else {
            std::fprintf(stderr,
                         "usage: gameserver-standin [--score-prefix P] [--bulletin-prefix P] [--seconds N (1..3600)]\n"
                         "                          [--max-requests N] [--lenient] [--push-message file.plist]\n");
            return 2;
        }
    }
    if (seconds < 1 || seconds > 3600) seconds = 60;
    standin::GameServerStandin server(config);
    if (!pushFile.empty()) {
        std::ifstream in(pushFile, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "gameserver-standin: cannot read %s\n", pushFile.c_str());
            return 1;
        }
        server.setPushMessage(bytes.substr(0, 1u << 20));
    }
    if (!server.start()) {
        std::fprintf(stderr, "gameserver-standin: cannot bind 127.0.0.1\n");
        return 1;
    }
    std::printf("%s\n", server.base().c_str());
    std::fflush(stdout);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    for (long t = 0; t < seconds * 10 && !g_stop; ++t) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.stop();
    for (const auto& r : server.requests())
        std::printf("%s %s%s\n", r.method.c_str(), r.target.c_str(),
                    r.json.is_null() ? "" : (" " + r.json.dump()).c_str());
    return 0;
}

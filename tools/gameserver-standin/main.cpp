// gameserver-standin: serves the loopback stand-in of the game server for a bounded time, so the game can
// be pointed at it by hand (OBEL_GAME_SERVER=<printed address> OBEL_MAKER_SERVICE=<same>).
//
//   gameserver-standin --score-prefix TESTPFX09 --bulletin-prefix TESTBULLETINPFX018 --seconds 120
//       [--lenient] [--push-message message.plist] [--max-requests 500]
// Prints "http://127.0.0.1:<port>" on the first line, then one line per request when it stops.
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "GameServerStandin.h"
#include "platform/CommandLine.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
    standin::GameServerStandin::Config config;
    long seconds = 60, maxRequests = static_cast<long>(config.maxRequests);
    std::string pushFile;
    platform::CommandLine cl("gameserver-standin",
                             "usage: gameserver-standin [--score-prefix P] [--bulletin-prefix P] [--seconds N (1..3600)]\n"
                             "                          [--max-requests N] [--lenient] [--push-message file.plist]\n");
    // A number of seconds outside 1..3600 falls back to 60, as it always has.
    cl.flag("--lenient", [&] { config.strict = false; })
        .text("--score-prefix", "P", &config.scorePrefix)
        .text("--bulletin-prefix", "P", &config.bulletinPrefix)
        .integer("--seconds", "N", &seconds, LONG_MIN, LONG_MAX)
        .integer("--max-requests", "N", &maxRequests, 0, LONG_MAX)
        .text("--push-message", "file.plist", &pushFile);
    if (const std::optional<int> exit = cl.parse(argc, argv)) return *exit;
    config.maxRequests = static_cast<decltype(config.maxRequests)>(maxRequests);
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

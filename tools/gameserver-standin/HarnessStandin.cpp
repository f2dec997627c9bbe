// The game program's server stand-in for harness runs (--server standin[:FIXTURE]): this library's loopback
// server behind the harness's interface, registered before main runs. Compiled into the game program only.
#include <nlohmann/json.hpp>

#include "GameServerStandin.h"
#include "harness/ServerStandin.h"

namespace {

class HarnessServer : public harness::ServerStandin {
public:
    // The bare values follow Config's member order: the two prefixes, strict checking on, and at
    // most 500 requests.
    explicit HarnessServer(const harness::ServerFixture& f) : _server({f.scorePrefix, f.bulletinPrefix, true, 500}) {
        // parse is told not to throw, so malformed fixture JSON becomes a discarded value and not
        // an exception in the constructor.
        for (const harness::ServerFixture::Answer& a : f.answers)
            _server.setEncipheredAnswer(a.path, a.method, nlohmann::json::parse(a.json, nullptr, false));
        _server.setPushMessage(f.pushMessage);
    }
    bool start() { return _server.start(); }
    std::string base() const override { return _server.base(); }
    std::vector<std::string> requestLines() const override {
        std::vector<std::string> lines;
        for (const standin::Recorded& r : _server.requests()) {
            nlohmann::json query = nlohmann::json::object();
            for (const auto& [k, v] : r.query) query[k] = v;
            nlohmann::json line = {{"method", r.method}, {"path", r.path}, {"query", query}};
            // A deciphered request is logged whole with its check result. Any other non-empty body
            // is reported by size alone, so raw bytes stay out of the log.
            if (!r.json.is_null()) {
                line["request"] = r.json;
                line["check"] = r.checkPassed;
            } else if (!r.body.empty()) {
                line["bodyBytes"] = r.body.size();
            }
            // The replace handler puts U+FFFD where a string is not valid UTF-8; the default
            // handler would throw on such a query or path.
            lines.push_back(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        }
        return lines;
    }
    void stop() override { _server.stop(); }

private:
    standin::GameServerStandin _server;
};

// Initialising this constant runs the lambda, which is what registers the maker.
const bool registered = [] {
    harness::setServerStandinMaker([](const harness::ServerFixture& f, std::string* error) -> std::unique_ptr<harness::ServerStandin> {
        auto server = std::make_unique<HarnessServer>(f);
        // On failure the unique_ptr frees the server, and the caller gets null plus a message if
        // it passed a place for one.
        if (!server->start()) {
            if (error) *error = "the server stand-in cannot listen on 127.0.0.1";
            return nullptr;
        }
        return server;
    });
    return true;
}();

}  // namespace

// The game-server stand-in of a harness run (--server standin[:FIXTURE]): a loopback server started inside
// the run, whose address becomes the score, bulletin, pushed-message and token clients' setting, and whose
// requests the run records (--log server:FILE). The server itself is the tools' stand-in: the program
// registers a maker for it, so the harness stays below the tools.
//
// A fixture is a JSON object (at most 1 MiB); every key is optional, any other key is refused:
//   {
//     "bulletins": [{"title": "News", "content": "Hello", "m": 1, "t": 1, "id": 1}],   // bulletin records
//     "gifts":     [{"title": "Gift", "content": "Gold", "m": 2, "t": 2, "id": 7, "p": {"1": 100}}],
//     "friends":   [{"i": "f1", "x": 12, "c": 3400}],  // a friend's id, reach index and score
//     "scores":    [{"l": "1", "c": 5810, "t": 3}],   // the player's level records on the server
//     "pushMessage": "<?xml ...?><plist>...</plist>",  // the pushed-message answer (property list text)
//     "scorePrefix": "…", "bulletinPrefix": "…"        // the key prefixes of the enciphered exchanges
//   }
// Answers: bulletin method 1 the bulletins then the gifts, other bulletin methods an empty list; score
// method 2 the friends' reach ({"i", "x"}), 3 their scores ({"i", "c"}), 4 the scores, 1 {"m": 1}.
//
//   harness::ServerFixture f;
//   if (!harness::readServerFixture("fixture.json", f, &error)) ...;    // exit 2
//   auto server = harness::makeServerStandin(f, &error);                 // nullptr with a message
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace harness {

constexpr const char* kStandinScorePrefix = "OBELHARNESSSCORE";
constexpr const char* kStandinBulletinPrefix = "OBELHARNESSBULLETIN";

struct ServerFixture {
    struct Answer {
        std::string path;  // "/bulletin/api.php" or "/ios/scoredb/api.php"
        int method = 0;    // the request's "m"
        std::string json;  // the answer, enciphered by the server
    };
    std::string scorePrefix = kStandinScorePrefix;
    std::string bulletinPrefix = kStandinBulletinPrefix;
    std::vector<Answer> answers;
    std::string pushMessage;  // "" : an empty answer
};

// Reads a fixture file; false with a message naming the file and what is wrong.
bool readServerFixture(const std::string& file, ServerFixture& out, std::string* error);
// The answers of an empty fixture (every method answered with no records).
ServerFixture emptyServerFixture();

class ServerStandin {
public:
    virtual ~ServerStandin() = default;
    // "http://127.0.0.1:PORT".
    virtual std::string base() const = 0;
    // The requests so far, oldest first, each one JSON object: method, path, query, the deciphered body of
    // an enciphered exchange ("request") and whether its check value matched ("check").
    virtual std::vector<std::string> requestLines() const = 0;
    virtual void stop() = 0;
};

using ServerStandinMaker = std::function<std::unique_ptr<ServerStandin>(const ServerFixture&, std::string* error)>;
// Set once by the program; without it --server is refused.
void setServerStandinMaker(ServerStandinMaker maker);
std::unique_ptr<ServerStandin> makeServerStandin(const ServerFixture& fixture, std::string* error);

}  // namespace harness

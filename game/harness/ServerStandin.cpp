#include "harness/ServerStandin.h"

#include <cstdint>
#include <vector>

#include "platform/FileRead.h"
#include "support/Value.h"

namespace harness {
namespace {

constexpr std::size_t kMaxFixtureBytes = 1u << 20;

// A function-local static is built on first use, so a maker can be registered even while other
// static objects are still being initialised.
ServerStandinMaker& maker() {
    static ServerStandinMaker m;
    return m;
}

Value dictionaryOf(std::initializer_list<std::pair<const char*, Value>> entries) {
    Value d = Value::dictionary();
    for (const auto& [k, v] : entries) d.set(k, v);
    return d;
}

// The answers of every method from the fixture's lists.
void fillAnswers(ServerFixture& f, const Value& bulletins, const Value& gifts, const Value& friends, const Value& scores) {
    Value news = Value::array();
    for (const Value& b : bulletins.asArray()) news.append(b);
    for (const Value& g : gifts.asArray()) news.append(g);
    f.answers.push_back({"/bulletin/api.php", 1, news.toJSONString()});
    for (int m = 2; m <= 5; ++m) f.answers.push_back({"/bulletin/api.php", m, "[]"});
    // Each friend is split over two answers that share its id: {"i": "f1", "x": 12, "c": 3400}
    // gives {"i": "f1", "x": 12} to method 2 and {"i": "f1", "c": 3400} to method 3.
    Value reach = Value::array(), friendScores = Value::array();
    for (const Value& fr : friends.asArray()) {
        reach.append(dictionaryOf({{"i", fr["i"]}, {"x", fr["x"]}}));
        friendScores.append(dictionaryOf({{"i", fr["i"]}, {"c", fr["c"]}}));
    }
    Value records = Value::array();
    for (const Value& s : scores.asArray()) records.append(s);
    f.answers.push_back({"/ios/scoredb/api.php", 1, dictionaryOf({{"m", Value(1)}}).toJSONString()});
    // From here on the record list travels under "r" beside the echoed method number; with no
    // records "r" is still present, as an empty list.
    f.answers.push_back({"/ios/scoredb/api.php", 2, dictionaryOf({{"m", Value(2)}, {"r", reach}}).toJSONString()});
    f.answers.push_back({"/ios/scoredb/api.php", 3, dictionaryOf({{"m", Value(3)}, {"r", friendScores}}).toJSONString()});
    f.answers.push_back({"/ios/scoredb/api.php", 4, dictionaryOf({{"m", Value(4)}, {"r", records}}).toJSONString()});
}

}  // namespace

ServerFixture emptyServerFixture() {
    ServerFixture f;
    fillAnswers(f, Value::array(), Value::array(), Value::array(), Value::array());
    return f;
}

bool readServerFixture(const std::string& file, ServerFixture& out, std::string* error) {
    auto fail = [&](const std::string& m) {
        if (error) *error = "the server fixture " + file + ": " + m;
        return false;
    };
    std::vector<uint8_t> bytes;
    const platform::FileRead r = platform::readFile(file, kMaxFixtureBytes, bytes);
    if (r != platform::FileRead::Ok) return fail(platform::describe(r));
    bool ok = false;
    const Value v = Value::fromJSONString(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &ok);
    // Parsing alone is not enough: a file holding [] is valid JSON but has no keys to look up.
    if (!ok || !v.isDictionary()) return fail("not a JSON object");
    // Refusing unknown keys means a misspelt "friend" is reported instead of quietly giving a run
    // without friends.
    for (const auto& [key, value] : v.asDictionary()) {
        if (key == "bulletins" || key == "gifts" || key == "friends" || key == "scores") {
            if (!value.isArray()) return fail("\"" + key + "\" is not a list");
            for (const Value& item : value.asArray())
                if (!item.isDictionary()) return fail("an entry of \"" + key + "\" is not an object");
        } else if (key == "pushMessage" || key == "scorePrefix" || key == "bulletinPrefix") {
            if (!value.isString()) return fail("\"" + key + "\" is not a text");
        } else {
            return fail("unknown key \"" + key + "\" (bulletins, gifts, friends, scores, pushMessage, scorePrefix, bulletinPrefix)");
        }
    }
    for (const Value& fr : v["friends"].asArray())
        if (!fr["i"].isString() || !fr["x"].isInteger() || !fr["c"].isInteger())
            return fail("a friend wants \"i\" (text), \"x\" and \"c\" (whole numbers)");
    // The result is built aside and moved out at the end, so a failed read leaves the caller's
    // fixture as it was.
    ServerFixture f;
    // The prefixes have defaults in the struct, so they are replaced only when the file names
    // them.
    if (v.contains("scorePrefix")) f.scorePrefix = v["scorePrefix"].asString();
    if (v.contains("bulletinPrefix")) f.bulletinPrefix = v["bulletinPrefix"].asString();
    f.pushMessage = v["pushMessage"].asString();
    fillAnswers(f, v["bulletins"], v["gifts"], v["friends"], v["scores"]);
    out = std::move(f);
    return true;
}

void setServerStandinMaker(ServerStandinMaker m) { maker() = std::move(m); }

std::unique_ptr<ServerStandin> makeServerStandin(const ServerFixture& fixture, std::string* error) {
    if (!maker()) {
        if (error) *error = "this program has no server stand-in";
        return nullptr;
    }
    return maker()(fixture, error);
}

}  // namespace harness

/*
 * Builds a player's record from JSON text and can write it out as a save file. `read` parses the
 * text; a RecordReader then goes down the parsed tree, checks types and ranges, and fills a fresh
 * record that is handed over only when the whole of it passed. On the way down it keeps a stack of
 * path parts. The first failure turns that stack into a message, for which TextWalk goes through
 * the raw text again to find the line. `install` is a separate call, so reading alone changes
 * nothing on disk.
 */
#include "SaveLoad.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "GameDataManager.h"
#include "GameSaveInfos.h"
#include "SaveFile.h"
#include "StorePendingOrders.h"
#include "platform/FileRead.h"
#include "support/CCArray.h"
#include "support/NSArray.h"
#include "support/NSDate.h"
#include "support/NSDictionary.h"
#include "support/NSNumber.h"
#include "support/NSString.h"
#include "support/Value.h"

namespace SaveLoad {
namespace {

// A step of a path: a member's key, or a list's index.
struct PathPart {
    // Both constructors are implicit, so `At at(*this, k)` and `At at(*this, i)` choose the kind
    // by the argument's type. Literals are wrapped in std::string by the callers, because going
    // from a char pointer to PathPart would take two user-defined conversions, and C++ makes only
    // one by itself.
    PathPart(std::string k) : key(std::move(k)) {}
    PathPart(std::size_t i) : index(i), isIndex(true) {}
    std::string key;
    std::size_t index = 0;
    bool isIndex = false;
};
// Held in 64 bits, so that range checks compare before anything is narrowed.
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t kLevelCount = GameSaveInfos::kWorldCount * GameSaveInfos::kLevelsPerWorld;
// Dates from 1970 to 2100, as seconds since 1970.
constexpr double kLatestDate = 4102444800.0;
// Counted in bytes, not characters: 2000 characters of three UTF-8 bytes each make 6000 and are
// too long.
constexpr std::size_t kMaxTextBytes = 4096;

// ---------------------------------------------------------------------------------------------------
// Where a value stands in the text, for the message only. The text was accepted by the JSON parser
// already, so this walk only skips what it does not follow; it never recurses.

class TextWalk {
public:
    // The text is viewed, not copied, and must outlive the walk.
    explicit TextWalk(std::string_view t) : _t(t) {}

    // The line (from 1) of the value at the path; the line of the innermost part found when the text does
    // not hold it (a duplicate key, say).
    int lineOf(const std::vector<PathPart>& path) {
        // `_i` is the cursor all the helpers share. Each starts where it stands and leaves it
        // behind what it took, while enter leaves it on the value found, so the next part of the
        // path is looked up inside that value.
        _i = 0;
        space();
        for (const PathPart& part : path) {
            if (!enter(part)) break;
        }
        int line = 1;
        for (std::size_t k = 0; k < _i && k < _t.size(); ++k)
            if (_t[k] == '\n') ++line;
        return line;
    }

private:
    bool at(char c) const { return _i < _t.size() && _t[_i] == c; }
    void space() {
        while (_i < _t.size() && (_t[_i] == ' ' || _t[_i] == '\t' || _t[_i] == '\n' || _t[_i] == '\r')) ++_i;
    }
    // A string at _i, decoded (escapes included); _i after it.
    std::string text() {
        std::string out;
        ++_i;  // the quote
        while (_i < _t.size() && _t[_i] != '"') {
            char c = _t[_i++];
            // A backslash with nothing after it is kept as a plain character instead of reading
            // past the end.
            if (c != '\\' || _i >= _t.size()) {
                out += c;
                continue;
            }
            c = _t[_i++];
            switch (c) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'u': {
                    uint32_t cp = hex4();
                    if (cp >= 0xD800 && cp < 0xDC00 && _i + 1 < _t.size() && _t[_i] == '\\' && _t[_i + 1] == 'u') {
                        _i += 2;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (hex4() - 0xDC00);
                    }
                    utf8(cp, out);
                    break;
                }
                // The quote, the backslash and the slash stand for themselves after a backslash.
                default: out += c; break;
            }
        }
        ++_i;  // the closing quote
        return out;
    }
    uint32_t hex4() {
        uint32_t v = 0;
        for (int k = 0; k < 4 && _i < _t.size(); ++k, ++_i) {
            const char c = _t[_i];
            // Setting bit 0x20 turns an upper-case letter into a lower-case one, so 'C' becomes
            // 'c' and counts 2 + 10 = 12. Other characters are not tested for, as the parser has
            // accepted the escape already.
            v = v * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        }
        return v;
    }
    static void utf8(uint32_t cp, std::string& out) {
        // The lead byte tells the length and each later byte carries six bits. 0xE9 lies below
        // 0x800 and becomes 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    // Skips one value, nesting counted without recursion.
    void skip() {
        // A plain value leaves the depth at 0 and ends after one pass; a container keeps the loop
        // going up to its own closing bracket. For [1,{"a":2}] the depth goes 1, 2, 1, 0.
        int depth = 0;
        do {
            space();
            if (_i >= _t.size()) return;
            const char c = _t[_i];
            if (c == '"') {
                // Taken as a whole string, so that brackets and commas inside the quotes are not
                // counted.
                text();
            } else if (c == '{' || c == '[') {
                ++depth;
                ++_i;
            } else if (c == '}' || c == ']') {
                --depth;
                ++_i;
            } else if (c == ',' || c == ':') {
                ++_i;
            } else {
                while (_i < _t.size() && std::string_view(",]} \t\r\n").find(_t[_i]) == std::string_view::npos) ++_i;
            }
        } while (depth > 0);
    }
    // Moves _i to the value of the member or element; false (with _i on its container) when absent.
    bool enter(const PathPart& part) {
        // Kept because the search moves the cursor through the members; when nothing matches,
        // lineOf still needs the place of the container.
        const std::size_t container = _i;
        if (!part.isIndex) {
            const std::string* key = &part.key;
            if (!at('{')) return false;
            ++_i;
            for (;;) {
                space();
                // An empty object shows its closing brace here, which ends the search.
                if (!at('"')) break;
                const std::string k = text();
                space();
                if (at(':')) ++_i;
                space();
                // Of two members with the same key the first one in the text is taken.
                if (k == *key) return true;
                skip();
                space();
                if (!at(',')) break;
                ++_i;
            }
        } else {
            const std::size_t index = part.index;
            if (!at('[')) return false;
            ++_i;
            for (std::size_t n = 0;; ++n) {
                space();
                // The end is tested before the index. Otherwise element 0 of an empty list would
                // be found on the closing bracket.
                if (at(']') || _i >= _t.size()) break;
                if (n == index) return true;
                skip();
                space();
                if (!at(',')) break;
                ++_i;
            }
        }
        _i = container;
        return false;
    }

    std::string_view _t;
    std::size_t _i = 0;
};

// ---------------------------------------------------------------------------------------------------
// The checks, field by field.

bool isIdentifier(const std::string& s) {
    // The casts are needed because std::isalpha and std::isalnum take only the values of an
    // unsigned char or EOF, and a plain char from a UTF-8 text can be negative.
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// A whole decimal number written without sign, spaces or leading zeros, within [lo, hi].
bool numericKey(const std::string& s, int64_t lo, int64_t hi, int64_t* out = nullptr) {
    // Allows one spelling for a number, so "7" and "07" cannot both stand for the same level. At
    // most ten digits keep the sum below 10^10, far inside 64 bits. A single "0" passes here and
    // is left to the range test.
    if (s.empty() || s.size() > 10 || (s.size() > 1 && s[0] == '0')) return false;
    int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < lo || v > hi) return false;
    if (out) *out = v;
    return true;
}

}  // namespace

// A friend of the record: it sets fields whose setters would save at once.
class RecordReader {
public:
    // The text is kept as a view for the line numbers in messages, so it has to outlive the
    // reader.
    explicit RecordReader(std::string_view text) : _text(text) {}

    const std::string& error() const { return _error; }

    // Pushes a path part for the life of the object.
    class At {
    public:
        // Tied to scope because the checks return early in many places, and a part left behind
        // would spoil later paths. fail has to be called while the object lives, since it reads
        // the path as it stands.
        At(RecordReader& r, PathPart part) : _r(r) { _r._path.push_back(std::move(part)); }
        ~At() { _r._path.pop_back(); }

    private:
        RecordReader& _r;
    };

    // Gives false in each case, so a check can end with `return fail(...)`. Only the first message
    // is kept; a later call further out cannot replace it with a vaguer one.
    bool fail(const std::string& what) {
        if (!_error.empty()) return false;
        std::string path;
        for (const PathPart& p : _path) {
            if (!p.isIndex) {
                // Names are joined with dots and other keys are put in brackets as JSON text,
                // which also escapes quotes and control characters. Level 12 reads as
                // record.levelStarInfos["12"], and the fourth own part as record.ownParts[3].
                if (isIdentifier(p.key)) path += (path.empty() ? "" : ".") + p.key;
                else path += "[" + Value(p.key).toJSONString() + "]";
            } else {
                path += "[" + std::to_string(p.index) + "]";
            }
        }
        _error = (path.empty() ? std::string("the top level") : path) + " (line " +
                 std::to_string(TextWalk(_text).lineOf(_path)) + "): " + what;
        return false;
    }

    bool integer(const Value& v, int64_t lo, int64_t hi, int32_t& out) {
        if (!v.isInteger()) return fail("must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
        const int64_t n = v.longLongValue();
        // Compared in 64 bits before the cast: 4294967297 is refused here, whereas narrowing it
        // first would give 1. `lo` and `hi` must themselves fit 32 bits. `out` is left as it was
        // on failure.
        if (n < lo || n > hi) return fail(std::to_string(n) + " is out of range: must be from " + std::to_string(lo) + " to " + std::to_string(hi));
        out = static_cast<int32_t>(n);
        return true;
    }
    bool boolean(const Value& v, bool& out) {
        if (!v.isBool()) return fail("must be true or false");
        out = v.boolValue();
        return true;
    }
    bool string(const Value& v, std::string& out) {
        if (!v.isString()) return fail("must be a text");
        if (v.asString().size() > kMaxTextBytes) return fail("text longer than " + std::to_string(kMaxTextBytes) + " bytes");
        out = v.asString();
        return true;
    }
    // Seconds since 1970 (null: no date).
    bool date(const Value& v, Ref<NSDate>& out) {
        if (v.isNull()) {
            out = nullptr;
            return true;
        }
        if (!(v.isInteger() || v.isReal())) return fail("must be a date in seconds since 1970, or null");
        const double s = v.doubleValue();
        // The isfinite test is needed for NaN, for which both comparisons are false and which
        // would otherwise pass as a date.
        if (!std::isfinite(s) || s < 0 || s > kLatestDate) return fail("date out of range: must lie in 1970 to 2100");
        out = NSDate::dateWithTimeIntervalSince1970(s);
        return true;
    }
    // Checks that an object holds only the keys listed.
    bool onlyKeys(const Value& v, std::initializer_list<std::string_view> keys) {
        // The callers have made sure that this is an object. Without this check a misspelt key
        // would be skipped silently and its field would keep the starting value.
        for (const auto& [k, e] : v.asDictionary()) {
            bool known = false;
            for (std::string_view name : keys) known = known || k == name;
            if (!known) {
                // Pushed for the message alone, so that it names the unknown key and gives that
                // key's line.
                At at(*this, k);
                return fail("unknown key");
            }
        }
        return true;
    }
    bool object(const Value& v) { return v.isDictionary() || fail("must be an object"); }

    bool top(const Value& v, Ref<GameSaveInfos>& out) {
        if (!object(v) || !onlyKeys(v, {"file", "key", "record"})) return false;
        std::string ignored;
        // A dump carries these two beside the record, so they are accepted and then dropped. They
        // need not be there, but null is refused as not a text, unlike a null inside the record,
        // which counts as absent.
        for (const char* k : {"file", "key"}) {
            At at(*this, std::string(k));
            if (v.asDictionary().find(k) && !string(v[k], ignored)) return false;
        }
        if (!v.asDictionary().find("record")) return fail("no \"record\": give the JSON that savetool dump prints");
        At at(*this, std::string("record"));
        GameSaveInfos* s = GameSaveInfos::create();
        if (!record(v["record"], s)) return false;
        // What the save file's writer would refuse is refused here, before anything is written.
        if (std::optional<std::string> why = SaveFile::refusal(s)) return fail(*why);
        // Set last, so after a failure the caller's reference is as it was and the half-filled
        // record is let go.
        out = s;
        return true;
    }

private:
    friend class At;

    // A field present and not null: reads it with `f`, under its name in the path.
    template <class F>
    bool field(const Value& v, const char* key, F&& f) {
        const Value* e = v.asDictionary().find(key);
        // An absent field and a null one both succeed without a call of `f`. The target keeps what
        // it held, which is why the starting values have to be set before the fields are read.
        if (!e || e->isNull()) return true;
        At at(*this, std::string(key));
        return f(*e);
    }

    bool record(const Value& v, GameSaveInfos* s) {
        if (!object(v)) return false;
        if (!onlyKeys(v, {"maxUnlockWorld", "totalGoldCount", "selectedBonus", "levelStarInfos", "lastPlayedWorld",
                          "ownParts", "houseName", "askInputHouseName", "houseHelp", "soundEnable", "musicEnable",
                          "freshToClothes", "loadingHelpID", "survialUnlock", "allOtherInfos", "version", "propInfo",
                          "nm_levelStarInfos", "achievementInfos", "nm_maxUnlockLevel", "nm_lastSeletedLevel",
                          "lastSysGiftId", "recvGifts", "pendingOrders"}))
            return false;
        // What a decoded save lacking these holds.
        s->setLevelStarInfos(nullptr);
        s->setOwnParts(nullptr);
        s->_allOtherInfos = nullptr;
        s->setHouseName(nullptr);
        s->_propInfo = PropInfo::infoFirst();
        // `n` and `b` are scratch places shared by the readers below. Each value is passed on to
        // its setter right after it was checked, so none is carried from one field to the next.
        int32_t n = 0;
        bool b = false;
        auto intField = [&](const char* key, int64_t lo, int64_t hi, auto set) {
            return field(v, key, [&](const Value& e) {
                if (!integer(e, lo, hi, n)) return false;
                set(n);
                return true;
            });
        };
        auto boolField = [&](const char* key, auto set) {
            return field(v, key, [&](const Value& e) {
                if (!boolean(e, b)) return false;
                set(b);
                return true;
            });
        };
        const int64_t worlds = GameSaveInfos::kWorldCount;
        // The chain stops at the first field that fails and leaves the ones after it unread. The
        // record is then filled only in part, and `top` does not pass it on.
        return intField("maxUnlockWorld", 0, worlds, [&](int32_t x) { s->setMaxUnlockWorld(x); }) &&
               intField("totalGoldCount", 0, kInt32Max, [&](int32_t x) { s->_totalGoldCount = x; }) &&
               intField("selectedBonus", 0, kInt32Max, [&](int32_t x) { s->_selectedBonus = x; }) &&
               field(v, "levelStarInfos", [&](const Value& e) { return levelStars(e, s); }) &&
               intField("lastPlayedWorld", 0, worlds, [&](int32_t x) { s->lastPlayedWorld = x; }) &&
               field(v, "ownParts", [&](const Value& e) { return ownParts(e, s); }) &&
               field(v, "houseName", [&](const Value& e) {
                   std::string name;
                   if (!string(e, name)) return false;
                   s->setHouseName(NSString::stringWithUTF8String(name));
                   return true;
               }) &&
               boolField("askInputHouseName", [&](bool x) { s->_askInputHouseName = x; }) &&
               intField("houseHelp", 0, kInt32Max, [&](int32_t x) { s->houseHelp = x; }) &&
               boolField("soundEnable", [&](bool x) { s->soundEnable = x; }) &&
               boolField("musicEnable", [&](bool x) { s->musicEnable = x; }) &&
               boolField("freshToClothes", [&](bool x) { s->freshToClothes = x; }) &&
               intField("loadingHelpID", 0, kInt32Max, [&](int32_t x) { s->loadingHelpID = x; }) &&
               boolField("survialUnlock", [&](bool x) { s->setSurvialUnlock(x); }) &&
               field(v, "allOtherInfos", [&](const Value& e) { return otherInfos(e, s); }) &&
               intField("version", 0, GameSaveInfos::kCurrentVersion, [&](int32_t x) { s->version = x; }) &&
               field(v, "propInfo", [&](const Value& e) { return props(e, s); }) &&
               field(v, "nm_levelStarInfos", [&](const Value& e) { return scores(e, s); }) &&
               field(v, "achievementInfos", [&](const Value& e) { return achievements(e, s); }) &&
               intField("nm_maxUnlockLevel", 0, kLevelCount, [&](int32_t x) { s->setNm_maxUnlockLevel(x); }) &&
               intField("nm_lastSeletedLevel", 0, kLevelCount, [&](int32_t x) { s->setNm_lastSeletedLevel(x); }) &&
               field(v, "lastSysGiftId", [&](const Value& e) { return giftIds(e, s); }) &&
               field(v, "recvGifts", [&](const Value& e) { return gifts(e, s); }) &&
               field(v, "pendingOrders", [&](const Value& e) { return pendingOrders(e, s); });
    }

    // A list of at most `limit` entries.
    bool fits(std::size_t count, std::size_t limit, const char* what = "entries") {
        // A count equal to the limit still passes. The callers ask before they build anything, so
        // a list that is too long costs no conversion.
        return count <= limit || fail(std::to_string(count) + " " + what + ": a save holds at most " + std::to_string(limit));
    }

    // {"<order serial>": "<product identifier>"}
    bool pendingOrders(const Value& v, GameSaveInfos* s) {
        if (!object(v) || !fits(v.size(), GameSaveInfos::kMaxPendingOrders)) return false;
        NSMutableDictionary* d = NSMutableDictionary::dictionary();
        for (const auto& [serial, product] : v.asDictionary()) {
            At at(*this, serial);
            std::string id;
            if (!string(product, id)) return false;
            // The serial and the product are judged as a pair, since each could be well formed and
            // still not belong to the other.
            if (!StorePendingOrders::isValidEntry(serial, id))
                return fail("not an order of that product: keys are order serials of the store, values the product each names");
            d->setObject(NSString::stringWithUTF8String(id), serial);
        }
        s->setPendingOrders(d);
        return true;
    }

    // {"<running number>": stars}
    bool levelStars(const Value& v, GameSaveInfos* s) {
        if (!object(v)) return false;
        NSMutableDictionary* d = NSMutableDictionary::dictionary();
        for (const auto& [k, e] : v.asDictionary()) {
            At at(*this, k);
            if (!numericKey(k, 1, kLevelCount)) return fail("unknown level: keys are level numbers 1 to " + std::to_string(kLevelCount));
            int32_t stars = 0;
            if (!integer(e, 0, 3, stars)) return false;
            // The key is stored as it was written. As numericKey takes only the plain decimal
            // form, a lookup by the level's decimal text finds it.
            d->setObject(NSNumber::numberWithInt(stars), k);
        }
        s->setLevelStarInfos(d);
        return true;
    }

    bool ownParts(const Value& v, GameSaveInfos* s) {
        if (!v.isArray()) return fail("must be a list of clothes part numbers");
        // Counts the list as written, before repeats are dropped below.
        if (!fits(v.size(), GameSaveInfos::kMaxOwnParts)) return false;
        CCArray* a = CCArray::arrayWithCapacity(static_cast<uint32_t>(std::min<std::size_t>(v.size(), 1024)));
        // One flag for each part number from 0 to 999, the range that `integer` enforces below, so
        // the index stays inside. The list [5, 7, 5] ends up as 5, 7.
        std::vector<bool> owned(1000, false);
        for (std::size_t i = 0; i < v.size(); ++i) {
            At at(*this, i);
            int32_t part = 0;
            if (!integer(v.at(i), 0, 999, part)) return false;
            // A part is owned once: a repeat would take a place a purchase needs.
            if (owned[static_cast<std::size_t>(part)]) continue;
            owned[static_cast<std::size_t>(part)] = true;
            a->addObject(NSNumber::numberWithInt(part));
        }
        s->setOwnParts(a);
        return true;
    }

    // The game's own keys hold switches and whole numbers; any other key keeps what it holds.
    bool otherInfos(const Value& v, GameSaveInfos* s) {
        if (!object(v)) return false;
        // The game's own keys are a fixed set: only the others count against the limit.
        std::size_t foreign = 0;
        for (const auto& [k, e] : v.asDictionary()) foreign += GameSaveInfos::isOwnOtherKey(k) ? 0 : 1;
        if (!fits(foreign, GameSaveInfos::kMaxOtherInfos, "keys the game does not write")) return false;
        static const char* const kNumberPrefixes[] = {"lok_", "spgold_", "housestate_", "lastpllv_", "girlwearing_"};
        NSMutableDictionary* d = NSMutableDictionary::dictionary();
        for (const auto& [k, e] : v.asDictionary()) {
            At at(*this, k);
            bool numeric = false;
            // rfind with start 0 can match only at the very beginning, so this tests for a prefix
            // without searching the rest of the key.
            for (const char* prefix : kNumberPrefixes) numeric = numeric || k.rfind(prefix, 0) == 0;
            if (numeric && !e.isBool()) {
                int32_t n = 0;
                // The last level played of a world is one of its levels, or -1 for none.
                const bool lastPlayed = k.rfind("lastpllv_", 0) == 0;
                // Levels within a world count from 0 here, hence the upper end of kLevelsPerWorld
                // - 1. The other numbers may use the whole 32-bit range, negative ones included.
                if (!integer(e, lastPlayed ? -1 : std::numeric_limits<int32_t>::min(),
                             lastPlayed ? GameSaveInfos::kLevelsPerWorld - 1 : kInt32Max, n))
                    return false;
            }
            if (e.isString() && e.asString().size() > kMaxTextBytes) return fail("text longer than " + std::to_string(kMaxTextBytes) + " bytes");
            // `n` served only the check; what is stored is the value itself, so lists and objects
            // under foreign keys are kept too. A value that gives no object is left out.
            NSObject* o = e.toObject();
            if (o) d->setObject(o, k);
        }
        s->_allOtherInfos = d;
        return true;
    }

    bool props(const Value& v, GameSaveInfos* s) {
        if (!object(v) || !onlyKeys(v, {"lifeInfo", "riseAgainCount", "zhadanCount", "jiguangCount", "chidouqiuCount"})) return false;
        // Counts and lives that the JSON leaves out keep what infoFirst sets.
        PropInfo* p = PropInfo::infoFirst();
        int32_t n = 0;
        auto count = [&](const char* key, auto set) {
            return field(v, key, [&](const Value& e) {
                if (!integer(e, 0, kInt32Max, n)) return false;
                set(n);
                return true;
            });
        };
        if (!count("riseAgainCount", [&](int32_t x) { p->setRiseAgainCount(x); }) ||
            !count("zhadanCount", [&](int32_t x) { p->setZhadanCount(x); }) ||
            !count("jiguangCount", [&](int32_t x) { p->setJiguangCount(x); }) ||
            !count("chidouqiuCount", [&](int32_t x) { p->setChidouqiuCount(x); }))
            return false;
        if (!field(v, "lifeInfo", [&](const Value& e) { return life(e, p); })) return false;
        // Replaces the record's props only after each part has passed.
        s->_propInfo = p;
        return true;
    }

    bool life(const Value& v, PropInfo* p) {
        if (!object(v) || !onlyKeys(v, {"value", "startTime", "isUnlimited", "unLimitedStartTime", "unlimitedTimes"})) return false;
        // These stand for members left out of a lives object: an empty one is read as 0 lives
        // without dates. Leaving out "lifeInfo" as a whole is different, as the lives from
        // infoFirst then stay.
        int32_t value = 0, times = 0;
        bool unlimited = false;
        Ref<NSDate> start, unlimitedStart;
        if (!field(v, "value", [&](const Value& e) { return integer(e, 0, kInt32Max, value); }) ||
            !field(v, "startTime", [&](const Value& e) { return date(e, start); }) ||
            !field(v, "isUnlimited", [&](const Value& e) { return boolean(e, unlimited); }) ||
            !field(v, "unLimitedStartTime", [&](const Value& e) { return date(e, unlimitedStart); }) ||
            !field(v, "unlimitedTimes", [&](const Value& e) { return integer(e, 0, 100000, times); }))
            return false;
        LifeInfo* l = obelCreate<LifeInfo>([&](LifeInfo* x) { return x->initWithValue(value, start, unlimited, unlimitedStart); });
        if (!l) return fail("cannot be made");
        // Set separately because initWithValue takes only the lives, the switch and the two dates.
        l->setUnlimitedTimes(times);
        p->setLifeInfo(l);
        return true;
    }

    // {"<running number>": {"l": "<running number>", "c": score, "t": stars}}
    bool scores(const Value& v, GameSaveInfos* s) {
        if (!object(v)) return false;
        NSMutableDictionary* d = NSMutableDictionary::dictionary();
        for (const auto& [k, e] : v.asDictionary()) {
            At at(*this, k);
            if (!numericKey(k, 1, kLevelCount)) return fail("unknown level: keys are level numbers 1 to " + std::to_string(kLevelCount));
            if (!object(e) || !onlyKeys(e, {"l", "c", "t"})) return false;
            NSMutableDictionary* score = NSMutableDictionary::dictionary();
            // Optional, with null read as absent. It is checked by itself and need not equal the
            // entry's key, and it may be "0", while the keys begin at 1.
            if (const Value* l = e.asDictionary().find("l"); l && !l->isNull()) {
                At atL(*this, std::string("l"));
                if (!l->isString() || !numericKey(l->asString(), 0, kLevelCount))
                    return fail("must be a level number written as text, \"0\" to \"" + std::to_string(kLevelCount) + "\"");
                score->setObject(NSString::stringWithUTF8String(l->asString()), "l");
            }
            int32_t n = 0;
            if (!field(e, "c", [&](const Value& x) { return integer(x, 0, kInt32Max, n); })) return false;
            if (e.asDictionary().find("c") && !e["c"].isNull()) score->setObject(NSNumber::numberWithInt(n), "c");
            if (!field(e, "t", [&](const Value& x) { return integer(x, 0, 3, n); })) return false;
            // field also succeeds for an absent member and then leaves `n` alone, so presence is
            // asked again. Without that, {"c": 900} would store the 900 left over from "c" as its
            // stars.
            if (e.asDictionary().find("t") && !e["t"].isNull()) score->setObject(NSNumber::numberWithInt(n), "t");
            d->setObject(score, k);
        }
        s->setNm_levelStarInfos(d);
        return true;
    }

    bool achievements(const Value& v, GameSaveInfos* s) {
        if (!object(v)) return false;
        NSMutableDictionary* d = NSMutableDictionary::dictionary();
        for (const auto& [k, e] : v.asDictionary()) {
            At at(*this, k);
            // Worlds count from 0 in these keys, so the highest is kWorldCount - 1, whereas
            // maxUnlockWorld and lastPlayedWorld may reach kWorldCount itself.
            if (!numericKey(k, 0, GameSaveInfos::kWorldCount - 1))
                return fail("unknown world: keys are world numbers 0 to " + std::to_string(GameSaveInfos::kWorldCount - 1));
            if (!object(e) || !onlyKeys(e, {"isCombo", "isGetAllStars", "isNoGold"})) return false;
            AchievementInfo* a = AchievementInfo::create();
            // The three numbers go straight into the new object, which is added to the dictionary
            // only after all of them passed. One left out keeps the value it was created with.
            if (!field(e, "isCombo", [&](const Value& x) { return integer(x, 0, 2, a->isCombo); }) ||
                !field(e, "isGetAllStars", [&](const Value& x) { return integer(x, 0, 2, a->isGetAllStars); }) ||
                !field(e, "isNoGold", [&](const Value& x) { return integer(x, 0, 2, a->isNoGold); }))
                return false;
            d->setObject(a, k);
        }
        s->setAchievementInfos(d);
        return true;
    }

    bool giftIds(const Value& v, GameSaveInfos* s) {
        if (!v.isArray()) return fail("must be a list of gift ids written as text");
        if (!fits(v.size(), GameSaveInfos::kMaxGiftIds)) return false;
        NSMutableArray* a = NSMutableArray::array();
        for (std::size_t i = 0; i < v.size(); ++i) {
            At at(*this, i);
            std::string id;
            // Ids must be quoted even when they look like numbers: a bare 12 is refused, and the
            // path names its place in the list.
            if (!string(v.at(i), id)) return false;
            a->addObject(NSString::stringWithUTF8String(id));
        }
        s->setLastSysGiftId(a);
        return true;
    }

    // The gifts received keep whatever the server sent.
    bool gifts(const Value& v, GameSaveInfos* s) {
        if (!v.isArray()) return fail("must be a list");
        if (!fits(v.size(), GameSaveInfos::kMaxRecvGifts)) return false;
        CCArray* a = CCArray::array();
        // No entry can fail, so no path part is pushed. An entry that gives no object is left out,
        // and the list may come out shorter than it was written.
        for (std::size_t i = 0; i < v.size(); ++i)
            if (NSObject* o = v.at(i).toObject()) a->addObject(o);
        s->setRecvGifts(a);
        return true;
    }

    std::string_view _text;
    // From the outermost part to the innermost. Only At changes it, and it is empty at the top
    // level.
    std::vector<PathPart> _path;
    // Empty as long as nothing has failed; fail relies on that to keep the first message.
    std::string _error;
};

Result read(std::string_view json) {
    Result r;
    // Asked before parsing, so that an oversized text costs no tree.
    if (json.size() > kMaxJSONBytes) {
        r.error = "larger than " + std::to_string(kMaxJSONBytes >> 20) + " MiB";
        return r;
    }
    // A flag of its own is needed because the text `null` is valid JSON and gives a null value.
    // That case passes here and is refused by `top` as not an object.
    bool parsed = false;
    const Value v = Value::fromJSONString(json, &parsed);
    if (!parsed) {
        r.error = "not JSON (or nested too deeply)";
        return r;
    }
    RecordReader reader(json);
    if (!reader.top(v, r.record)) {
        r.record = nullptr;
        r.error = reader.error();
        return r;
    }
    r.ok = true;
    return r;
}

Result readFile(const std::string& path) {
    Result r;
    std::vector<uint8_t> bytes;
    switch (platform::readFile(path, kMaxJSONBytes, bytes)) {
        case platform::FileRead::Ok: break;
        case platform::FileRead::Missing: r.error = path + ": no such file"; return r;
        case platform::FileRead::NotRegular: r.error = path + ": not a regular file"; return r;
        case platform::FileRead::TooLarge: r.error = path + ": larger than " + std::to_string(kMaxJSONBytes >> 20) + " MiB"; return r;
        default: r.error = path + ": cannot be read"; return r;
    }
    // The bytes are viewed in place without a copy, which holds because `bytes` lives until `read`
    // has returned.
    r = read(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!r.ok) r.error = path + ": " + r.error;
    return r;
}

bool install(GameSaveInfos* record, std::string* error) {
    const std::string path = GameDataManager::savePath(GameDataManager::kSaveFileName);
    // A null record is answered without a try at writing. For the others SaveFile::write logs the
    // reason itself, so the message here gives the path and points to the log.
    if (!record || !SaveFile::write(path, record)) {
        if (error) *error = "cannot write the save file " + path + " (see the log)";
        return false;
    }
    return true;
}

}  // namespace SaveLoad

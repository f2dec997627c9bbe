/*
 * Turns the harness's command-line text into checked values in a HarnessOptions. A table of rows
 * ties an option's name and help to a function that parses its value and stores it, and the
 * parsers it uses are built from two strict readers, one for whole numbers and one for seconds.
 * The exported parsers write their result only once the whole text has passed, so a refused text
 * leaves the caller's value as it was. checkHarnessOptions belongs after the last option is
 * stored, because it compares options with each other and switches on the ones that others imply.
 */
#include "harness/HarnessOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "app/LevelCounts.h"
#include "platform/WallClock.h"

namespace harness {
namespace {

// A whole decimal number in [lo, hi].
bool parseInteger(const std::string& s, long long lo, long long hi, long long* out) {
    // Nineteen characters are enough for the largest long long, 9223372036854775807, which --seed
    // accepts as its upper end.
    if (s.empty() || s.size() > 19) return false;
    // The loop lets through digits and one leading minus sign that has something after it. This is
    // stricter than strtoll, which would also skip leading blanks and take a plus sign. Leading
    // zeros pass, so "007" reads as 7.
    for (std::size_t i = 0; i < s.size(); ++i)
        if (!(s[i] >= '0' && s[i] <= '9') && !(i == 0 && s[i] == '-' && s.size() > 1)) return false;
    // strtoll reports overflow only through errno and does not clear it on success, so an old
    // error has to be wiped first or a good number would be refused.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    // Nineteen digits can still overflow: "9999999999999999999" sets ERANGE and is refused here.
    // The range is inclusive at both ends, and *out is written only after this test.
    if (errno || *end || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// One week, 604800 seconds: the upper limit for times in T:... values, for time= conditions and
// for --stall.
constexpr double kMaxSeconds = 7 * 24 * 3600.0;

// "P-L" with both parts whole numbers from 0 to 999.
bool parsePackLevel(const std::string& s, int32_t* pack, int32_t* level) {
    // The split is at the first dash, so "3-12" gives pack 3 and level 12. Negative parts cannot
    // get in: "-1-2" has an empty first part, and "1--2" has "-2" as its second, which is below 0.
    const std::size_t dash = s.find('-');
    if (dash == std::string::npos) return false;
    long long p = 0, l = 0;
    if (!parseInteger(s.substr(0, dash), 0, 999, &p) || !parseInteger(s.substr(dash + 1), 0, 999, &l)) return false;
    *pack = static_cast<int32_t>(p);
    *level = static_cast<int32_t>(l);
    return true;
}

// "T:FILE" with T in seconds.
bool parseTimed(const std::string& s, TimedOutput& out) {
    // Only the first colon separates, so what follows may hold colons itself: "2.5s:a:b.txt" gives
    // 2.5 seconds and "a:b.txt". The --next-start option relies on this for targets such as
    // "30:street:0:FILE".
    const std::size_t colon = s.find(':');
    if (colon == std::string::npos || colon + 1 >= s.size()) return false;
    std::string t = s.substr(0, colon);
    // One trailing "s" is optional. A lone "s" leaves an empty string, which parseSeconds refuses.
    if (!t.empty() && t.back() == 's') t.pop_back();
    if (!parseSeconds(t, kMaxSeconds, &out.time)) return false;
    out.file = s.substr(colon + 1);
    return true;
}

}  // namespace

// Reads a plain decimal number from 0 to hi inclusive. The caller strips any unit first; --soak
// passes minutes through here, so the number itself carries no unit.
bool parseSeconds(const std::string& s, double hi, double* out) {
    if (s.empty() || s.size() > 32) return false;
    bool point = false, digit = false;
    // Checking the characters before strtod keeps out forms that strtod would accept, such as
    // signs, exponents, hexadecimal, "inf" and "nan". A second point falls through to the refusal.
    for (char c : s) {
        if (c == '.' && !point) point = true;
        else if (c >= '0' && c <= '9') digit = true;
        else return false;
    }
    // A point needs at least one digit beside it: "5." and ".5" pass, "." does not.
    if (!digit) return false;
    const double v = std::strtod(s.c_str(), nullptr);
    if (!std::isfinite(v) || v < 0 || v > hi) return false;
    *out = v;
    return true;
}

const std::vector<std::string>& logKinds() {
    // The --log row accepts exactly these words, and they become the keys of HarnessOptions::logs.
    // A new kind has to be added here before the option will take it, and the row's help and error
    // texts spell the list out separately.
    static const std::vector<std::string> kinds = {"sounds", "notifications", "analytics", "alerts", "urls", "store",
                                                   "server"};
    return kinds;
}

bool HarnessOptions::drivesRun() const {
    // Answers true as soon as one option that makes the run a harness run is set. seedGiven is
    // tested instead of the seed's value, since asking for the default seed is still a request. A
    // new option that should count on its own needs its own test here.
    return until.kind != Condition::Kind::None || !touches.empty() || bot ||
           soakMinutes > 0 || !stateShots.empty() || !dumps.empty() || !record.empty() ||
           start.kind != StartKind::Default || states || hash || !logs.empty() || seedGiven || date ||
           !timeZone.empty() || serverStandin || !events.empty() || !nextStarts.empty() || presetsState() ||
           !helpBubbles.empty() || !drawCallWindows.empty();
}

bool parseStartTarget(const std::string& text, StartTarget& out) {
    // The target is built in a local and copied to out only at a successful return, so fields set
    // before a branch fails are dropped with it.
    StartTarget t;
    // The kind ends at the first colon and the rest is the argument, colons included:
    // "street:0:a:b" gives kind "street" and argument "0:a:b". Without a colon, substr takes the
    // whole text as the kind.
    const std::size_t colon = text.find(':');
    const std::string kind = text.substr(0, colon);
    const std::string arg = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    // Kept apart from arg because "menu" and "menu:" both have an empty argument; the second is
    // refused, as targets without an argument reject the colon itself.
    const bool hasArg = colon != std::string::npos;
    if (kind == "classic" || kind == "world") {
        t.kind = kind == "classic" ? StartKind::Classic : StartKind::World;
        if (!hasArg || !parsePackLevel(arg, &t.pack, &t.level)) return false;
    } else if (kind == "stage") {
        // The stage start pop-up of world stage P-L over the map scene, as a dot of the map opens it.
        t.kind = StartKind::Stage;
        if (!hasArg || !parsePackLevel(arg, &t.pack, &t.level)) return false;
    } else if (kind == "survival") {
        // survival:P-L: a new survival game starting at that level of the survival order.
        if (hasArg && arg != "resume") {
            // An empty argument also comes this way, so "survival:" is refused and does not count
            // as plain "survival".
            if (!parsePackLevel(arg, &t.pack, &t.level)) return false;
            t.kind = StartKind::SurvivalAt;
        } else {
            // Only two cases are left here: "survival:resume" has an argument, "survival" has
            // none.
            t.kind = hasArg ? StartKind::SurvivalResume : StartKind::Survival;
        }
    } else if (kind == "map" && hasArg) {
        // The map arriving after a passed stage with the gold won: map:pass:GOLD.
        long long n = 0;
        // rfind with position 0 is a prefix test. For "map:pass:250" the argument is "pass:250",
        // and the five characters of "pass:" are skipped to read 250. This branch takes every
        // "map" with an argument, so the next one sees only the bare word.
        if (arg.rfind("pass:", 0) != 0 || !parseInteger(arg.substr(5), 0, 1000000, &n)) return false;
        t.kind = StartKind::Map;
        t.pass = true;
        t.gold = static_cast<int32_t>(n);
    } else if (kind == "menu" || kind == "map") {
        if (hasArg) return false;
        t.kind = kind == "menu" ? StartKind::Menu : StartKind::Map;
    } else if (kind == "street-return") {
        // The level scene back from the street with the hand-over bytes of FILE (read when it starts).
        if (!hasArg || arg.empty() || arg.size() > 4096) return false;
        t.kind = StartKind::StreetReturn;
        t.file = arg;
    } else if (kind == "shop") {
        // The gold shop over the menu hub, as the world map's status bar opens it.
        if (hasArg) return false;
        t.kind = StartKind::Shop;
    } else if (kind == "street") {
        long long n = 0;
        // street:0:FILE: the street opened from a paused level, with the hand-over bytes of FILE.
        if (hasArg && arg.rfind("0:", 0) == 0) {
            // The first two characters, "0:", are dropped and the rest is the path, so the path
            // may contain colons. An empty path is refused, as is one above 4096 characters.
            const std::string file = arg.substr(2);
            if (file.empty() || file.size() > 4096) return false;
            t.kind = StartKind::Street;
            t.street = 0;
            t.file = file;
            out = t;
            return true;
        }
        // street:2:ITEM: the street opened by the level grid's key-clothes prompt on part ITEM.
        if (hasArg && arg.rfind("2:", 0) == 0) {
            // gate is set only in this form, from the number after "2:"; "street:2:15" gives
            // street 2 and gate 15.
            if (!parseInteger(arg.substr(2), 0, 100000, &n)) return false;
            t.kind = StartKind::Street;
            t.street = 2;
            t.gate = static_cast<int32_t>(n);
            out = t;
            return true;
        }
        // The plain form takes a number alone. "street:0" and "street:2" are valid here too, and
        // then file and gate keep their defaults. Something like "street:1:x" fails, because "1:x"
        // is not a whole number.
        if (!hasArg || !parseInteger(arg, 0, 1000, &n)) return false;
        t.kind = StartKind::Street;
        t.street = static_cast<int32_t>(n);
    } else if (kind == "lives") {
        // The lives pop-up as the lives counter opens it, on a plain host.
        if (hasArg) return false;
        t.kind = StartKind::Lives;
    } else if (kind == "daily") {
        // The daily login reward of day N over the menu hub, as the bulletin flow opens it.
        long long n = 0;
        if (!hasArg || !parseInteger(arg, 1, 8, &n)) return false;
        t.kind = StartKind::Daily;
        t.day = static_cast<int32_t>(n);
    } else if (kind == "name-input") {
        // The house-name input without an opener, as the world map's redeem button opens it, on a plain host.
        if (hasArg) return false;
        t.kind = StartKind::NameInput;
    } else if (kind == "house-popup") {
        // One of the house's pop-ups on a plain host: the floor offer, the locked notice or the ready bubble.
        if (!hasArg || (arg != "open" && arg != "lock" && arg != "ready")) return false;
        t.kind = StartKind::HousePopup;
        t.popup = arg;
    } else if (kind == "survival-options") {
        // The survival options over the title menu (no screen opens them).
        if (hasArg) return false;
        t.kind = StartKind::SurvivalOptions;
    } else if (kind == "bulletin") {
        // The bulletin exchange of method M over the menu hub, as the menus start it.
        long long n = 0;
        if (!hasArg || !parseInteger(arg, 1, 5, &n)) return false;
        t.kind = StartKind::Bulletin;
        t.method = static_cast<int32_t>(n);
    } else if (kind == "worlds") {
        // The classic world pages in the menu hub, as the level grid's back button shows them.
        if (hasArg) return false;
        t.kind = StartKind::Worlds;
    } else if (kind == "levels") {
        // The level grid of classic world W, as the hub shows it back from a classic level.
        long long n = 0;
        // World numbers start at 0, so the last one allowed is one less than the count of classic
        // packs. The --start error text computes the same limit.
        if (!hasArg || !parseInteger(arg, 0, kClassicPackCount - 1, &n)) return false;
        t.kind = StartKind::Levels;
        t.pack = static_cast<int32_t>(n);
    } else {
        return false;
    }
    out = t;
    return true;
}

namespace {

// A C++ identifier: a letter or '_' first, then letters, digits and '_'.
bool isIdentifier(const std::string& s) {
    // The length and first character are checked here, so the loop below may allow digits at every
    // position. An empty class name, as in "node=#5", ends here.
    if (s.empty() || s.size() > 200 || (s[0] >= '0' && s[0] <= '9')) return false;
    for (char ch : s)
        if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_')) return false;
    return true;
}

// node=CLASS[#TAG], notification=NAME and alert.
bool parseStageCondition(const std::string& key, const std::string& value, Condition& c) {
    // This helper fills c step by step and may leave it half set when it fails. That does no harm
    // in parseCondition, which passes a local and drops it on failure.
    if (key == "node") {
        const std::size_t hash = value.find('#');
        const std::string cls = value.substr(0, hash);
        if (!isIdentifier(cls)) return false;
        c.kind = Condition::Kind::Node;
        c.nodeClass = cls;
        if (hash != std::string::npos) {
            long long n = 0;
            // The bounds are those of int32_t, so the cast below loses nothing. Negative tags are
            // allowed: "node=Foo#-3" asks for tag -3, while "node=Foo#" fails on the empty number.
            if (!parseInteger(value.substr(hash + 1), INT32_MIN, INT32_MAX, &n)) return false;
            // anyTag is cleared only when a tag was written, which lets tag 0 be asked for
            // explicitly and still differ from no tag at all.
            c.anyTag = false;
            c.tag = static_cast<int32_t>(n);
        }
        return true;
    }
    if (key == "notification") {
        // Any printable name without spaces (names are the game's own, some with dots or dashes).
        if (value.size() > 200) return false;
        // Control characters, the space, DEL and the bytes from 0x80 up are refused. An empty
        // value does not reach this loop from parseCondition, which rejects it earlier.
        for (unsigned char ch : value)
            if (ch <= ' ' || ch >= 0x7F) return false;
        c.kind = Condition::Kind::Notification;
        c.notification = value;
        return true;
    }
    return false;
}

}  // namespace

bool parseShotOn(const std::string& text, StateOutput& out) {
    // The condition ends at the first colon and the rest is the file, which may hold further
    // colons. A notification name containing a colon therefore cannot be given to --shot-on,
    // though --until takes it.
    const std::size_t colon = text.find(':');
    Condition c;
    if (colon == std::string::npos || colon + 1 >= text.size() || !parseCondition(text.substr(0, colon), c)) return false;
    // These kinds are valid for --until but not as the trigger of a shot, so a condition that
    // parsed well can still be refused here.
    if (c.kind == Condition::Kind::Time || c.kind == Condition::Kind::LevelFrames || c.kind == Condition::Kind::End)
        return false;
    // The state and scene are stored beside the full condition. For other kinds, such as node or
    // alert, they hold just the defaults, and c is the part that says what to wait for.
    out = StateOutput{c.state, text.substr(colon + 1), c.scene, c};
    return true;
}

bool parseCondition(const std::string& text, Condition& out) {
    // The two conditions that are bare words are handled before the search for '='. "end" accepts
    // either result through anyEnd, while "end=win" and "end=fail" go through the branch further
    // down.
    if (text == "alert" || text == "end") {
        out = Condition{};
        out.kind = text == "end" ? Condition::Kind::End : Condition::Kind::Alert;
        out.anyEnd = text == "end";
        return true;
    }
    const std::size_t eq = text.find('=');
    // Refusing an empty value here matters to the branches below: the time branch calls back() on
    // the value, which needs at least one character, and the scene loop would accept an empty
    // name.
    if (eq == std::string::npos || eq + 1 >= text.size()) return false;
    const std::string key = text.substr(0, eq), value = text.substr(eq + 1);
    Condition c;
    long long n = 0;
    if (key == "state") {
        // The range is inclusive, so state=0 and state=11 are both accepted and state=12 is not.
        if (!parseInteger(value, 0, 11, &n)) return false;
        c.kind = Condition::Kind::State;
        c.state = static_cast<int32_t>(n);
    } else if (key == "scene") {
        for (char ch : value)
            if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_'))
                return false;
        c.kind = Condition::Kind::Scene;
        c.scene = value;
    } else if (key == "time") {
        std::string v = value;
        // As in T:FILE values, one trailing "s" may be written: "time=12s" and "time=12" are the
        // same.
        if (v.back() == 's') v.pop_back();
        if (!parseSeconds(v, kMaxSeconds, &c.time)) return false;
        c.kind = Condition::Kind::Time;
    } else if (key == "end") {
        if (value != "win" && value != "fail") return false;
        c.kind = Condition::Kind::End;
        c.won = value == "win";
    } else if (key == "level-frames") {
        if (!parseInteger(value, 1, 100000000, &n)) return false;
        c.kind = Condition::Kind::LevelFrames;
        c.levelFrames = static_cast<long>(n);
    } else if (parseStageCondition(key, value, c)) {
    } else {
        // Reached when the key is unknown or when parseStageCondition refused the value. Its
        // success needs no further work in the branch above, because the call has already filled
        // c.
        return false;
    }
    out = c;
    return true;
}

const char* lifeCycleEventName(LifeCycleEvent::Kind kind) {
    // parseLifeCycleEvent compares the option's text with these names, so changing a word here
    // changes what --event accepts. A new kind must be added to that function's list as well. The
    // "?" after the switch answers for a value outside the enumeration.
    switch (kind) {
        case LifeCycleEvent::Kind::Background: return "background";
        case LifeCycleEvent::Kind::Foreground: return "foreground";
        case LifeCycleEvent::Kind::MemoryWarning: return "memory-warning";
        case LifeCycleEvent::Kind::Terminate: return "terminate";
    }
    return "?";
}

const char* helpBubbleName(HelpBubbleOpening::Kind kind) {
    // These words are also the input side: parseHelpBubble accepts a kind by matching the name
    // returned here.
    switch (kind) {
        case HelpBubbleOpening::Kind::Customer: return "customer";
        case HelpBubbleOpening::Kind::Swap: return "swap";
        case HelpBubbleOpening::Kind::Clear: return "clear";
    }
    return "?";
}

bool parseLocalDateTime(const std::string& text, LocalDateTime& out) {
    // Exactly "YYYY-MM-DDTHH:MM:SS": digits where digits stand, the separators where they stand.
    static const char kShape[] = "dddd-dd-ddTdd:dd:dd";
    // sizeof counts the terminating zero, so the length asked for is 19. The loop below can then
    // index both strings with the same i.
    if (text.size() != sizeof kShape - 1) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A 'd' in the shape stands for any digit; every other character must match itself. A
        // blank in place of the T, a zone suffix or a one-digit month is refused.
        if (kShape[i] == 'd' ? !(text[i] >= '0' && text[i] <= '9') : text[i] != kShape[i]) return false;
    }
    // The shape check has already proved that these places hold digits, at most four together, so
    // stoi neither throws nor overflows. It reads base 10, so "08" is 8.
    auto number = [&](std::size_t at, std::size_t n) { return std::stoi(text.substr(at, n)); };
    LocalDateTime d;
    d.year = number(0, 4), d.month = number(5, 2), d.day = number(8, 2);
    d.hour = number(11, 2), d.minute = number(14, 2), d.second = number(17, 2);
    // The month has to be checked before it is used as an index into kDays below. Second 60 is
    // refused, so a leap second cannot be given.
    if (d.year < 1970 || d.year > 2100 || d.month < 1 || d.month > 12 || d.hour > 23 || d.minute > 59 || d.second > 59)
        return false;
    // The Gregorian rule: 2024 is a leap year, 2100 is not because it divides by 100 but not by
    // 400, and 2000 is because it divides by 400.
    const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Months count from 1 and the table from 0. For 2024-02-29 this gives 28 + 1 = 29 and the day
    // passes; for 2100-02-29 it stays 28 and the day is refused.
    const int days = kDays[d.month - 1] + (d.month == 2 && leap ? 1 : 0);
    if (d.day < 1 || d.day > days) return false;
    out = d;
    return true;
}

bool parseLifeCycleEvent(const std::string& text, LifeCycleEvent& out) {
    TimedOutput timed;
    // The T:FILE reader is borrowed, and its file field holds the event's word here:
    // "12.5s:background" gives time 12.5 and "background". The word must match a name exactly.
    if (!parseTimed(text, timed)) return false;
    using K = LifeCycleEvent::Kind;
    for (K k : {K::Background, K::Foreground, K::MemoryWarning, K::Terminate})
        if (timed.file == lifeCycleEventName(k)) {
            out.kind = k;
            out.time = timed.time;
            return true;
        }
    return false;
}

bool parseHelpBubble(const std::string& text, HelpBubbleOpening& out) {
    TimedOutput timed;
    // Same borrowing as for events: the part after the colon lands in timed.file and is compared
    // with the bubble names.
    if (!parseTimed(text, timed)) return false;
    using K = HelpBubbleOpening::Kind;
    for (K k : {K::Customer, K::Swap, K::Clear})
        if (timed.file == helpBubbleName(k)) {
            out.kind = k;
            out.time = timed.time;
            return true;
        }
    return false;
}

namespace {

// A row whose value is stored by `store`, which answers false for a malformed value; `message` is then
// the error.
HarnessOptionRow valueRow(const char* name, const char* valueName, const char* help, std::string message,
                          std::function<bool(HarnessOptions&, const std::string&)> store) {
    // The lambda copies store and message, as they must outlive this call inside the table. A null
    // value counts as malformed, and store is not called for it. The caller may pass a null error
    // when it needs no text.
    return {name, valueName, help, [store, message](HarnessOptions& o, const char* v, std::string* error) {
                // A store function may already have written to the options when it answers false,
                // and nothing is rolled back: "--soak 0" puts 0 into soakMinutes and then fails.
                if (v && store(o, v)) return true;
                if (error) *error = message;
                return false;
            }};
}

HarnessOptionRow switchRow(const char* name, const char* help, bool HarnessOptions::*field) {
    // The assignment yields true, which is also the row's success answer. The null value name goes
    // with a row that ignores the value and the error it is given.
    return {name, nullptr, help, [field](HarnessOptions& o, const char*, std::string*) { return o.*field = true; }};
}

std::vector<HarnessOptionRow> makeRows() {
    std::vector<HarnessOptionRow> t;
    t.push_back(valueRow("--seed", "N", "seed of the one random source (default 1)", "--seed wants a whole number from 0",
                         [](HarnessOptions& o, const std::string& v) {
                             long long n = 0;
                             if (!parseInteger(v, 0, 0x7FFFFFFFFFFFFFFFLL, &n)) return false;
                             o.seed = static_cast<uint64_t>(n);
                             return o.seedGiven = true;
                         }));
    t.push_back(valueRow("--clock", "fixed[:DT]", "frames of exactly DT seconds (default 1/60; headless runs always)",
                         "--clock is fixed or fixed:DT with DT in seconds from 0.001 to 1",
                         [](HarnessOptions& o, const std::string& v) {
                             // Plain "fixed" leaves clockStep as it stands. "fixed:0.02" also sets
                             // the step, to 0.02 seconds, or 50 frames a second.
                             if (v == "fixed") return o.fixedClock = true;
                             double dt = 0;
                             // The upper limit of 1 second comes from parseSeconds, the lower one
                             // from the last test. That test also keeps out a step of 0, with
                             // which frame times would never advance.
                             if (v.rfind("fixed:", 0) != 0 || !parseSeconds(v.substr(6), 1.0, &dt) || !(dt >= 0.001))
                                 return false;
                             o.clockStep = dt;
                             return o.fixedClock = true;
                         }));
    t.push_back(valueRow("--touches", "FILE", "scripted touches: lines '<frame|seconds>s down|move|up|cancel x y [id]'",
                         "--touches needs a file", [](HarnessOptions& o, const std::string& v) {
                             o.touches = v;
                             return !v.empty();
                         }));
    t.push_back(valueRow("--start", "WHAT",
                         "classic:P-L, world:P-L, survival[:resume|:P-L], menu, map, map:pass:GOLD, street:N, street:0:FILE, street:2:ITEM, street-return:FILE or shop (through the loading scene), "
                         "lives, stage:P-L, daily:N, name-input, house-popup:open|lock|ready, bulletin:M, worlds, levels:W or survival-options",
                         "--start is classic:P-L, world:P-L, survival, survival:resume, survival:P-L, menu, map, map:pass:GOLD, street:N, street:0:FILE, street:2:ITEM, street-return:FILE, shop, lives, "
                         "stage:P-L, daily:N, name-input, house-popup:open|lock|ready, bulletin:M, worlds, levels:W (W 0-" +
                             std::to_string(kClassicPackCount - 1) + ") or survival-options",
                         [](HarnessOptions& o, const std::string& v) { return parseStartTarget(v, o.start); }));
    t.push_back(valueRow("--until", "COND",
                         "stop at state=N, end[=win|fail], scene=NAME, time=T, level-frames=N, node=CLASS[#TAG], "
                         "notification=NAME or alert",
                         "--until is state=N, end, end=win, end=fail, scene=NAME, time=T, level-frames=N, node=CLASS[#TAG], "
                         "notification=NAME or alert",
                         [](HarnessOptions& o, const std::string& v) { return parseCondition(v, o.until); }));
    t.push_back(valueRow("--shot-on", "COND:FILE",
                         "a PNG of the first frame in game state N (state=N), with scene NAME running (scene=NAME), with a "
                         "node of class CLASS (and tag) on the stage or the overlay (node=CLASS[#TAG]), once a notification "
                         "was posted (notification=NAME) or an alert shows (alert) (repeatable)",
                         "--shot-on wants state=N:FILE, scene=NAME:FILE, node=CLASS[#TAG]:FILE, notification=NAME:FILE or "
                         "alert:FILE",
                         [](HarnessOptions& o, const std::string& v) {
                             StateOutput shot;
                             if (!parseShotOn(v, shot)) return false;
                             o.stateShots.push_back(shot);
                             return true;
                         }));
    t.push_back(valueRow("--dump-tree", "T:FILE", "the running scene's node tree at T seconds as text (repeatable)",
                         "--dump-tree wants T:FILE (T in seconds)", [](HarnessOptions& o, const std::string& v) {
                             TimedOutput out;
                             if (!parseTimed(v, out)) return false;
                             o.dumps.push_back(out);
                             return true;
                         }));
    t.push_back(valueRow("--log", "KIND:FILE", "JSON lines of sounds, notifications, analytics, alerts, urls, store or server",
                         "--log wants KIND:FILE with KIND sounds, notifications, analytics, alerts, urls, store or server",
                         [](HarnessOptions& o, const std::string& v) {
                             const std::size_t colon = v.find(':');
                             const std::string kind = v.substr(0, colon);
                             bool known = false;
                             // Every kind is compared and known stays true once one matched. A
                             // bare "sounds" is a known kind too, so the missing colon is tested
                             // separately on the next line.
                             for (const std::string& k : logKinds()) known = known || k == kind;
                             if (colon == std::string::npos || colon + 1 >= v.size() || !known) return false;
                             // One file for each kind: a second --log of the same kind replaces
                             // the first file, unlike the repeatable options, which append.
                             o.logs[kind] = v.substr(colon + 1);
                             return true;
                         }));
    t.push_back(valueRow("--record", "FILE", "write the run's touches as a script", "--record needs a file",
                         [](HarnessOptions& o, const std::string& v) {
                             o.record = v;
                             return !v.empty();
                         }));
    t.push_back(switchRow("--bot", "a simple player", &HarnessOptions::bot));
    t.push_back(valueRow("--soak", "MINUTES", "the simple player plays level after level; memory every minute",
                         "--soak wants minutes above 0", [](HarnessOptions& o, const std::string& v) {
                             // The limit is one week in minutes, 10080. parseSeconds accepts 0, so
                             // the second test is what makes "above 0" hold.
                             return parseSeconds(v, 7 * 24 * 60.0, &o.soakMinutes) && o.soakMinutes > 0;
                         }));
    t.push_back(switchRow("--states", "print the game-state timeline and each chain's front every second", &HarnessOptions::states));
    t.push_back(switchRow("--hash", "print the chains' determinism hash at the end", &HarnessOptions::hash));
    t.push_back(valueRow("--stall", "SECONDS",
                         "fail a fixed-clock run when state, scene, overlay and node count stay the same this long "
                         "(default 20; 0: never)",
                         "--stall wants seconds from 0 (0: no stall check)", [](HarnessOptions& o, const std::string& v) {
                             return parseSeconds(v, kMaxSeconds, &o.stallSeconds);
                         }));
    t.push_back(valueRow("--save", "FILE.json", "start from this player record (the JSON savetool dump prints)",
                         "--save needs a file", [](HarnessOptions& o, const std::string& v) {
                             o.saveFile = v;
                             return !v.empty();
                         }));
    t.push_back(valueRow("--defaults", "FILE.plist", "start from these user defaults (start props, tutorial, login days, easy mode, switches)",
                         "--defaults needs a file", [](HarnessOptions& o, const std::string& v) {
                             o.defaultsFile = v;
                             return !v.empty();
                         }));
    // The world around the run.
    t.push_back(valueRow("--date", "YYYY-MM-DDTHH:MM:SS",
                         "the fixed clock's calendar starts at this local time (of --tz; UTC without it)",
                         "--date wants YYYY-MM-DDTHH:MM:SS, a real day of the years 1970 to 2100",
                         [](HarnessOptions& o, const std::string& v) {
                             LocalDateTime d;
                             if (!parseLocalDateTime(v, d)) return false;
                             o.date = d;
                             return true;
                         }));
    t.push_back(valueRow("--tz", "ZONE", "the local time zone of the run, from the tz database (Asia/Shanghai, UTC)",
                         "--tz wants a zone name of the tz database, e.g. Asia/Shanghai or UTC",
                         [](HarnessOptions& o, const std::string& v) {
                             o.timeZone = v;
                             return !v.empty();
                         }));
    t.push_back(valueRow("--server", "standin[:FIXTURE]",
                         "start the loopback game-server stand-in (answers from a JSON fixture) and point the clients at it",
                         "--server is standin or standin:FIXTURE (a JSON file)", [](HarnessOptions& o, const std::string& v) {
                             if (v == "standin") return o.serverStandin = true;
                             // "standin:" is eight characters long, so a size of 8 means that no
                             // fixture name follows. The name itself starts at index 8.
                             if (v.rfind("standin:", 0) != 0 || v.size() == 8) return false;
                             o.serverFixture = v.substr(8);
                             return o.serverStandin = true;
                         }));
    t.push_back(valueRow("--event", "T:EVENT",
                         "at T seconds: background, foreground, memory-warning or terminate (repeatable)",
                         "--event wants T:EVENT with T in seconds and EVENT background, foreground, memory-warning or terminate",
                         [](HarnessOptions& o, const std::string& v) {
                             LifeCycleEvent e;
                             if (!parseLifeCycleEvent(v, e)) return false;
                             // Kept in time order; events of the same time in the order given.
                             auto at = o.events.begin();
                             while (at != o.events.end() && at->time <= e.time) ++at;
                             // The scan stops at the first event that is strictly later. With
                             // events at 5 and 10 seconds, another at 5 goes in between them;
                             // comparing with < would put it ahead of the earlier-given one.
                             o.events.insert(at, e);
                             return true;
                         }));
    t.push_back(valueRow("--help-bubble", "T:KIND",
                         "at T seconds, open a first-time help bubble over the running level: customer, swap or clear "
                         "(repeatable)",
                         "--help-bubble wants T:KIND with T in seconds and KIND customer, swap or clear",
                         [](HarnessOptions& o, const std::string& v) {
                             HelpBubbleOpening b;
                             if (!parseHelpBubble(v, b)) return false;
                             // Kept in time order; bubbles of the same time in the order given.
                             auto at = o.helpBubbles.begin();
                             while (at != o.helpBubbles.end() && at->time <= b.time) ++at;
                             // The list must stay sorted, because the harness keeps a single index
                             // to the next bubble to open, and an earlier time placed behind a
                             // later one would have to wait for it.
                             o.helpBubbles.insert(at, b);
                             return true;
                         }));
    t.push_back(valueRow("--draw-calls", "NAME:T1-T2",
                         "at the end, the draw calls a frame (median and most) of the frames from T1 to T2 seconds (T2 "
                         "left out: to the end), and of the whole run (repeatable)",
                         "--draw-calls wants NAME:T1-T2 or NAME:T1- with seconds T1 <= T2 and a NAME of letters, digits, "
                         "'-' and '_'",
                         [](HarnessOptions& o, const std::string& v) {
                             DrawCallWindow w;
                             if (!parseDrawCallWindow(v, w)) return false;
                             o.drawCallWindows.push_back(w);
                             return true;
                         }));
    t.push_back(valueRow("--next-start", "T:WHAT",
                         "at T seconds, go on to another --start target through its loading scene (repeatable), so "
                         "one run visits several screens",
                         "--next-start wants T:WHAT with T in seconds and WHAT a --start target",
                         [](HarnessOptions& o, const std::string& v) {
                             TimedOutput timed;
                             HarnessOptions::TimedStart next;
                             // The part after the first colon goes to the same parser as --start,
                             // so both options accept the same targets. A bad target is refused
                             // while the command line is read, not when its time comes.
                             if (!parseTimed(v, timed) || !parseStartTarget(timed.file, next.target)) return false;
                             next.time = timed.time;
                             // The target's text is kept as it was typed, beside its parsed form.
                             next.text = timed.file;
                             auto at = o.nextStarts.begin();
                             while (at != o.nextStarts.end() && at->time <= next.time) ++at;
                             o.nextStarts.insert(at, next);
                             return true;
                         }));
    return t;
}

}  // namespace

const std::vector<HarnessOptionRow>& harnessOptionRows() {
    // The table is built on the first call and then shared, so references to its rows stay valid
    // for the rest of the program.
    static const std::vector<HarnessOptionRow> rows = makeRows();
    return rows;
}

bool checkHarnessOptions(HarnessOptions& o, std::string* error) {
    // Stores the message, when one is wanted, and answers false, so each check below can refuse in
    // a single return.
    auto fail = [&](const std::string& m) {
        if (error) *error = m;
        return false;
    };
    // This has to come before --soak switches the bot on. A soak with a script but no --bot passes
    // here and gets its own message from the next check.
    if (!o.touches.empty() && o.bot) return fail("--touches and --bot cannot go together");
    if (o.soakMinutes > 0 && !o.touches.empty()) return fail("--soak plays with the simple player, not a script");
    // No script can be present at this point, as the check above has refused it, so the rule that
    // touches and bot exclude each other still holds.
    if (o.soakMinutes > 0) o.bot = true;
    if (!o.timeZone.empty()) {
        std::string zoneError;
        if (!platform::timeZoneExists(o.timeZone, &zoneError)) return fail("--tz: " + zoneError);
    }
    // The two options may come in either order on the command line, so this can only be judged
    // once both have been read.
    if (o.logs.count("server") && !o.serverStandin) return fail("--log server wants --server standin");
    // A headless run gets the fixed clock even without --clock; the step stays whatever was set or
    // the default.
    if (o.headless) o.fixedClock = true;
    return true;
}

}  // namespace harness

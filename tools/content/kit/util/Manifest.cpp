/*
 * Expands manifest text into a flat list of entries. Each line loses its comment and is split into
 * tokens; known keys are checked and stored in a base entry, while every other key becomes a
 * variable, and each combination of variable values yields one copy of the base. A generator step
 * enters through its command line, which leads to reading the file and then to the parser. Parsing
 * stops at the first bad line with the entries of earlier lines already appended, so the manifest
 * is complete only after a true result.
 */
#include "util/Manifest.h"

#include "app/LevelCounts.h"
#include "platform/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

namespace content {

namespace {

constexpr std::size_t kMaxEntriesPerLine = 100000;
constexpr std::size_t kMaxEntries = 1000000;

const std::set<std::string> kKinds = {"sheet", "frame", "image", "bundleimage", "sound", "music",
                                      "font", "particle", "data", "level", "movie", "anim"};

// Splits on blanks; a double-quoted run (inside a token too: glyphs="a b") keeps its blanks.
bool tokenize(const std::string& line, std::vector<std::string>* out) {
    std::string token;
    // The flag is separate from the text so that an empty quoted token still counts as a token.
    // The quotes themselves are dropped.
    bool inToken = false, quoted = false;
    for (char c : line) {
        if (quoted) {
            if (c == '"') quoted = false;
            else token += c;
        } else if (c == '"') {
            quoted = inToken = true;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            if (inToken) out->push_back(token);
            token.clear();
            inToken = false;
        } else {
            token += c;
            inToken = true;
        }
    }
    if (quoted) return false;
    if (inToken) out->push_back(token);
    return true;
}

// An end of a range: an integer, or a name for one of the game's counts, so that a line naming one file per
// pack or per level follows the count the game and the kit share (app/LevelCounts.h); a name may add a
// whole number to its count ("lastPack+2": the house's floor pictures, numbered 2 on from pack 0).
std::optional<int> rangeEnd(const std::string& text) {
    const std::size_t plus = text.find('+');
    const std::string name = text.substr(0, plus);
    if (name == "lastPack" || name == "lastLevel") {
        // Ranges include both ends and count from 0, so the last number is the count less one.
        const int end = name == "lastPack" ? kClassicPackCount - 1 : kLevelsPerClassicPack - 1;
        if (plus == std::string::npos) return end;
        const std::string added = text.substr(plus + 1);
        // Four digits at most, so the conversion below cannot overflow or throw.
        if (added.empty() || added.size() > 4 || added.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        return end + std::stoi(added);
    }
    try {
        std::size_t used = 0;
        const int n = std::stoi(text, &used);
        // The whole text must be a number: "7x" converts to 7 but uses only one of its two
        // characters. Text that is no number, or too large, throws and ends up as no value.
        if (used == text.size()) return n;
    } catch (...) {
    }
    return std::nullopt;
}

// "a..b" (integers, or the named ends above), appended to `values`.
bool expandIntegers(const std::string& spec, std::size_t dots, std::vector<std::string>* values) {
    const std::optional<int> from = rangeEnd(spec.substr(0, dots)), to = rangeEnd(spec.substr(dots + 2));
    // The difference is taken in 64 bits because two valid ints can lie further apart than an int
    // holds. 0..99999 is the longest range from 0.
    if (!from || !to || *to < *from || static_cast<long long>(*to) - *from >= 100000) return false;
    for (int i = *from; i <= *to; ++i) values->push_back(std::to_string(i));
    return true;
}

// "a..b" (integers), "x,y,z" (any texts, an empty one allowed), or a list of ranges and texts
// ("0..lastPack,end", no empty item then).
bool expandRange(const std::string& spec, std::vector<std::string>* values) {
    // One ".." anywhere switches the whole text to the stricter form: "0..2,end" gives 0, 1, 2 and
    // end, while an empty item is refused.
    if (spec.find("..") != std::string::npos) {
        std::string item;
        std::istringstream in(spec);
        while (std::getline(in, item, ',')) {
            if (item.empty()) return false;
            const std::size_t dots = item.find("..");
            if (dots == std::string::npos) values->push_back(item);
            else if (!expandIntegers(item, dots, values)) return false;
        }
        // getline yields no item after a final comma, so that comma has to be caught here.
        return !values->empty() && spec.back() != ',';
    }
    std::string item;
    std::istringstream in(spec);
    while (std::getline(in, item, ',')) values->push_back(item);
    // Adds the empty last item that getline leaves out: "a," gives "a" and an empty text.
    if (!spec.empty() && spec.back() == ',') values->push_back("");
    return !values->empty();
}

bool substitute(const std::string& pattern, const std::map<std::string, std::string>& vars, std::string* out) {
    // Clearing first means the output must not be the pattern itself. On failure it holds the part
    // built so far.
    out->clear();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '{') {
            *out += pattern[i];
            continue;
        }
        const std::size_t close = pattern.find('}', i);
        if (close == std::string::npos) return false;
        auto it = vars.find(pattern.substr(i + 1, close - i - 1));
        if (it == vars.end()) return false;
        *out += it->second;
        // Jumps to the closing brace, so an inserted value is not searched for further variables:
        // "{c}_{f}.png" with c=1 and f=0 becomes "1_0.png".
        i = close;
    }
    return true;
}

}  // namespace

// The pointers lead into the entries vector, so they last only until it is changed or destroyed.
std::vector<const Entry*> Manifest::ofKind(const std::string& kind) const {
    std::vector<const Entry*> out;
    for (const Entry& e : entries)
        if (e.kind == kind) out.push_back(&e);
    return out;
}

std::vector<const Entry*> Manifest::framesOf(const std::string& sheet) const {
    std::vector<const Entry*> out;
    for (const Entry& e : entries)
        if (e.kind == "frame" && e.container == sheet) out.push_back(&e);
    return out;
}

bool parseManifest(const std::string& text, Manifest* manifest, std::string* error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // Lives for one call, so names are compared within this text and not with entries the manifest
    // already held.
    std::set<std::pair<std::string, std::string>> seen;  // (container, name)
    auto fail = [&](const std::string& why) {
        *error = "manifest line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        // A # inside a word, as in a#b, is kept; it opens a comment only at the line's start or
        // after a blank.
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos && (hash == 0 || std::isspace(static_cast<unsigned char>(line[hash - 1]))))
            line.erase(hash);
        std::vector<std::string> tokens;
        if (!tokenize(line, &tokens)) return fail("unclosed quote");
        if (tokens.empty()) continue;
        if (tokens.size() < 3) return fail("needs KIND CONTAINER NAME");
        Entry base;
        base.kind = tokens[0];
        base.line = number;
        if (!kKinds.count(base.kind)) return fail("unknown kind \"" + base.kind + "\"");
        std::vector<std::pair<std::string, std::vector<std::string>>> ranges;
        for (std::size_t i = 3; i < tokens.size(); ++i) {
            // The first equals sign divides key from value, so a value may contain more of them.
            const std::size_t eq = tokens[i].find('=');
            if (eq == std::string::npos || eq == 0) return fail("expected KEY=VALUE, got \"" + tokens[i] + "\"");
            const std::string key = tokens[i].substr(0, eq), value = tokens[i].substr(eq + 1);
            if (key == "size") {
                int w = 0, h = 0;
                char x = 0, tail = 0;
                // Exactly three conversions must succeed. "32x32" gives three, "32" gives one, and
                // "32x32a" gives four because the tail picks up the extra character.
                if (std::sscanf(value.c_str(), "%d%c%d%c", &w, &x, &h, &tail) != 3 || x != 'x' || w <= 0 || h <= 0 ||
                    w > 4096 || h > 4096)
                    return fail("bad size \"" + value + "\"");
                base.width = w;
                base.height = h;
            } else if (key == "issue") {
                base.issue = value;
            } else if (key == "tall") {
                if (value != "stretch") return fail("bad tall twin \"" + value + "\" (stretch)");
                base.attributes[key] = value;
            } else if (key == "thin") {
                if (value != "x" && value != "y") return fail("bad thin side \"" + value + "\" (x or y)");
                base.attributes[key] = value;
            } else if (key == "edges") {
                if (value != "repeat") return fail("bad edges \"" + value + "\" (repeat)");
                base.attributes[key] = value;
            } else if (key == "glyphs" || key == "font" || key == "pitch" || key == "layers" || key == "twin" ||
                       key == "motion" || key == "look" || key == "end" || key == "deco" || key == "texture") {
                base.attributes[key] = value;
            } else {
                // A new plain attribute has to be named in the branches above; otherwise its value
                // is split at commas and multiplies the line's entries.
                std::vector<std::string> values;
                if (!expandRange(value, &values)) return fail("bad range \"" + value + "\"");
                ranges.emplace_back(key, values);
            }
        }
        // A line expands to at most kMaxEntriesPerLine names (the largest, the roll frames, has 840).
        std::size_t combinations = 1;
        // The limit is tested after each factor, so the product stays small before the next
        // multiplication. The ranges 1..7 and 0..119 make 840; a line without ranges makes one
        // entry.
        for (const auto& r : ranges) {
            combinations *= r.second.size();
            if (combinations > kMaxEntriesPerLine) return fail("expands to too many names");
        }
        if (manifest->entries.size() + combinations > kMaxEntries) return fail("too many names");
        // Every combination of the variables, the last one changing fastest.
        std::vector<std::size_t> at(ranges.size(), 0);
        // The positions work like an odometer, one wheel per variable. With no variables the body
        // runs once.
        for (bool done = false; !done;) {
            Entry e = base;
            for (std::size_t v = 0; v < ranges.size(); ++v) e.variables[ranges[v].first] = ranges[v].second[at[v]];
            if (!substitute(tokens[1], e.variables, &e.container) || !substitute(tokens[2], e.variables, &e.name))
                return fail("unknown variable in \"" + tokens[1] + " " + tokens[2] + "\"");
            // An animation's layers may name the variables too ("img:guoguantj_boss{k}.png").
            if (auto layers = base.attributes.find("layers"); layers != base.attributes.end() &&
                                                            !substitute(layers->second, e.variables, &e.attributes["layers"]))
                return fail("unknown variable in layers=\"" + layers->second + "\"");
            // The prefix keeps frames apart from other entries, so a frame of a sheet and a file
            // in a container of the same name may share a name.
            const std::string where = e.kind == "frame" ? "frame:" + e.container : e.container;
            if (!seen.insert({where, e.name}).second) return fail("\"" + e.name + "\" given twice");
            manifest->entries.push_back(std::move(e));
            // The last position advances; one that reaches its size returns to 0 and carries to
            // the one before. For c=1..2 f=0..1 the order is 1 0, 1 1, 2 0, 2 1. A carry out of
            // the first position leaves v at 0, which ends the loop.
            std::size_t v = ranges.size();
            while (v > 0 && ++at[v - 1] == ranges[v - 1].second.size()) at[--v] = 0;
            done = v == 0;
        }
    }
    return true;
}

bool readManifest(const std::string& path, Manifest* manifest, std::string* error) {
    // Binary mode leaves line endings as they are; a carriage return before the newline counts as
    // a blank when the line is split.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parseManifest(text.str(), manifest, error);
}

std::optional<int> readStepArguments(int argc, char** argv, const char* program, const std::vector<std::string>& required,
                      std::map<std::string, std::string>* values, Manifest* manifest) {
    values->clear();
    std::string usage = std::string("usage: ") + program;
    for (const std::string& name : required) usage += " " + name + (name == "--manifest" ? " FILE" : " DIR");
    platform::CommandLine cl(program, usage + " [--stamp FILE]\n");
    // Elements of a std::map keep their addresses when others are inserted, so the pointers handed
    // over here stay valid as later names are added.
    for (const std::string& name : required) cl.text(name, name == "--manifest" ? "FILE" : "DIR", &(*values)[name]);
    cl.text("--stamp", "FILE", &(*values)["--stamp"]);
    if (const std::optional<int> exit = cl.parse(argc, argv)) return *exit;
    // Looks at the value and not at whether the option appeared, so an option given an empty text
    // also counts as missing.
    for (const std::string& name : required)
        if ((*values)[name].empty()) return cl.refuse(name + " is required");
    std::string error;
    if (!readManifest((*values)["--manifest"], manifest, &error)) {
        std::fprintf(stderr, "%s: %s\n", program, error.c_str());
        return 1;
    }
    return std::nullopt;
}

PixelSize pixelSize(const Entry& e, int scale) {
    // A picture of 12 by 20 points at scale 2 is 24 by 40 pixels, or 1 by 40 with thin=x. Taking
    // the minimum leaves a side of 0, meaning no size given, at 0.
    PixelSize p{e.width * scale, e.height * scale};
    auto thin = e.attributes.find("thin");
    if (thin != e.attributes.end() && thin->second == "x") p.width = std::min(p.width, 1);
    if (thin != e.attributes.end() && thin->second == "y") p.height = std::min(p.height, 1);
    return p;
}

}  // namespace content

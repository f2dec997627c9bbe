/*
 * Looks up texts in a strings table that is chosen and read on first need. The text look-ups and
 * tableName load it when the shared state has none; setLanguages and reload merely drop it, so the
 * next of those calls reads again. The table is an optional so that "not tried yet" differs from
 * "tried, nothing usable", which is an empty table.
 */
#include "Localized.h"

#include <optional>

#include "platform/FileRead.h"
#include "platform/Locale.h"
#include "platform/SystemLog.h"
#include "support/CCFileUtils.h"
#include "support/PropertyList.h"
#include "support/SharedInstances.h"

namespace {

struct State {
    std::vector<std::string> pinnedLanguages;  // empty: the environment's
    std::optional<Localized::Table> table;     // read on first use
    std::string tableName;
};

State& state() {
    static State s;
    return s;
}

void registerReset() {
    // A reset replaces the whole state, so it drops pinned languages as well as the table.
    SharedInstances::registerReset("Localized", 0, [] { state() = State(); });
}

// A language tag from the environment names a folder: only letters, digits, '-' and '_' are taken.
bool isPlainTag(const std::string& tag) {
    // Refusing '/' and '.' keeps a tag from pointing outside its own folder; an empty tag would
    // give the name ".lproj".
    if (tag.empty() || tag.size() > 32) return false;
    for (char c : tag) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

// Reads the first table among the candidates that is a readable dictionary.
void load(State& s) {
    // An empty table is set before the search, so when every candidate fails the look-ups find a
    // loaded table and do not search the files again on each call.
    s.table = Localized::Table();
    s.tableName.clear();
    const std::vector<std::string> languages =
        s.pinnedLanguages.empty() ? platform::preferredLanguages() : s.pinnedLanguages;
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    for (const std::string& name : Localized::candidateNames(languages)) {
        const std::string path = files->fullPathForFilenameIgnoringResolutions(name);
        // A candidate that does not exist is passed over without a log line; only one that is
        // present but unusable is reported below.
        if (path.empty() || !platform::isRegularFile(path)) continue;
        std::vector<uint8_t> bytes;
        const platform::FileRead r = platform::readFile(path, Localized::kMaxFileSize, bytes);
        std::string error;
        Localized::Table table;
        if (r != platform::FileRead::Ok) {
            error = platform::describe(r);
        } else if (!Localized::parseTable(bytes.data(), bytes.size(), table, &error)) {
            // error set by the parser
        } else {
            s.table = std::move(table);
            s.tableName = name;
            return;
        }
        platform::systemLog("Strings table " + name + " not used: " + error);
    }
}

}  // namespace

std::vector<std::string> Localized::candidateNames(const std::vector<std::string>& languages) {
    std::vector<std::string> names;
    auto add = [&](const std::string& tag) {
        if (!isPlainTag(tag)) return;
        const std::string name = tag + ".lproj/" + kTableName;
        for (const std::string& n : names)
            if (n == name) return;
        names.push_back(name);
    };
    for (const std::string& tag : languages) {
        add(tag);
        // The cut is at the first separator of either kind. {"zh-Hans", "zh-TW"} gives the
        // zh-Hans, zh and zh-TW folders and then the top-level table; the second "zh" is dropped
        // as a duplicate.
        const std::size_t dash = tag.find_first_of("-_");
        if (dash != std::string::npos) add(tag.substr(0, dash));
    }
    names.push_back(kTableName);
    return names;
}

bool Localized::parseTable(const uint8_t* bytes, std::size_t length, Table& out, std::string* error) {
    out.clear();
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    // The cap is checked here too, because callers can pass bytes that did not come through load's
    // limited read.
    if (length > kMaxFileSize) return fail("too large");
    bool ok = false;
    const Value v = PropertyList::read(bytes, length, &ok);
    if (!ok) return fail("not a property list");
    if (!v.isDictionary()) return fail("not a dictionary");
    for (const auto& [key, value] : v.asDictionary())
        if (value.isString()) out.emplace(key, value.asString());
    return true;
}

std::string Localized::text(const std::string& key) {
    State& s = state();
    if (!s.table) {
        registerReset();
        load(s);
    }
    auto it = s.table->find(key);
    // Only a missing key falls back to itself; an entry with empty text is returned empty.
    return it == s.table->end() ? key : it->second;
}

std::string Localized::text(const std::string& key, const std::string& fallback) {
    State& s = state();
    if (!s.table) {
        registerReset();
        load(s);
    }
    auto it = s.table->find(key);
    return it == s.table->end() ? fallback : it->second;
}

void Localized::setLanguages(std::vector<std::string> tags) {
    registerReset();
    State& s = state();
    s.pinnedLanguages = std::move(tags);
    s.table.reset();
    s.tableName.clear();
}

void Localized::reload() {
    // Unlike setLanguages, this keeps the pinned languages, so the next read tries the same tags.
    state().table.reset();
    state().tableName.clear();
}

std::string Localized::tableName() {
    State& s = state();
    // Loads when needed, so the name reflects a real search even before the first text look-up.
    if (!s.table) {
        registerReset();
        load(s);
    }
    return s.tableName;
}

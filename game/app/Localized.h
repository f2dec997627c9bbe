// The application's localized strings: one strings table per language in the bundle, looked up by key.
// A key the table lacks reads as the key itself, so a missing or broken table shows keys, never nothing.
//
//   std::string tip = Localized::text("fresh_2");       // "Match three balls of one colour…" in English
//   Localized::setLanguages({"zh-Hans"});               // tests: pin the language (empty: the environment's)
//
// Tables are property-list dictionaries of key → text: "<tag>.lproj/Localizable.strings" per language,
// and "Localizable.strings" at the bundle's top for the development language (English). The languages
// tried are the user's preferred ones (OBEL_LANGUAGE, LANGUAGE, then LC_ALL / LC_MESSAGES / LANG, see
// platform/Locale.h): for each tag its own folder, then its base language's ("zh-Hans" → "zh"); when none
// has a table, the top-level one. A table that cannot be read (not a regular file, too large, not a
// dictionary) is logged once and the next candidate is tried. Entries whose value is not text are skipped.
// The table is read on first use and kept until `reload` or a reset of the shared instances.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Localized {
public:
    using Table = std::map<std::string, std::string>;

    // Strings tables are a few kilobytes; anything much larger is not one.
    static constexpr std::size_t kMaxFileSize = 256u << 10;
    static constexpr const char* kTableName = "Localizable.strings";

    // The text of the key in the current language; the key itself when the table lacks it.
    static std::string text(const std::string& key);
    // The text of the key, or `fallback` when the table lacks it (hints that show nothing rather than a key).
    static std::string text(const std::string& key, const std::string& fallback);

    // Pins the preferred languages (phone tags such as "en", "zh-Hans"); an empty list goes back to the
    // environment's. Forgets the loaded table.
    static void setLanguages(std::vector<std::string> tags);
    // Forgets the loaded table; the next look-up reads it again (after the bundle folder changed).
    static void reload();
    // The bundle-relative name of the table in use ("" when none could be read).
    static std::string tableName();

    // The bundle-relative table names tried for the languages, best first, the top-level table last.
    static std::vector<std::string> candidateNames(const std::vector<std::string>& languages);
    // Reads a table from bytes: a property-list dictionary whose text values are kept. False (and an
    // empty table, with the reason in *error) for bytes over the size cap or that are not a dictionary.
    static bool parseTable(const uint8_t* bytes, std::size_t length, Table& out, std::string* error = nullptr);
};

/*
 * Works out locale, language and time zone names from environment variables, with files under /etc
 * as a further source for the zone. Each lookup goes through its sources in order and takes the
 * first usable one, ending in a fixed default: "C", "en" or "UTC". Nothing is cached, so each call
 * reads its sources anew. The language functions build on posixLocale(), and phoneLanguageTag()
 * turns POSIX names into tags for preferredLanguages().
 */
#include "platform/Locale.h"

#include <cctype>
#include <filesystem>
#include <vector>

#include "platform/Environment.h"
#include "platform/FileRead.h"

namespace platform {

namespace {
struct PosixParts {
    std::string language, country;
};

// "ll_CC.codeset@modifier" → ("ll", "CC").
PosixParts split(std::string_view name) {
    // The suffix goes first: "zh_CN.UTF-8" is cut to "zh_CN", then split at the underscore.
    // Without an underscore the whole name is the language and the country stays empty.
    std::size_t end = name.find_first_of(".@");
    if (end != std::string_view::npos) name = name.substr(0, end);
    PosixParts p;
    std::size_t sep = name.find('_');
    p.language = std::string(name.substr(0, sep));
    if (sep != std::string_view::npos) p.country = std::string(name.substr(sep + 1));
    return p;
}

bool isPosixDefault(std::string_view name) {
    // The suffix is ignored here too, so "C.UTF-8" counts as "C".
    std::string_view base = name.substr(0, name.find_first_of(".@"));
    return base.empty() || base == "C" || base == "POSIX";
}

std::vector<std::string> splitList(const std::string& text, std::string_view separators) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(separators, start);
        if (end == std::string::npos) end = text.size();
        // Empty pieces are dropped: "a::b" gives "a" and "b", and an empty text gives an empty
        // list.
        if (end > start) out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// A zone name from a path below a zoneinfo folder ("/usr/share/zoneinfo/Asia/Shanghai" → "Asia/Shanghai").
std::string zoneFromPath(const std::string& path) {
    const std::string marker = "zoneinfo/";
    // Only the marker is looked for, so a relative link target such as
    // "../usr/share/zoneinfo/Europe/Paris" works as well. Without the marker the answer is empty,
    // which callers take as no zone.
    std::size_t at = path.rfind(marker);
    return at == std::string::npos ? std::string() : path.substr(at + marker.size());
}

std::string trim(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    return s.substr(i);
}
}  // namespace

std::string posixLocale() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // A variable set to an empty text counts as unset, and the next one is tried.
        std::string v = envOr(var, "");
        if (!v.empty()) return v;
    }
    return "C";
}

std::string localeLanguageCode() {
    std::string name = posixLocale();
    return isPosixDefault(name) ? "en" : split(name).language;
}

std::optional<std::string> localeCountryCode() {
    std::string name = posixLocale();
    if (isPosixDefault(name)) return std::nullopt;
    std::string country = split(name).country;
    if (country.empty()) return std::nullopt;
    return country;
}

std::string localTimeZoneName() {
    std::string tz = envOr("TZ", "");
    if (!tz.empty()) {
        if (tz[0] == ':') tz.erase(0, 1);
        // An absolute path names a zone only below a zoneinfo folder; any other path falls through
        // to the system's own setting. A value that is not a path is returned as it stands.
        if (!tz.empty() && tz[0] == '/') {
            std::string zone = zoneFromPath(tz);
            if (!zone.empty()) return zone;
        } else if (!tz.empty()) {
            return tz;
        }
    }
    std::error_code ec;
    // With the error code, a missing file or one that is not a link moves on to the next source
    // instead of throwing.
    std::filesystem::path link = std::filesystem::read_symlink("/etc/localtime", ec);
    if (!ec) {
        std::string zone = zoneFromPath(link.string());
        if (!zone.empty()) return zone;
    }
    std::vector<uint8_t> bytes;
    if (readFile("/etc/timezone", 256, bytes) == FileRead::Ok) {
        std::string zone = trim(std::string(bytes.begin(), bytes.end()));
        if (!zone.empty() && zone.find('\0') == std::string::npos) return zone;
    }
    return "UTC";
}

std::string phoneLanguageTag(std::string_view posixName) {
    if (isPosixDefault(posixName)) return "en";
    if (posixName.find('-') != std::string_view::npos && posixName.find('_') == std::string_view::npos)
        return std::string(posixName);  // already a tag
    PosixParts p = split(posixName);
    if (p.language == "zh") {
        if (p.country == "TW" || p.country == "HK" || p.country == "MO") return "zh-Hant";
        return "zh-Hans";
    }
    if (p.language == "pt" && p.country == "PT") return "pt-PT";
    if (p.language == "en" && p.country == "GB") return "en-GB";
    return p.language.empty() ? std::string("en") : p.language;
}

std::vector<std::string> preferredLanguages() {
    std::vector<std::string> out;
    std::string setting = envOr("OBEL_LANGUAGE", "");
    if (!setting.empty()) {
        // These entries are taken as tags already: they are neither mapped nor checked for
        // duplicates.
        for (const std::string& tag : splitList(setting, ",:")) out.push_back(tag);
        if (!out.empty()) return out;
    }
    for (const std::string& entry : splitList(envOr("LANGUAGE", ""), ":")) {
        std::string tag = phoneLanguageTag(entry);
        // Different names can map to one tag, and the first place is kept: "zh_CN:zh_SG:en_US"
        // gives "zh-Hans", "en".
        bool seen = false;
        for (const std::string& t : out) seen = seen || t == tag;
        if (!seen) out.push_back(tag);
    }
    if (out.empty()) out.push_back(phoneLanguageTag(posixLocale()));
    return out;
}

}  // namespace platform

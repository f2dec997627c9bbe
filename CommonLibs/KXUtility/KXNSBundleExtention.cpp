/*
 * Answers each look-up by reading the information list through KXApplicationInformation and
 * checking the type of the entry found. The titles go through localizedText, which prefers a
 * localized list, while icon, version and store identifier use the information list alone. Nothing
 * is cached here, and entries that are missing or of the wrong type lead to a fallback, not an
 * error.
 */
#include "KXUtility/KXNSBundleExtention.h"

#include <vector>

#include "KXUtility/KXApplicationInformation.h"
#include "KXUtility/KXDevice.h"
#include "KXUtility/KXVersion.h"
#include "platform/Locale.h"

namespace {
// A language tag that can name a folder: letters, digits and "-" or "_" only.
bool plainTag(const std::string& tag) {
    // The tag becomes part of a path, so it must hold no "/" or ".": "zh-Hans" passes, "../x" is
    // skipped.
    if (tag.empty() || tag.size() > 32) return false;
    for (char c : tag)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    return true;
}

Value localizedDictionary(const Value& info) {
    // Only the first preferred language is tried, and front() needs the platform's list to hold at
    // least one.
    std::vector<std::string> tags = {platform::preferredLanguages().front()};
    const Value& region = info["CFBundleDevelopmentRegion"];
    tags.push_back(region.isString() ? region.asString() : std::string("en"));
    for (const std::string& tag : tags) {
        if (!plainTag(tag)) continue;
        Value d = KXApplicationInformation::readBundleDictionary(tag + ".lproj/InfoPlist.strings");
        // The first list that reads as a dictionary wins and lists are never merged. A key it
        // lacks is then taken from the information list, not from the region's list.
        if (d.isDictionary()) return d;
    }
    return Value();
}

std::optional<std::string> localizedText(const char* key) {
    const Value info = KXApplicationInformation::informationDictionary();
    const Value localized = localizedDictionary(info);
    if (localized[key].isString()) return localized[key].asString();
    if (info[key].isString()) return info[key].asString();
    return std::nullopt;
}
}  // namespace

namespace NSBundle_KXNSBundleExtention {

std::optional<std::string> displayTitle() { return localizedText("CFBundleDisplayName"); }
std::optional<std::string> bundleName() { return localizedText("CFBundleName"); }

std::optional<std::string> adaptiveIconFilename() {
    const Value info = KXApplicationInformation::informationDictionary();
    const std::string preferred = KXDevice::userInterfaceIdiom() == 2 ? "Icon-72.png" : "Icon.png";
    // The match is exact, so an entry "Icon" without its extension doesn't count.
    for (const Value& entry : info["CFBundleIconFiles"].asArray())
        if (entry.isString() && entry.asString() == preferred) return preferred;
    const Value& icon = info["CFBundleIconFile"];
    if (icon.isString()) return icon.asString();
    return std::nullopt;
}

KXVersion* version() {
    const Value info = KXApplicationInformation::informationDictionary();
    const Value& v = info["CFBundleVersion"];
    if (v.isString()) return KXVersion::versionWithGunVersion(v.asString());
    return KXVersion::versionWithGunVersion(std::nullopt);
}

uint64_t iTunesSaleID() {
    const Value info = KXApplicationInformation::informationDictionary();
    const Value& v = info["KXAppStoreID"];
    if (v.isInteger()) return v.longLongValue() < 0 ? 0 : static_cast<uint64_t>(v.longLongValue());
    // The largest uint64_t, 18446744073709551615, has 20 digits; longer texts give 0, even if they
    // only have leading zeros.
    if (!v.isString() || v.asString().empty() || v.asString().size() > 20) return 0;
    uint64_t n = 0;
    for (char c : v.asString()) {
        if (c < '0' || c > '9') return 0;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests for overflow before multiplying. With n = 1844674407370955161 a last digit 5 still
        // fits, while for 6 the limit drops to 1844674407370955160 and the answer is 0.
        if (n > (UINT64_MAX - digit) / 10) return 0;
        n = n * 10 + digit;
    }
    return n;
}

}  // namespace NSBundle_KXNSBundleExtention

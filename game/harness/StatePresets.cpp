/*
 * Checks the save record and user defaults that a run is to start from, then writes them into its
 * data folder. A defaults file passes through size, format, key and value checks, and the first
 * failure travels back up as text, gaining the key, the path and the option's name on the way.
 * Writing begins after both inputs have been accepted, with the application home switched to the
 * data folder for the length of the call.
 */
#include "harness/StatePresets.h"

#include <vector>

#include "app/GameArchive.h"
#include "app/GamePropInfo.h"
#include "app/LastFailedInfo.h"
#include "app/LoginInfo.h"
#include "app/SaveLoad.h"
#include "platform/AppFolders.h"
#include "platform/FileRead.h"
#include "support/NSUserDefaults.h"
#include "support/PropertyList.h"

namespace harness {
namespace {

enum class DefaultsType { Bool, Integer, PropsRecord, LoginRecord, FailedRecord, TextList };

struct DefaultsKey {
    const char* key;
    DefaultsType type;
};

// checkDefaults finds a key here and the type beside it picks the case in checkOne. A new setting
// needs a row, and a new type also needs a case there.
constexpr DefaultsKey kDefaultsKeys[] = {
    {"com.varel.pelvanox.isNotFirstRun", DefaultsType::Bool},
    {"FIRST_SET_FULL_PUSH_YES", DefaultsType::Bool},
    {"is_Full_Push", DefaultsType::Bool},
    {"REACH_GUIDE_TYPE", DefaultsType::Integer},
    {"START_PROP_INFO", DefaultsType::PropsRecord},
    {"LAST_LOGIN_INFO", DefaultsType::LoginRecord},
    {"LastL_Failed_Info", DefaultsType::FailedRecord},
    {"SEND_FRIEND_ARRAY", DefaultsType::TextList},
};

constexpr long kMaxGuideType = 1000;

// A trial decode whose object is dropped again. The isData test comes first, so asData is reached
// just for data, and a null from the decoder counts as a refusal.
template <class T>
bool decodes(const Value& v) {
    return v.isData() && GameArchive::unarchive<T>(v.asData()) != nullptr;
}

// An empty answer means the value is accepted; any other text is the reason, which checkDefaults
// puts behind the key.
std::string checkOne(DefaultsType type, const Value& v) {
    switch (type) {
        case DefaultsType::Bool: return v.isBool() ? "" : "must be true or false";
        case DefaultsType::Integer:
            if (!v.isInteger()) return "must be a whole number";
            // Both ends are allowed: 0 and 1000 pass, while 1001 answers "1001 is out of range:
            // must be from 0 to 1000".
            if (v.longLongValue() < 0 || v.longLongValue() > kMaxGuideType)
                return std::to_string(v.longLongValue()) + " is out of range: must be from 0 to " + std::to_string(kMaxGuideType);
            return "";
        case DefaultsType::PropsRecord: return decodes<GamePropInfo>(v) ? "" : "must be data holding the archived start props";
        case DefaultsType::LoginRecord: return decodes<LoginInfo>(v) ? "" : "must be data holding the archived login record";
        case DefaultsType::FailedRecord:
            return decodes<LastFailedInfo>(v) ? "" : "must be data holding the archived last-failed record";
        case DefaultsType::TextList:
            if (!v.isArray()) return "must be a list of texts";
            for (std::size_t i = 0; i < v.size(); ++i)
                if (!v.at(i).isString()) return "item " + std::to_string(i) + " must be a text";
            return "";
    }
    return "unknown";
}

}  // namespace

bool checkDefaults(const Value& defaults, std::string* error) {
    if (!defaults.isDictionary()) {
        if (error) *error = "the top level must be a dictionary of settings";
        return false;
    }
    // Done before the loop because checkOne decodes the record settings through GameArchive.
    GameArchive::registerClasses();
    for (const auto& [key, value] : defaults.asDictionary()) {
        const DefaultsKey* known = nullptr;
        // The loop runs on after a match, which is harmless as the keys in the table are distinct.
        for (const DefaultsKey& k : kDefaultsKeys)
            if (key == k.key) known = &k;
        const std::string reason = known ? checkOne(known->type, value) : "unknown key";
        if (!reason.empty()) {
            if (error) *error = key + ": " + reason;
            return false;
        }
    }
    return true;
}

Value readDefaultsFile(const std::string& path, std::string* error) {
    // A null Value is the failure answer. It cannot be confused with success, because
    // checkDefaults lets nothing but a dictionary through.
    auto fail = [&](const std::string& m) {
        if (error) *error = path + ": " + m;
        return Value();
    };
    std::vector<uint8_t> bytes;
    switch (platform::readFile(path, kMaxDefaultsFileBytes, bytes)) {
        case platform::FileRead::Ok: break;
        case platform::FileRead::Missing: return fail("no such file");
        case platform::FileRead::NotRegular: return fail("not a regular file");
        // The shift by 10 turns bytes into KiB, so the limit of 1 << 20 reads as 1024 KiB.
        case platform::FileRead::TooLarge: return fail("larger than " + std::to_string(kMaxDefaultsFileBytes >> 10) + " KiB");
        default: return fail("cannot be read");
    }
    bool ok = false;
    Value v = PropertyList::read(bytes.data(), bytes.size(), &ok);
    if (!ok) return fail("not a property list");
    std::string reason;
    if (!checkDefaults(v, &reason)) return fail(reason);
    return v;
}

bool presetPlayerState(const HarnessOptions& o, const std::string& dataFolder, std::string* error) {
    if (o.saveFile.empty() && o.defaultsFile.empty()) return true;
    auto fail = [&](const std::string& m) {
        if (error) *error = m;
        return false;
    };
    if (dataFolder.empty()) return fail("--save and --defaults need a data folder");
    // Both are read and checked before anything is written, so a refused file leaves the folder as it was.
    GameArchive::registerClasses();
    SaveLoad::Result record;
    if (!o.saveFile.empty()) {
        record = SaveLoad::readFile(o.saveFile);
        if (!record.ok) return fail("--save " + record.error);
    }
    Value defaults;
    if (!o.defaultsFile.empty()) {
        std::string e;
        defaults = readDefaultsFile(o.defaultsFile, &e);
        if (defaults.isNull()) return fail("--defaults " + e);
    }
    // From here until the return the data folder is the application home, so the record's install
    // and the defaults below both land in it.
    platform::ScopedApplicationHome home(dataFolder);
    if (record.record) {
        std::string e;
        if (!SaveLoad::install(record.record, &e)) return fail("--save: " + e);
    }
    if (defaults.isDictionary()) {
        NSUserDefaults* d = NSUserDefaults::standardUserDefaults();
        for (const auto& [key, value] : defaults.asDictionary())
            if (!d->setObject(value, key)) return fail("--defaults: cannot write " + key + " into " + platform::userDefaultsPath());
        if (!d->synchronize()) return fail("--defaults: cannot write " + platform::userDefaultsPath());
    }
    return true;
}

}  // namespace harness

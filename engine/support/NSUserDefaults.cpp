/*
 * Holds the settings in memory as one dictionary Value and mirrors it to a property-list file.
 * Each access first calls loadIfNeeded, which reads the file once per path, and each change then
 * goes through setObject into synchronize, which rewrites the whole file. The typed getters
 * convert what objectForKey finds. The single instance lives behind sharedDefaults and can be
 * dropped and rebuilt from disk.
 */
#include "support/NSUserDefaults.h"

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/AppFolders.h"
#include "platform/FileRead.h"
#include "platform/KeepAside.h"
#include "platform/SafeFile.h"
#include "platform/SystemLog.h"
#include "support/PropertyList.h"
#include "support/SharedInstances.h"

namespace {

std::unique_ptr<NSUserDefaults>& sharedDefaults() {
    static std::unique_ptr<NSUserDefaults> s;
    return s;
}

}  // namespace

NSUserDefaults* NSUserDefaults::standardUserDefaults() {
    if (!sharedDefaults()) {
        sharedDefaults().reset(new NSUserDefaults());
        // Registered along with each new instance, so a general reset also drops this one.
        SharedInstances::registerReset("NSUserDefaults", 10, [] { NSUserDefaults::resetStandardUserDefaults(); });
    }
    sharedDefaults()->loadIfNeeded();
    return sharedDefaults().get();
}

// Destroys the instance, so pointers from standardUserDefaults and references from
// dictionaryRepresentation dangle afterwards.
void NSUserDefaults::resetStandardUserDefaults() { sharedDefaults().reset(); }

void NSUserDefaults::loadIfNeeded() {
    const std::string path = platform::userDefaultsPath();
    if (_loaded && path == _path) return;
    // Path, flag and an empty dictionary are set before reading, so every early return below
    // leaves a usable store that is not loaded again for the same path.
    _path = path;
    _loaded = true;
    _values = Value::dictionary();
    // What a write cut off by a kill left beside the file (the rule every atomic writer's temporaries follow).
    if (const std::filesystem::path folder = std::filesystem::path(path).parent_path(); !folder.empty())
        platform::removeStaleTemporaries(folder.string());
    std::vector<uint8_t> bytes;
    const platform::FileRead r = platform::readFile(path, kMaxFileSize, bytes);
    if (r == platform::FileRead::Missing) return;
    if (r == platform::FileRead::Ok) {
        bool ok = false;
        Value v = PropertyList::read(bytes.data(), bytes.size(), &ok);
        if (ok && v.isDictionary()) {
            _values = std::move(v);
            return;
        }
    }
    if (r == platform::FileRead::Failed) {
        // Cannot be read now (permissions, I/O): start with defaults but leave the file alone.
        platform::systemLog("User defaults cannot be read: " + path);
        return;
    }
    // Reached when the bytes were read but are not a dictionary list, or when readFile gave a
    // result other than Ok, Missing or Failed. Moving the file away keeps the next write from
    // replacing it.
    if (auto aside = platform::keepFileAside(path, "damaged"))
        platform::systemLog("User defaults unreadable; kept aside as " + *aside);
    else
        platform::systemLog("User defaults unreadable and could not be kept aside: " + path);
}

Value NSUserDefaults::objectForKey(std::string_view key) {
    loadIfNeeded();
    const Value* v = _values.asDictionary().find(key);
    // Returns a copy, so the caller's value does not change with later writes.
    return v ? *v : Value();
}
long NSUserDefaults::integerForKey(std::string_view key) { return objectForKey(key).integerValue(); }
float NSUserDefaults::floatForKey(std::string_view key) { return objectForKey(key).floatValue(); }
double NSUserDefaults::doubleForKey(std::string_view key) { return objectForKey(key).doubleValue(); }
bool NSUserDefaults::boolForKey(std::string_view key) { return objectForKey(key).boolValue(); }

bool NSUserDefaults::setObject(const Value& value, std::string_view key) {
    loadIfNeeded();
    // Memory changes before the write is tried. A null is turned into a removal because
    // PropertyList::write refuses a tree that contains one.
    if (value.isNull()) _values.erase(key);
    else _values.set(key, value);
    return synchronize();
}

const Value& NSUserDefaults::dictionaryRepresentation() {
    loadIfNeeded();
    return _values;
}

bool NSUserDefaults::synchronize() {
    loadIfNeeded();
    bool ok = false;
    const std::vector<uint8_t> bytes = PropertyList::write(_values, PropertyList::Format::Binary, &ok);
    // Encoding is finished before the disk is touched, so a value that cannot be stored leaves the
    // old file as it was.
    if (!ok) {
        platform::systemLog("User defaults hold a value that cannot be stored; not written");
        return false;
    }
    std::error_code ec;
    // The error code only keeps this from throwing; if the folder is still missing, the write
    // below reports it.
    std::filesystem::create_directories(std::filesystem::path(_path).parent_path(), ec);
    std::string error;
    if (!platform::writeFileAtomically(_path, bytes.data(), bytes.size(), 0600, &error)) {
        platform::systemLog("User defaults not written (" + error + "): " + _path);
        return false;
    }
    return true;
}

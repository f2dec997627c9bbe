// The user defaults: the application's small key-value settings, kept in one property-list file
// (platform::userDefaultsPath()) and written through on every change.
//
//   NSUserDefaults* d = NSUserDefaults::standardUserDefaults();
//   d->setInteger(3, "REACH_GUIDE_TYPE");              // the file is replaced at once, atomically
//   d->integerForKey("REACH_GUIDE_TYPE");              // 3; 0 / 0.0 / NO / null when missing
//   d->setObject(Value::data(bytes, n), "START_PROP_INFO");
//
// The file is read on first use and again whenever the defaults path changes (a test's new home). A file
// that is not a property-list dictionary (damaged, edited by hand, too large) is kept aside as
// "<name>.damaged-<UTC time>" (never overwritten) and the defaults start empty. A failed write keeps the
// value in memory, logs one line and answers false; the next change writes everything again.
// Main thread only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "support/Value.h"

class NSUserDefaults {
public:
    static NSUserDefaults* standardUserDefaults();
    // Forgets the shared instance (the next use reads the file again).
    static void resetStandardUserDefaults();

    Value objectForKey(std::string_view key);
    long integerForKey(std::string_view key);
    float floatForKey(std::string_view key);
    double doubleForKey(std::string_view key);
    bool boolForKey(std::string_view key);

    // A null value removes the key. Each answers whether the file was written.
    bool setObject(const Value& value, std::string_view key);
    bool setInteger(long value, std::string_view key) { return setObject(Value(static_cast<int64_t>(value)), key); }
    bool setFloat(float value, std::string_view key) { return setObject(Value(value), key); }
    bool setDouble(double value, std::string_view key) { return setObject(Value(value), key); }
    bool setBool(bool value, std::string_view key) { return setObject(Value(value), key); }
    bool removeObjectForKey(std::string_view key) { return setObject(Value(), key); }
    // Writes the file (every setter already does); answers whether it is on disk.
    bool synchronize();

    // The whole store, for tools and tests.
    const Value& dictionaryRepresentation();
    const std::string& filePath() const { return _path; }

    static constexpr std::size_t kMaxFileSize = 4u << 20;

private:
    NSUserDefaults() = default;
    void loadIfNeeded();
    std::string _path;
    Value _values;
    bool _loaded = false;
};

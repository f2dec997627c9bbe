/*
 * Forwards typed reads and writes to the standard user defaults and keeps no copy of any value.
 * One static slot holds the shared engine for this class and its subclasses, so whichever class
 * installs first serves both. The forward and backward updates build on the plain getter and
 * setter.
 */
#include "DefaultDataEngine.h"

#include <limits>

#include "support/NSUserDefaults.h"
#include "support/SharedInstances.h"

namespace {
NSUserDefaults* defaults() { return NSUserDefaults::standardUserDefaults(); }
}  // namespace

DefaultDataEngine*& DefaultDataEngine::sharedSlot() {
    static DefaultDataEngine* s = nullptr;
    return s;
}

// Releases the engine in the slot, then takes over the caller's reference to the new one; end()
// gives that reference up.
void DefaultDataEngine::installShared(DefaultDataEngine* engine) {
    end();
    sharedSlot() = engine;
    SharedInstances::registerReset("DefaultDataEngine", 20, [] { DefaultDataEngine::end(); });
}

DefaultDataEngine* DefaultDataEngine::sharedEngine() {
    if (!sharedSlot()) {
        auto* e = new DefaultDataEngine();
        e->init();
        installShared(e);
    }
    return sharedSlot();
}

void DefaultDataEngine::end() {
    if (DefaultDataEngine* e = sharedSlot()) {
        // Emptied before the release, so nothing run by the destructor can reach the dying engine
        // through the slot.
        sharedSlot() = nullptr;
        e->release();
    }
}

bool DefaultDataEngine::init() {
    if (!defaults()->boolForKey(kNotFirstRunKey)) {
        // The mark is set after the hook, so a first run cut off in between runs the hook again.
        // The virtual call reaches a subclass because init runs after construction.
        setOriginValue();
        defaults()->setBool(true, kNotFirstRunKey);
    }
    return true;
}

long DefaultDataEngine::integerForKey(std::string_view key) const { return defaults()->integerForKey(key); }
float DefaultDataEngine::floatForKey(std::string_view key) const { return defaults()->floatForKey(key); }
bool DefaultDataEngine::boolForKey(std::string_view key) const { return defaults()->boolForKey(key); }
Value DefaultDataEngine::objectForKey(std::string_view key) const { return defaults()->objectForKey(key); }
void DefaultDataEngine::setInteger(long value, std::string_view key) { defaults()->setInteger(value, key); }
void DefaultDataEngine::setFloat(float value, std::string_view key) { defaults()->setFloat(value, key); }
void DefaultDataEngine::setBOOL(bool value, std::string_view key) { defaults()->setBool(value, key); }
void DefaultDataEngine::setObject(const Value& value, std::string_view key) { defaults()->setObject(value, key); }

// With 5 stored, 7 is written and answered, while 3 leaves the 5 and answers it.
long DefaultDataEngine::updateIntegerForward(long value, std::string_view key) {
    if (value > integerForKey(key)) setInteger(value, key);
    return integerForKey(key);
}

long DefaultDataEngine::updateIntegerBackward(long value, std::string_view key) {
    if (value < integerForKey(key)) setInteger(value, key);
    return integerForKey(key);
}

long DefaultDataEngine::increaseInteger(std::string_view key) {
    const long v = integerForKey(key);
    // At the largest long the value stays, since adding one would overflow.
    return v == std::numeric_limits<long>::max() ? v : updateIntegerForward(v + 1, key);
}

long DefaultDataEngine::decreaseInteger(std::string_view key) {
    const long v = integerForKey(key);
    return v == std::numeric_limits<long>::min() ? v : updateIntegerBackward(v - 1, key);
}

// A typed front over the user defaults with a first-run hook. Every setter writes through at once.
// The game uses its subclass MorvantSettingEngine; both share one shared instance.
//
//   DefaultDataEngine::sharedEngine()->updateIntegerForward(7, "best");   // keeps the larger, answers it
#pragma once

#include <string>
#include <string_view>

#include "support/NSObject.h"
#include "support/Value.h"

class DefaultDataEngine : public NSObject {
public:
    // The shared engine, made on first use (a DefaultDataEngine; MorvantSettingEngine::sharedEngine makes
    // one of its own class). `end` destroys it; the next use makes it again.
    static DefaultDataEngine* sharedEngine();
    static void end();

    // On the first run of an installation ("com.varel.pelvanox.isNotFirstRun" not YES): setOriginValue,
    // then the mark.
    bool init() override;
    // The first-run hook; nothing here.
    virtual void setOriginValue() {}

    long integerForKey(std::string_view key) const;
    float floatForKey(std::string_view key) const;
    bool boolForKey(std::string_view key) const;
    Value objectForKey(std::string_view key) const;
    void setInteger(long value, std::string_view key);
    void setFloat(float value, std::string_view key);
    void setBOOL(bool value, std::string_view key);
    // A null value removes the key.
    void setObject(const Value& value, std::string_view key);

    // Stores the value only when it is larger (smaller) than the stored integer; answers the stored one.
    long updateIntegerForward(long value, std::string_view key);
    long updateIntegerBackward(long value, std::string_view key);
    // The stored integer plus (minus) one, through the two operations above.
    long increaseInteger(std::string_view key);
    long decreaseInteger(std::string_view key);

    void setNeedToSubmitDataToGameCenter(bool flag) { _isNeedToSubmitDataToGC = flag; }

    static constexpr const char* kNotFirstRunKey = "com.varel.pelvanox.isNotFirstRun";

protected:
    // The shared slot, for the subclass's own `sharedEngine`.
    static DefaultDataEngine*& sharedSlot();
    static void installShared(DefaultDataEngine* engine);

private:
    bool _isNeedToSubmitDataToGC = false;
};

// Setting a numeric property by its name: what a tween action talks to. An object adopts it and maps
// the keys it knows to its own setters; unknown keys are ignored.
#pragma once

#include <string>

class CCKeyValueTarget {
public:
    virtual ~CCKeyValueTarget() = default;
    virtual void setValueForKey(const std::string& key, float value) = 0;
};

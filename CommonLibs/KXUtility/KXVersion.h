// A system version (major.minor.build) compared on its packed value major·2^24 + minor·2^16 + build.
//
//   if (KXDevice::systemVersion()->compare(KXVersion::versionWithMajor(6, 0, 0)) >= 0) ...
#pragma once

#include <cstdint>
#include <string>

#include "support/NSObject.h"

class KXVersion : public NSObject {
public:
    static KXVersion* versionWithMajor(unsigned major, unsigned minor, unsigned build);
    // "a.b.c", a missing part being 0; each part read as its leading digits.
    static KXVersion* versionWithString(const std::string& text);

    bool initWithMajor(unsigned major, unsigned minor, unsigned build);

    uint8_t major() const { return _major; }
    uint8_t minor() const { return _minor; }
    uint16_t build() const { return _build; }
    uint32_t packedValue() const { return (uint32_t(_major) << 24) + (uint32_t(_minor) << 16) + _build; }
    // −1 when the receiver is lower, 1 when higher, 0 when equal.
    int compare(const KXVersion* other) const;

    std::string description() const override;

private:
    uint8_t _major = 0;
    uint8_t _minor = 0;
    uint16_t _build = 0;
};

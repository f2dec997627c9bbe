// A three-part version (major.minor.build, 8, 8 and 16 bits) ordered by its packed value
// major·2^24 + minor·2^16 + build, compared unsigned.
//
//   KXVersion* v = KXVersion::versionWithGunVersion("4.1");          // 4.1.0
//   v->GnuVersion();                                                 // "4.1.0"
//   if (KXDevice::systemVersion()->compare(KXVersion::versionWithMajor(4, 1, 0)) >= 0) ...
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/NSObject.h"

class KXVersion : public NSObject {
public:
    static KXVersion* versionWithMajor(unsigned major, unsigned minor, unsigned build);
    // Pieces split at ".": each read like C's atoi (leading blanks and a sign allowed, reading stops at the
    // first other character, 0 when there is none), kept to its field's low bits; pieces after the third
    // are ignored. None (a missing text) gives 0.0.0.
    static KXVersion* versionWithGunVersion(std::optional<std::string_view> text);
    static KXVersion* versionWithValue(uint32_t value);
    // `a->compare(b)`; 0 when `a` is nil.
    static int32_t version(const KXVersion* a, const KXVersion* b);

    bool initWithMajor(unsigned major, unsigned minor, unsigned build);
    bool initWithGunVersion(std::optional<std::string_view> text);
    bool initWithValue(uint32_t value);

    uint8_t major() const { return _major; }
    uint8_t minor() const { return _minor; }
    uint16_t build() const { return _build; }
    void setMajor(uint8_t v) { _major = v; }
    void setMinor(uint8_t v) { _minor = v; }
    void setBuild(uint16_t v) { _build = v; }

    uint32_t value() const { return (uint32_t(_major) << 24) + (uint32_t(_minor) << 16) + _build; }
    // "%u.%u.%u".
    std::string GnuVersion() const;
    // −1 when the receiver is lower, 1 when higher, 0 when equal; nil counts as 0.0.0.
    int32_t compare(const KXVersion* other) const;

    std::string description() const override;

private:
    uint8_t _major = 0;
    uint8_t _minor = 0;
    uint16_t _build = 0;
};

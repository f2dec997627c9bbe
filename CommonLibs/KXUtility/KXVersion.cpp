/*
 * Creates, parses, prints and orders three-part versions. The factories run an initialiser inside
 * obelCreate, and text and packed values are both split into three numbers that end in
 * initWithMajor, the one place here that narrows them. Ordering goes through the packed value, so
 * a higher field outweighs all lower ones.
 */
#include "KXUtility/KXVersion.h"

#include <cstdio>
#include <cstdlib>

namespace {
// C's atoi on one piece (glibc's: the long result of strtol cut to int).
int atoiPiece(std::string_view piece) {
    // strtol needs a terminated string, which a view does not promise, hence the copy.
    const std::string text(piece);
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}
}  // namespace

KXVersion* KXVersion::versionWithMajor(unsigned major, unsigned minor, unsigned build) {
    return obelCreate<KXVersion>([&](KXVersion* v) { return v->initWithMajor(major, minor, build); });
}

KXVersion* KXVersion::versionWithGunVersion(std::optional<std::string_view> text) {
    return obelCreate<KXVersion>([&](KXVersion* v) { return v->initWithGunVersion(text); });
}

KXVersion* KXVersion::versionWithValue(uint32_t value) {
    return obelCreate<KXVersion>([&](KXVersion* v) { return v->initWithValue(value); });
}

int32_t KXVersion::version(const KXVersion* a, const KXVersion* b) { return a ? a->compare(b) : 0; }

bool KXVersion::initWithMajor(unsigned major, unsigned minor, unsigned build) {
    // The fields are 8, 8 and 16 bits wide; larger values keep their low bits.
    _major = static_cast<uint8_t>(major);
    _minor = static_cast<uint8_t>(minor);
    _build = static_cast<uint16_t>(build);
    return true;
}

bool KXVersion::initWithGunVersion(std::optional<std::string_view> text) {
    int parts[3] = {0, 0, 0};
    if (text) {
        std::string_view rest = *text;
        for (int i = 0; i < 3; ++i) {
            const std::size_t dot = rest.find('.');
            // Without a dot this takes all that is left: "4.1" reads 4, then 1, and the build
            // stays 0.
            parts[i] = atoiPiece(rest.substr(0, dot));
            if (dot == std::string_view::npos) break;
            rest.remove_prefix(dot + 1);
        }
    }
    // A negative piece wraps before narrowing: "4.-1" becomes 4.255.0.
    return initWithMajor(static_cast<unsigned>(parts[0]), static_cast<unsigned>(parts[1]),
                         static_cast<unsigned>(parts[2]));
}

// Undoes value(): 0x04010002 gives 4.1.2.
bool KXVersion::initWithValue(uint32_t value) { return initWithMajor(value >> 24, (value >> 16) & 0xFF, value & 0xFFFF); }

std::string KXVersion::GnuVersion() const {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%u.%u.%u", unsigned(_major), unsigned(_minor), unsigned(_build));
    return buf;
}

int32_t KXVersion::compare(const KXVersion* other) const {
    const uint32_t mine = value();
    const uint32_t theirs = other ? other->value() : 0;
    // Compared rather than subtracted, as an unsigned difference would wrap. 4.1.0 (67174400)
    // ranks just above 4.0.65535 (67174399).
    return mine < theirs ? -1 : (mine > theirs ? 1 : 0);
}

std::string KXVersion::description() const { return descriptionPrefix() + " | " + GnuVersion() + ">"; }

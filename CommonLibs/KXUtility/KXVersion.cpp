#include "KXUtility/KXVersion.h"

#include <cstdio>
#include <cstdlib>

KXVersion* KXVersion::versionWithMajor(unsigned major, unsigned minor, unsigned build) {
    return obelCreate<KXVersion>([&](KXVersion* v) { return v->initWithMajor(major, minor, build); });
}

KXVersion* KXVersion::versionWithString(const std::string& text) {
    unsigned parts[3] = {0, 0, 0};
    size_t start = 0;
    for (int i = 0; i < 3 && start <= text.size(); ++i) {
        const size_t dot = text.find('.', start);
        const std::string part = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        parts[i] = static_cast<unsigned>(std::strtoul(part.c_str(), nullptr, 10));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return versionWithMajor(parts[0], parts[1], parts[2]);
}

bool KXVersion::initWithMajor(unsigned major, unsigned minor, unsigned build) {
    // The fields are 8, 8 and 16 bits wide; larger values keep their low bits.
    _major = static_cast<uint8_t>(major);
    _minor = static_cast<uint8_t>(minor);
    _build = static_cast<uint16_t>(build);
    return true;
}

int KXVersion::compare(const KXVersion* other) const {
    const uint32_t mine = packedValue();
    const uint32_t theirs = other ? other->packedValue() : 0;
    return mine < theirs ? -1 : (mine > theirs ? 1 : 0);
}

std::string KXVersion::description() const {
    char buf[48];
    std::snprintf(buf, sizeof buf, " | %u.%u.%u>", unsigned(_major), unsigned(_minor), unsigned(_build));
    return descriptionPrefix() + buf;
}

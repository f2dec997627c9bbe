/*
 * Hashes text byte by byte as unsigned, so char signedness changes nothing.
 */
#include "util/Hash.h"

namespace content {

uint32_t stableHash(const std::string& text) {
    uint32_t h = 2166136261u;
    for (unsigned char ch : text) {
        h ^= ch;
        h *= 16777619u;
    }
    return h;
}

}  // namespace content

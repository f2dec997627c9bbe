// A stable 32-bit hash of a text (FNV-1a), for the kit's colours and seeds that never change between runs.
#pragma once

#include <cstdint>
#include <string>

namespace content {

uint32_t stableHash(const std::string& text);

}  // namespace content

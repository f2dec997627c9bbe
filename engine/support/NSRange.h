// A range of text positions, counted in UTF-16 code units as the platform's strings count them.
#pragma once

#include <cstddef>

struct NSRange {
    std::size_t location = 0;
    std::size_t length = 0;
    bool operator==(const NSRange&) const = default;
};

inline NSRange NSMakeRange(std::size_t location, std::size_t length) { return NSRange{location, length}; }

// Least form: the sharing service. Sending the gift message does nothing in this system; the sharing issue
// replaces this class in place.
#pragma once

#include <cstdint>

class ShareWeixin {
public:
    static void sendWexinGift(int32_t kind) { (void)kind; }
};

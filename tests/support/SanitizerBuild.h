#pragma once

// OBEL_ADDRESS_SANITIZER is defined when this build runs under the address sanitizer: g++ says so with a
// macro, clang only through a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define OBEL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OBEL_ADDRESS_SANITIZER 1
#endif
#endif

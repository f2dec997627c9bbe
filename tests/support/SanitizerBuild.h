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

// OBEL_THREAD_GUARD is defined by the build for all code in the sanitizer build: retain, release and
// autorelease then check the thread that owns the object (engine/support/NSObject.h). Tests of that check
// skip, with a message, where it is not compiled in.

/*
 * Provides the shared NSNull, created on first use under a mutex and released by a registered
 * reset, after which the next call makes a new one.
 */
#include "support/NSNull.h"

#include <mutex>

#include "support/SharedInstances.h"

namespace {
std::mutex g_nullMutex;
NSNull* g_null = nullptr;
}  // namespace

NSNull* NSNull::null() {
    std::lock_guard<std::mutex> lock(g_nullMutex);
    if (!g_null) {
        g_null = new NSNull();
        SharedInstances::registerReset("NSNull", -1000, [] {
            NSNull* old = nullptr;
            {
                std::lock_guard<std::mutex> l(g_nullMutex);
                old = g_null;
                g_null = nullptr;
            }
            if (old) old->release();
        });
    }
    return g_null;
}

// A null pointer fails the cast, so it does not equal NSNull.
bool NSNull::isEqual(const NSObject* other) const { return dynamic_cast<const NSNull*>(other) != nullptr; }

NSObject* NSNull::copy() const { return new NSNull(); }

// The one shared instance of a service, kept in a slot: made with `init` on first use, its teardown
// registered with SharedInstances (so a full reset ends it in its order), and released when purged.
//
//   namespace { SharedSlot<KXGameCenter> gShared("KXGameCenter", 100); }
//   KXGameCenter* KXGameCenter::sharedInstance() { return gShared.get(); }
//   void KXGameCenter::purgeSharedInstance() { gShared.purge(); }
#pragma once

#include "support/SharedInstances.h"

template <class T>
class SharedSlot {
public:
    constexpr SharedSlot(const char* key, int order) : _key(key), _order(order) {}
    SharedSlot(const SharedSlot&) = delete;
    SharedSlot& operator=(const SharedSlot&) = delete;

    T* get() {
        if (!_instance) {
            _instance = new T();
            _instance->init();
            SharedInstances::registerReset(_key, _order, [this] { purge(); });
        }
        return _instance;
    }

    // Empties the slot (the next `get` makes a new instance), forgets the teardown, releases the instance.
    void purge() {
        T* instance = _instance;
        _instance = nullptr;
        SharedInstances::unregisterReset(_key);
        if (instance) instance->release();
    }

private:
    const char* _key;
    int _order;
    T* _instance = nullptr;
};

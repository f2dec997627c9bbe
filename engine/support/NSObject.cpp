#include "support/NSObject.h"
#include "platform/CrashLog.h"
#include "platform/SystemLog.h"
#include "support/MainQueue.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <algorithm>
#include <memory>
#include <mutex>
#include <sstream>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace {
std::atomic<long> g_liveObjects{0};
thread_local AutoreleasePool* t_currentPool = nullptr;

// Objects autoreleased with no pool in scope are kept here and released when the thread ends, so they
// are neither freed too early nor reported as leaks of our code; a warning names the first one.
struct OrphanPool {
    std::vector<NSObject*> objects;
    ~OrphanPool() {
        for (NSObject* o : objects) o->release();
    }
};
thread_local OrphanPool t_orphans;

// The weak references of each weakly referenced object. Few objects have any (call actions of nodes),
// so one locked table serves: an object is looked up only when its flag says it is in here.
struct WeakTable {
    std::mutex mutex;
    std::unordered_map<const NSObject*, std::vector<WeakRefBase*>> slots;
};
WeakTable& weakTable() {
    static WeakTable* table = new WeakTable();  // never destroyed: objects may be freed at exit
    return *table;
}

// The last objects freed through release(), their address and class, so a release of one of them after its
// end can say what it was (its memory no longer can). Written from any thread without a lock: an entry torn
// by two threads at once only makes that one answer unknown.
struct FreedObject {
    std::atomic<const void*> address{nullptr};
    std::atomic<const std::type_info*> type{nullptr};
};
constexpr std::size_t kFreedRingSize = 4096;
FreedObject g_freedRing[kFreedRingSize];
std::atomic<std::size_t> g_freedNext{0};

void noteFreed(const NSObject* object) {
    const std::size_t slot = g_freedNext.fetch_add(1, std::memory_order_relaxed) % kFreedRingSize;
    g_freedRing[slot].type.store(nullptr, std::memory_order_relaxed);
    g_freedRing[slot].address.store(object, std::memory_order_relaxed);
    g_freedRing[slot].type.store(&typeid(*object), std::memory_order_release);
}

// The class of the most recent free at that address among the last kFreedRingSize, or nullptr.
const std::type_info* freedType(const void* address) {
    const std::size_t next = g_freedNext.load(std::memory_order_acquire);
    const std::size_t count = std::min(next, kFreedRingSize);
    for (std::size_t i = 1; i <= count; ++i) {
        const FreedObject& entry = g_freedRing[(next - i) % kFreedRingSize];
        const std::type_info* type = entry.type.load(std::memory_order_acquire);
        if (type && entry.address.load(std::memory_order_relaxed) == address) return type;
    }
    return nullptr;
}

std::string demangledName(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}
}  // namespace

NSObject::NSObject() { g_liveObjects.fetch_add(1, std::memory_order_relaxed); }
NSObject::~NSObject() {
    if (_weaklyReferenced) clearWeakReferences();
    g_liveObjects.fetch_sub(1, std::memory_order_relaxed);
}

void NSObject::clearWeakReferences() {
    WeakTable& table = weakTable();
    std::vector<WeakRefBase*> refs;
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        auto it = table.slots.find(this);
        if (it != table.slots.end()) {
            refs.swap(it->second);
            table.slots.erase(it);
        }
        _weaklyReferenced = false;
        for (WeakRefBase* r : refs) r->_object = nullptr;
    }
}

void WeakRefBase::attach(NSObject* p) {
    if (p == _object) return;
    WeakTable& table = weakTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (_object) {
        auto it = table.slots.find(_object);
        if (it != table.slots.end()) {
            auto& v = it->second;
            v.erase(std::remove(v.begin(), v.end(), this), v.end());
            if (v.empty()) {
                table.slots.erase(it);
                _object->_weaklyReferenced = false;
            }
        }
    }
    _object = p;
    if (p) {
        table.slots[p].push_back(this);
        p->_weaklyReferenced = true;
    }
}

long NSObject::liveObjectCount() { return g_liveObjects.load(std::memory_order_relaxed); }

void NSObject::release() {
    if (_retainCount == 0) {
        // The memory is freed: only the ring of recent frees can say what the object was.
        char message[512];
        if (const std::type_info* type = freedType(this)) {
            std::snprintf(message, sizeof message, "release of an object that is already freed (%p, a %s)",
                          static_cast<void*>(this), demangledName(type->name()).c_str());
        } else {
            std::snprintf(message, sizeof message,
                          "release of an object that is already freed (%p, not among the last %zu frees)",
                          static_cast<void*>(this), kFreedRingSize);
        }
        platform::fatalError(message);
    }
    checkOwningThread("release");
    if (--_retainCount == 0) {
        // Weak references read nullptr before any destructor runs.
        if (_weaklyReferenced) clearWeakReferences();
        noteFreed(this);
        delete this;
    }
}

#ifdef OBEL_THREAD_GUARD
void NSObject::checkOwningThread(const char* operation) const {
    const std::thread::id here = std::this_thread::get_id();
    if (here == _owner || _owner == std::thread::id()) return;
    std::ostringstream message;
    message << operation << " of " << description() << " on thread " << here << ", which does not own it (thread "
            << _owner << " does: the one that made it, or the main thread once handed over)";
    platform::fatalError(message.str().c_str());
}

void NSObject::handOverToMainThread() { _owner = MainQueue::mainThreadId(); }
#else
void NSObject::handOverToMainThread() {}
#endif

NSObject* NSObject::autorelease() {
    checkOwningThread("autorelease");
    if (AutoreleasePool* pool = t_currentPool) {
        pool->addObject(this);
    } else {
        static thread_local bool warned = false;
        if (!warned) {
            warned = true;
            platform::systemLogf("%s autoreleased with no pool in place; kept until the thread ends",
                         className().c_str());
        }
        t_orphans.objects.push_back(this);
    }
    return this;
}

std::string NSObject::className() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = (status == 0 && demangled) ? demangled.get() : mangled;
    // Keep the last component of a qualified name and drop template arguments.
    if (auto lt = name.find('<'); lt != std::string::npos) name.erase(lt);
    if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}

std::string NSObject::descriptionPrefix() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, " = %p", static_cast<const void*>(this));
    return "<" + className() + buf;
}

std::string NSObject::description() const { return descriptionPrefix() + ">"; }

struct AutoreleasePool::Impl {
    std::vector<NSObject*> objects;
};

AutoreleasePool::AutoreleasePool() : _impl(new Impl), _outer(t_currentPool) { t_currentPool = this; }

AutoreleasePool::~AutoreleasePool() {
    drain();
    t_currentPool = _outer;
    delete _impl;
}

void AutoreleasePool::addObject(NSObject* obj) { _impl->objects.push_back(obj); }

void AutoreleasePool::drain() {
    // Releasing can autorelease more objects into this pool; keep going until it stays empty.
    while (!_impl->objects.empty()) {
        std::vector<NSObject*> batch;
        batch.swap(_impl->objects);
        for (NSObject* o : batch) o->release();
    }
}

std::size_t AutoreleasePool::pendingCount() const { return _impl->objects.size(); }

AutoreleasePool* AutoreleasePool::current() { return t_currentPool; }

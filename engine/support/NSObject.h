// The root object of the engine and the game: an intrusive, exact reference count with an autorelease
// pool stack, the way every class of the system expects.
//
// Usage:
//   - Create through a class constructor (`CCNode::node()`): it `new`s, calls `init…`, autoreleases and
//     returns a raw pointer, or releases and returns nullptr when init fails (see `obelCreate`).
//   - Keep what you own in a `Ref<T>` (retains on assignment, releases on reset and destruction); keep
//     links you do not own (parent, delegate, target) as plain pointers.
//   - Every thread that autoreleases has an `AutoreleasePool` in scope; the frame loop drains one per frame.
//   - `retainCount()` is exact: caches that purge "unused" entries compare it with 1.
//   - `WeakRef<T>` refers to an object without keeping it alive and reads as nullptr once it is freed.
//
// Not thread-safe: an object is used by one thread, the one that made it, or the main thread once a worker
// handed it over (`handOverToMainThread()`, then through the main queue). The sanitizer build checks it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#ifdef OBEL_THREAD_GUARD
#include <thread>
#endif

class CCNode;
class WeakRefBase;

class NSObject {
public:
    NSObject();
    virtual ~NSObject();

    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;

    // The base initialiser; subclasses' `init…` call it first. Answers whether the object is usable.
    virtual bool init() { return true; }

    NSObject* retain() { checkOwningThread("retain"); ++_retainCount; return this; }
    void release();
    // Hands one reference to the innermost autorelease pool of this thread.
    NSObject* autorelease();
    uint32_t retainCount() const { return _retainCount; }

    // Gives the object to the main thread: a worker that made it calls this just before it posts the
    // object to the main queue, and counts it no more; from then on the main thread alone retains, releases
    // and autoreleases it. Checked only in the sanitizer build, where counting an object on a thread that
    // does not own it (its maker's, or the main thread's once handed over) stops the program with a message
    // and the stack; elsewhere this does nothing.
    void handOverToMainThread();

    // A new object of the receiver's class with count 1 (the caller owns it). Classes that cannot be
    // copied answer nullptr.
    virtual NSObject* copy() const { return nullptr; }

    // The per-frame update the scheduler sends to targets registered with `scheduleUpdateForTarget`
    // (any object may be such a target, as the action manager is).
    virtual void update(float dt) { (void)dt; }

    // Whether the object is owned through a tree of its kind (a node: its parent owns it, the director
    // owns the scenes). What belongs to such an object's own behaviour refers to it without retaining
    // it: the scheduler's and the action manager's registrations, and the calls of its actions. So its
    // timers and actions never keep a tree alive; the object drops its registrations when it is freed.
    virtual bool isOwnedByItsTree() const { return false; }

    virtual bool isEqual(const NSObject* other) const { return this == other; }
    virtual std::size_t hash() const { return reinterpret_cast<std::size_t>(this); }

    // "<ClassName = 0x…>"; subclasses append their fields to `descriptionPrefix()` and close with ">".
    virtual std::string description() const;
    // "<ClassName = 0x…" without the closing bracket.
    std::string descriptionPrefix() const;
    // The class name as written in the source (demangled, without namespaces).
    std::string className() const;

    // Number of live NSObject instances in the process (leak tests compare it before and after).
    static long liveObjectCount();

private:
#ifdef OBEL_THREAD_GUARD
    void checkOwningThread(const char* operation) const;
    std::thread::id _owner = std::this_thread::get_id();
#else
    void checkOwningThread(const char*) const {}
#endif
    friend class WeakRefBase;
    // Clears every weak reference to this object (it is being freed).
    void clearWeakReferences();

    uint32_t _retainCount = 1;
    bool _weaklyReferenced = false;  // some WeakRef points here (the side table has its entries)
};

// The untyped part of `WeakRef`: registers itself with the object it points at, so the object can
// clear it when it is freed. Main thread, like the objects it points at.
class WeakRefBase {
protected:
    WeakRefBase() = default;
    ~WeakRefBase() { attach(nullptr); }
    void attach(NSObject* p);
    NSObject* _object = nullptr;

private:
    friend class NSObject;
};

// A reference that does not keep its object alive: it reads as nullptr from the moment the object's
// last reference is released. Callers that use the object hold a `Ref` meanwhile.
template <class T>
class WeakRef : private WeakRefBase {
public:
    WeakRef() = default;
    WeakRef(T* p) { attach(p); }
    WeakRef(const WeakRef& o) { attach(o._object); }
    WeakRef& operator=(const WeakRef& o) { attach(o._object); return *this; }
    WeakRef& operator=(T* p) { attach(p); return *this; }
    ~WeakRef() = default;

    T* get() const { return static_cast<T*>(_object); }
    explicit operator bool() const { return _object != nullptr; }
};

// Retains `p` when it is not null and returns it with its own type.
template <class T>
inline T* ccRetain(T* p) {
    if (p) p->retain();
    return p;
}
template <class T>
inline void ccRelease(T* p) {
    if (p) p->release();
}
template <class T>
inline T* ccAutorelease(T* p) {
    if (p) p->autorelease();
    return p;
}

// Two-phase creation for class constructors: `return obelCreate<CCSprite>([](CCSprite* s){ return s->initWithFile(f); });`
// The new object is autoreleased on success; on failure it is released and nullptr answered.
template <class T, class InitFn>
inline T* obelCreate(InitFn&& initFn) {
    T* obj = new T();
    if (initFn(obj)) {
        obj->autorelease();
        return obj;
    }
    obj->release();
    return nullptr;
}
template <class T>
inline T* obelCreate() {
    return obelCreate<T>([](T* o) { return o->init(); });
}

// A strong reference: retains what it holds, releases it when replaced or destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : _p(p) { if (_p) _p->retain(); }
    Ref(const Ref& o) : Ref(o._p) {}
    Ref(Ref&& o) noexcept : _p(std::exchange(o._p, nullptr)) {}
    // Only towards a base: a strong reference to a scene never becomes one to a subclass unchecked (that is
    // a `dynamic_cast` the caller writes where it means it).
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}
    ~Ref() { if (_p) _p->release(); }

    Ref& operator=(const Ref& o) { reset(o._p); return *this; }
    Ref& operator=(Ref&& o) noexcept {
        if (this != &o) { T* old = std::exchange(_p, std::exchange(o._p, nullptr)); if (old) old->release(); }
        return *this;
    }
    Ref& operator=(T* p) { reset(p); return *this; }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref& operator=(const Ref<U>& o) { reset(static_cast<T*>(o.get())); return *this; }

    // Retains the new value before releasing the old one, so assigning the held object is safe.
    void reset(T* p = nullptr) {
        if (p) p->retain();
        T* old = std::exchange(_p, p);
        if (old) old->release();
    }
    // Takes over a reference the caller already owns (a fresh `new`, a `copy()`), without retaining.
    static Ref adopt(T* p) { Ref r; r._p = p; return r; }
    // Gives up the reference without releasing it; the caller now owns it.
    T* detach() { return std::exchange(_p, nullptr); }

    T* get() const { return _p; }
    T* operator->() const { return _p; }
    T& operator*() const { return *_p; }
    operator T*() const { return _p; }
    explicit operator bool() const { return _p != nullptr; }

private:
    T* _p = nullptr;
};

// A pool of deferred releases. Pools nest per thread; `autorelease()` goes to the innermost one.
// Draining releases each pending object once, in the order they were added.
class AutoreleasePool {
public:
    AutoreleasePool();
    ~AutoreleasePool();
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    void addObject(NSObject* obj);
    // Releases everything added so far; objects autoreleased while draining are drained too.
    void drain();
    std::size_t pendingCount() const;

    // The innermost pool of this thread, or nullptr.
    static AutoreleasePool* current();

private:
    struct Impl;
    Impl* _impl;
    AutoreleasePool* _outer;
};

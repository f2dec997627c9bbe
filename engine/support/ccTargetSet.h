// A small set of objects by identity that retains its members, in the order they were added: what
// `pauseAllTargets` / `pauseAllRunningActions` answer and `resumeTargets` takes.
//
// Usage:
//   CCTargetSet paused = scheduler->pauseAllTargets();
//   ...
//   scheduler->resumeTargets(paused);
#pragma once

#include <cstddef>
#include <unordered_set>
#include <vector>

#include "support/NSObject.h"

class CCTargetSet {
public:
    CCTargetSet() = default;
    explicit CCTargetSet(std::size_t capacity) { _members.reserve(capacity); _index.reserve(capacity); }

    // Adds the object unless it is already a member; nil is ignored. Answers whether it was added.
    bool addObject(NSObject* obj) {
        if (!obj || !_index.insert(obj).second) return false;
        _members.emplace_back(obj);
        return true;
    }
    bool containsObject(const NSObject* obj) const { return _index.count(const_cast<NSObject*>(obj)) != 0; }
    std::size_t count() const { return _members.size(); }
    bool empty() const { return _members.empty(); }

    // Members in the order they were added.
    auto begin() const { return _members.begin(); }
    auto end() const { return _members.end(); }

private:
    std::vector<Ref<NSObject>> _members;
    std::unordered_set<NSObject*> _index;
};

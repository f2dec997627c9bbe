/*
 * Keeps teardown callbacks under unique keys and runs them all on request, highest order first.
 */
#include "support/SharedInstances.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {
struct InstanceEntry {
    std::string key;
    int order;
    std::function<void()> teardown;
};
// Built on first call, so registration also works during other files' static initialization.
std::vector<InstanceEntry>& entries() {
    static std::vector<InstanceEntry> e;
    return e;
}
}  // namespace

void SharedInstances::registerReset(const char* key, int order, std::function<void()> teardown) {
    auto& e = entries();
    // A known key is overwritten in place, keeping its position among equal orders.
    for (auto& x : e)
        if (x.key == key) { x.order = order; x.teardown = std::move(teardown); return; }
    e.push_back({key, order, std::move(teardown)});
}

void SharedInstances::unregisterReset(const char* key) {
    auto& e = entries();
    e.erase(std::remove_if(e.begin(), e.end(), [&](const InstanceEntry& x) { return x.key == key; }), e.end());
}

void SharedInstances::resetAll() {
    // Teardowns may register or unregister others; take the list first.
    std::vector<InstanceEntry> todo;
    // The registry is now empty, so anything a teardown registers waits for the next reset.
    todo.swap(entries());
    // Orders 1, 5, 5 run as 5, 5, 1, ties in list order.
    std::stable_sort(todo.begin(), todo.end(), [](const InstanceEntry& a, const InstanceEntry& b) { return a.order > b.order; });
    for (auto& x : todo)
        if (x.teardown) x.teardown();
}

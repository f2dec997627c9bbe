// An insertion-ordered map with a hash index: the registry under the scheduler, the action manager and
// the shader uniform cache. Keys are compared with `Hash`/`Eq` (for object pointers: by identity).
//
// Usage:
//   ccOrderedMap<NSObject*, Entry> map;
//   Entry& e = map.insert(target, Entry{...});   // appended at the end
//   if (Entry* e = map.find(target)) ...
//   map.forEach([&](NSObject* const& key, Entry& e) { ... map.erase(other); map.insert(k2, ...); ... });
//
// Iteration order is the order of insertion; an entry that is erased and inserted again goes to the end.
// The map may be changed from inside `forEach` callbacks (nested iterations included):
//   - `erase` destroys the value at once (after the map is consistent again, so a destructor may touch
//     the map); the node that keeps the iteration's place stays, dead, until the outermost iteration
//     ends, so erasing the entry being visited, or the next one, is safe;
//   - entries inserted during an iteration are appended and visited by that same iteration;
//   - "next" is read after the callback returns.
// Not thread-safe.
#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <optional>
#include <unordered_map>
#include <utility>

template <class K, class V, class Hash = std::hash<K>, class Eq = std::equal_to<K>>
class ccOrderedMap {
    struct Node {
        K key;
        std::optional<V> value;  // empty once erased (a dead node kept for a running iteration)
    };
    using List = std::list<Node>;
    using Iter = typename List::iterator;

public:
    ccOrderedMap() = default;
    ccOrderedMap(const ccOrderedMap&) = delete;
    ccOrderedMap& operator=(const ccOrderedMap&) = delete;
    ~ccOrderedMap() { clear(); }

    // The number of live entries.
    std::size_t size() const { return _index.size(); }
    bool empty() const { return _index.empty(); }

    V* find(const K& key) {
        auto it = _index.find(key);
        return it == _index.end() ? nullptr : &*it->second->value;
    }
    const V* find(const K& key) const {
        auto it = _index.find(key);
        return it == _index.end() ? nullptr : &*it->second->value;
    }
    bool contains(const K& key) const { return _index.count(key) != 0; }

    // Appends an entry; when the key is already present its value is replaced in place (its position
    // stays). Answers the stored value.
    V& insert(const K& key, V value) {
        auto found = _index.find(key);
        if (found != _index.end()) {
            V old = std::move(*found->second->value);
            *found->second->value = std::move(value);
            V& stored = *found->second->value;
            (void)old;  // destroyed on return, after the map is consistent
            return stored;
        }
        _list.push_back(Node{key, std::optional<V>(std::move(value))});
        Iter it = std::prev(_list.end());
        _index.emplace(key, it);
        return *it->value;
    }

    // Removes an entry; answers whether there was one. The value is destroyed before this returns.
    bool erase(const K& key) {
        auto found = _index.find(key);
        if (found == _index.end()) return false;
        Iter it = found->second;
        _index.erase(found);
        std::optional<V> dying = std::move(it->value);
        it->value.reset();
        if (_iterating == 0) {
            _list.erase(it);
        } else {
            ++_deadNodes;
        }
        return true;  // `dying` is destroyed here, with the map already consistent
    }

    // Removes every entry (values destroyed one by one in insertion order).
    void clear() {
        while (!_index.empty()) {
            // Erase the first live entry; a destructor may add or remove others.
            for (Node& n : _list) {
                if (n.value) {
                    K key = n.key;
                    erase(key);
                    break;
                }
            }
        }
        if (_iterating == 0) _list.clear();
    }

    // Calls fn(key, value) for every live entry in insertion order, including entries added meanwhile.
    template <class Fn>
    void forEach(Fn&& fn) {
        IterationScope scope(*this);
        for (Iter it = _list.begin(); it != _list.end(); ++it) {
            if (!it->value) continue;
            fn(static_cast<const K&>(it->key), *it->value);
        }
    }

    // The keys of the live entries, in order (a snapshot).
    template <class Out>
    void keysInto(Out& out) const {
        for (const Node& n : _list)
            if (n.value) out.push_back(n.key);
    }

private:
    struct IterationScope {
        explicit IterationScope(ccOrderedMap& m) : map(m) { ++map._iterating; }
        ~IterationScope() {
            if (--map._iterating == 0 && map._deadNodes != 0) {
                map._list.remove_if([](const Node& n) { return !n.value; });
                map._deadNodes = 0;
            }
        }
        ccOrderedMap& map;
    };

    List _list;
    std::unordered_map<K, Iter, Hash, Eq> _index;
    int _iterating = 0;
    std::size_t _deadNodes = 0;
};

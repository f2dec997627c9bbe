/*
 * Loads shared libraries on demand and looks functions up in them. LateLibrary keeps a list of
 * file names and, after open(), one handle that symbol() searches. resolveLateFunctions opens all
 * its libraries first, then fills the caller's slots, and nulls them again if anything is missing.
 */
#include "platform/LateLibrary.h"

#include <dlfcn.h>

namespace platform {

LateLibrary::LateLibrary(std::initializer_list<const char*> names) {
    for (const char* n : names) _names.emplace_back(n);
}

bool LateLibrary::open(std::string* error) {
    // A failed attempt also uses up the flag: the handle stays null and _error is what later calls
    // report, so nothing is retried.
    std::call_once(_once, [this] {
        std::string why;
        for (const std::string& name : _names) {
            // Local: its symbols are found through this handle only, never instead of the program's own.
            _handle = ::dlopen(name.c_str(), RTLD_LAZY | RTLD_LOCAL);
            if (_handle) return;
            // dlerror() clears its message when read, so it is taken once per failed name and
            // kept.
            const char* e = ::dlerror();
            if (!why.empty()) why += "; ";
            why += e ? e : name + ": cannot be opened";
        }
        _error = why.empty() ? "no library named" : why;
    });
    if (!_handle && error) *error = _error;
    return _handle != nullptr;
}

// Never opens the library itself, so open() has to come first.
void* LateLibrary::symbol(const char* name) const { return _handle ? ::dlsym(_handle, name) : nullptr; }

std::string LateLibrary::names() const {
    std::string all;
    for (const std::string& n : _names) all += (all.empty() ? "" : ", ") + n;
    return all;
}

bool resolveLateFunctions(std::initializer_list<LateLibrary*> libraries, const std::vector<LateFunction>& functions,
                          std::string* error) {
    auto clear = [&] {
        for (const LateFunction& f : functions) *f.slot = nullptr;
    };
    for (LateLibrary* lib : libraries) {
        std::string why;
        if (!lib->open(&why)) {
            clear();
            if (error) *error = why;
            return false;
        }
    }
    for (const LateFunction& f : functions) {
        void* found = nullptr;
        // The first library that has the name wins, so the order of the list matters.
        for (LateLibrary* lib : libraries)
            if ((found = lib->symbol(f.name))) break;
        if (!found) {
            clear();
            if (error) *error = std::string("no function ") + f.name + " in the shared libraries";
            return false;
        }
        *f.slot = found;
    }
    return true;
}

}  // namespace platform

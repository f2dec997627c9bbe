// Shared libraries opened at their first use instead of at the program's start.
//
// Every library a program names is loaded, relocated and initialised before `main`, with all the libraries
// it needs in turn. The media decoders (FFmpeg) and the HTTP client (libcurl) bring about eighty of those
// between them, which cost a start more than everything the game does before its first frame, while a
// run needs them only when it plays a sound file or a movie, or talks to a server. They are opened here
// when first asked for.
//
// Usage:
//   static platform::LateLibrary lib({"libfoo.so.3"});
//   std::string error;
//   if (!lib.open(&error)) return fail(error);        // opened once; later calls answer the first outcome
//   auto* f = reinterpret_cast<int (*)(int)>(lib.symbol("foo_add"));
//
// `LateFunctions` fills a table of function pointers from one or more libraries in one step, refusing the
// whole table when a library or a function is missing, so a caller never holds half a table.
#pragma once

#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class LateLibrary {
public:
    // The file names to try, in order (the sonames the program was built against).
    LateLibrary(std::initializer_list<const char*> names);
    LateLibrary(const LateLibrary&) = delete;
    LateLibrary& operator=(const LateLibrary&) = delete;

    // Opens the first name that loads, once for the process (the library stays loaded). False, with
    // `error` set, when none does; the same answer again later.
    bool open(std::string* error = nullptr);
    // A symbol of the opened library or of a library it needs; nullptr when there is none or the library is
    // not open.
    void* symbol(const char* name) const;
    // The names tried, for messages.
    std::string names() const;

private:
    std::vector<std::string> _names;
    std::once_flag _once;
    void* _handle = nullptr;
    std::string _error;
};

// One function a table wants: its name and where its pointer goes.
struct LateFunction {
    const char* name;
    void** slot;
};

// Opens every library and resolves every function into its slot, looking the name up in the libraries in
// order. False with `error` naming what is missing, and every slot left null, when anything fails.
bool resolveLateFunctions(std::initializer_list<LateLibrary*> libraries, const std::vector<LateFunction>& functions,
                          std::string* error);

}  // namespace platform

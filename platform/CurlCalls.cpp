/*
 * Defines the libcurl function pointers and fills them on the first call to load. One macro list
 * generates both the definitions and the name-and-address table given to the resolver, so the two
 * stay in step. The outcome is kept, and later calls only report it.
 */
#include "platform/CurlCalls.h"

#include <mutex>
#include <vector>

#include "platform/LateLibrary.h"

namespace platform::libcurl {

#define OBEL_CURL_DEFINE(name) decltype(&::name) name = nullptr;
OBEL_CURL_FUNCTIONS(OBEL_CURL_DEFINE)
#undef OBEL_CURL_DEFINE

namespace {
// The soname of the library the headers belong to (its major version has been 4 since 2006).
LateLibrary gLibCurl({"libcurl.so.4", "libcurl-gnutls.so.4"});
}  // namespace

bool load(std::string* error) {
    static std::once_flag once;
    static bool ok = false;
    static std::string why;
    std::call_once(once, [] {
        const std::vector<LateFunction> functions = {
#define OBEL_CURL_ENTRY(name) {#name, reinterpret_cast<void**>(&name)},
            OBEL_CURL_FUNCTIONS(OBEL_CURL_ENTRY)
#undef OBEL_CURL_ENTRY
        };
        ok = resolveLateFunctions({&gLibCurl}, functions, &why);
        if (ok) ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        else why = "the HTTP library cannot be opened: " + why;
        // A failed resolve has already set the text, so this covers a failed curl_global_init.
        if (!ok && why.empty()) why = "the HTTP library cannot be set up";
    });
    if (!ok && error) *error = why;
    return ok;
}

}  // namespace platform::libcurl

// The libcurl functions the HTTP client calls, opened at the first request (see LateLibrary.h).
//
// Usage (inside namespace platform):
//   std::string error;
//   if (!libcurl::load(&error)) return fail(error);
//   CURL* c = libcurl::curl_easy_init();
//
// Each `libcurl::name` is a pointer of the exact type of libcurl's own `name`, null until `load` succeeded.
// curl.h's compile-time option checks are macros named like the functions, so they are switched off here.
#pragma once

#include <string>

#define CURL_DISABLE_TYPECHECK 1
#include <curl/curl.h>

#define OBEL_CURL_FUNCTIONS(X)                                                                                  \
    X(curl_easy_cleanup) X(curl_easy_getinfo) X(curl_easy_init) X(curl_easy_perform) X(curl_easy_setopt)     \
    X(curl_easy_strerror) X(curl_global_init) X(curl_slist_append) X(curl_slist_free_all)

namespace platform::libcurl {

// Opens the library and fills every pointer, once for the process. False, with `error` set, when it cannot
// be opened; every later call answers the same.
bool load(std::string* error = nullptr);

#define OBEL_CURL_DECLARE(name) extern decltype(&::name) name;
OBEL_CURL_FUNCTIONS(OBEL_CURL_DECLARE)
#undef OBEL_CURL_DECLARE

}  // namespace platform::libcurl

// Fuzzes the readers of outside text: the query-string parser, the URL decoder, the line reader, the
// version parser and the base64 text decoder. The first byte picks the reader; the rest is its input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "KXUtility/KXFileUtility.h"
#include "KXUtility/KXVersion.h"
#include "KXUtility/NSDictionary+KXCategories.h"
#include "KXUtility/NSString+KXCategories.h"
#include "support/NSObject.h"
#include "support/NSString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    AutoreleasePool pool;
    const std::string in(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 5) {
        case 0: {
            const Value d = NSDictionary_URLQueryString::parametersWithURLQueryString(in);
            if (!d.isDictionary()) std::abort();
            for (const auto& e : d.asDictionary())
                if (!e.second.isString()) std::abort();
            break;
        }
        case 1: {
            namespace U = NSString_KXURLEncodingDecoding;
            if (auto decoded = U::URLDecodedString(in)) {
                if (!NSString::isValidUTF8(*decoded)) std::abort();
                if (U::URLDecodedString(U::URLEncodedString(*decoded)) != decoded) std::abort();
            }
            break;
        }
        case 2: {
            std::FILE* f = in.empty() ? nullptr : ::fmemopen(const_cast<char*>(in.data()), in.size(), "rb");
            if (!f) break;
            // Every read consumes at least one byte or ends, so the loop always stops.
            for (std::size_t reads = 0; reads <= in.size() + 1; ++reads) {
                auto line = KXFileUtility::readLine(f, 64);
                if (line && (line->size() > 64 || !NSString::isValidUTF8(*line))) std::abort();
                if (!line && std::feof(f)) break;
            }
            if (!std::feof(f)) std::abort();
            std::fclose(f);
            break;
        }
        case 3: {
            KXVersion* v = KXVersion::versionWithGunVersion(in);
            if (!v || KXVersion::versionWithValue(v->value())->compare(v) != 0) std::abort();
            break;
        }
        default: {
            if (auto text = NSString_Security::stringReTransfer(in))
                if (!NSString::isValidUTF8(*text)) std::abort();
            break;
        }
    }
    return 0;
}

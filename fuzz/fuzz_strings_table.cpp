// Feeds arbitrary bytes to the strings-table reader: a table is a dictionary whose text values are kept, or
// nothing at all. Nothing may crash, and a refused table is empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/Localized.h"
#include "support/Foundation.h"
#include "support/SharedInstances.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        AutoreleasePool pool;
        Localized::Table table{{"stale", "entry"}};
        std::string error;
        const bool ok = Localized::parseTable(data, size, table, &error);
        if (!ok && (!table.empty() || error.empty())) std::abort();
        if (ok && !error.empty()) std::abort();
    }
    SharedInstances::resetAll();
    return 0;
}

// Feeds arbitrary files to the resource-archive reader: the trailer, the keyed-archive index and every
// member read. Nothing may crash, leak or allocate beyond the file's size; a refused archive reads as nil.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzScratchFile.h"
#include "app/ArchiveLoader.h"
#include "support/Foundation.h"
#include "support/SharedInstances.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = fuzzfile::write("archive", ".ar", data, size);
    {
        AutoreleasePool pool;
        ArchiveLoader* loader = ArchiveLoader::singleton();
        if (loader->openArchiveFile(path)) {
            std::vector<std::string> names;
            for (const auto& entry : *loader->bundleForArchive(path)->fileInfos()) names.push_back(entry.first);
            std::size_t total = 0;
            for (const std::string& name : names) {
                NSData* d = loader->getData(name, path);
                if (!d) std::abort();  // an opened archive reads every member it lists
                total += d->length();
            }
            if (total > size) std::abort();  // members never add up to more than the file
            loader->getData("missing-member", path);
        } else if (loader->getData("a", path)) {
            std::abort();  // a refused archive reads as nil
        }
    }
    ArchiveLoader::end();
    SharedInstances::resetAll();
    std::remove(path.c_str());
    return 0;
}

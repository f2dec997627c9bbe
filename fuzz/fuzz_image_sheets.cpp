// Feeds arbitrary bytes to the reader of an archive's image-sheet index (image name → sheet name). It may not
// crash or allocate without bound, and what it answers holds only plain names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "support/Foundation.h"
#include "support/NSData.h"
#include "support/SharedInstances.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        AutoreleasePool pool;
        const std::map<std::string, std::string> index = parseImageSheetIndex(NSData::dataWithBytes(data, size));
        if (index.size() > ArchiveLoader::kMaxMembers) std::abort();
        for (const auto& [image, sheet] : index)
            for (const std::string* n : {&image, &sheet})
                if (n->empty() || n->size() > 255 || n->find('/') != std::string::npos || n->find('\0') != std::string::npos ||
                    *n == "..")
                    std::abort();
    }
    SharedInstances::resetAll();
    return 0;
}

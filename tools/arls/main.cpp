// Lists the members of a resource archive: offset, length and name, one a line, in name order.
//
//   arls ARCHIVE.ar
//
// Exits 1 when the archive is refused (the loader's reason goes to standard error).
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/ArchiveLoader.h"
#include "platform/CommandLine.h"
#include "support/NSObject.h"

int main(int argc, char** argv) {
    std::vector<std::string> words;
    platform::CommandLine cl("arls", "usage: arls ARCHIVE.ar\n");
    cl.operands(&words, 1, 1);
    if (const std::optional<int> exit = cl.parse(argc, argv)) return *exit;
    AutoreleasePool pool;
    const std::string archive = words[0];
    ArchiveLoader* loader = ArchiveLoader::singleton();
    if (!loader->openArchiveFile(archive)) return 1;
    NSDictionary* index = loader->bundleForArchive(archive)->fileInfos();
    std::vector<std::string> names;
    for (const auto& entry : *index) names.push_back(entry.first);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        uint32_t offset = 0, length = 0;
        ArchiveLoader::decodeEntry(index->objectForKey(name), &offset, &length);
        std::printf("%10u %10u %s\n", offset, length, name.c_str());
    }
    ArchiveLoader::end();
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "arls: cannot write the list to standard output\n");
        return 1;
    }
    return 0;
}

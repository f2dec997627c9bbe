// Writes one member of a resource archive to standard output.
//
//   arcat ARCHIVE.ar MEMBER
//
// Exits 1 when the archive is refused, has no such member (names are case-sensitive) or cannot be read.
#include <cstdio>
#include <string>

#include <vector>

#include "app/ArchiveLoader.h"
#include "platform/CommandLine.h"
#include "support/NSData.h"
#include "support/NSObject.h"

int main(int argc, char** argv) {
    std::vector<std::string> words;
    platform::CommandLine cl("arcat", "usage: arcat ARCHIVE.ar MEMBER\n");
    cl.operands(&words, 2, 2);
    if (const std::optional<int> exit = cl.parse(argc, argv)) return *exit;
    AutoreleasePool pool;
    const std::string archive = words[0], member = words[1];
    ArchiveLoader* loader = ArchiveLoader::singleton();
    if (!loader->openArchiveFile(archive)) return 1;
    if (!loader->bundleForArchive(archive)->fileInfos()->objectForKey(member)) {
        std::fprintf(stderr, "arcat: %s has no member %s\n", archive.c_str(), member.c_str());
        return 1;
    }
    NSData* data = loader->getData(member, archive);
    if (!data) return 1;
    const bool ok = data->length() == 0 || std::fwrite(data->bytes(), 1, data->length(), stdout) == data->length();
    ArchiveLoader::end();
    return ok && std::fflush(stdout) == 0 ? 0 : 1;
}

// The file-lookup dictionary from arbitrary bytes, read as the lookup does (through an in-memory file),
// then every name it holds resolved: nothing may crash, and no answer may leave the bundle or be anything
// but a regular file. Names from the list are also resolved as names inside a data file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/FileRead.h"
#include "support/CCFileUtils.h"
#include "support/NSObject.h"

namespace {
namespace fs = std::filesystem;

// A small bundle with a file outside it that no answer may reach.
const std::string& lookupBundle() {
    static const std::string dir = [] {
        // A folder of this process's own (or no run), removed at exit.
        static std::string root = (fs::temp_directory_path() / "fuzz-lookup-XXXXXX").string();
        if (!mkdtemp(root.data())) std::abort();
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(root, ec);
        });
        fs::create_directories(root + "/bundle/labels");
        fs::create_directories(root + "/bundle/dir.png");
        for (const char* f : {"/outside.png", "/bundle/a.png", "/bundle/a-hd.png", "/bundle/labels/b.png"})
            std::ofstream(root + f) << "x";
        return root + "/bundle";
    }();
    return dir;
}

bool inBundle(const std::string& path) {
    if (path.empty()) return true;
    const std::string rel = fs::path(path).lexically_normal().lexically_relative(lookupBundle()).string();
    return !rel.empty() && rel.rfind("..", 0) != 0 && platform::isRegularFile(path);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = memfd_create("fuzz_lookup", 0);
    if (fd < 0) return 0;
    for (size_t off = 0; off < size;) {
        const ssize_t w = write(fd, data + off, size - off);
        if (w <= 0) break;
        off += static_cast<size_t>(w);
    }
    {
        AutoreleasePool pool;
        CCFileUtils* fu = CCFileUtils::sharedFileUtils();
        fu->setBundlePath(lookupBundle());
        fu->setFilenameLookup({});
        fu->loadFilenameLookupDictionaryFromFile("/proc/self/fd/" + std::to_string(fd));
        for (const auto& [asked, replacement] : fu->filenameLookup()) {
            if (!CCFileUtils::isSafeDataName(replacement)) std::abort();
            // Asked names may be anything; an absolute one is answered unchanged, so only relative ones
            // are held to the bundle.
            if (!asked.empty() && asked[0] != '/' && asked[0] != '~') {
                if (!inBundle(fu->fullPathForFilename(asked))) std::abort();
                if (!inBundle(fu->fullPathForFilenameIgnoringResolutions(asked))) std::abort();
            }
            for (const std::string& name : {asked, replacement}) {
                const std::string p = fu->pathForNameInFile(name, lookupBundle() + "/labels/list.plist");
                if (!p.empty() && !inBundle(p) && platform::isRegularFile(p)) std::abort();
                const std::string r = fu->pathForNameInFile(name, "labels/list.plist");
                if (!r.empty() && !inBundle(fu->fullPathForFilename(r))) std::abort();
            }
        }
        fu->purgeCachedEntries();
    }
    close(fd);
    return 0;
}

// Packs files into a resource archive ("map.ar", "image.ar") that the game's archive loader reads.
//
//   arpack OUT.ar SOURCE...
//     SOURCE is a folder (every file below it, named by its path inside the folder, "/"-separated; names
//     starting with "." skipped) or a file, given as FILE (named by its file name) or NAME=FILE.
//
// Members are written in name order and the index by our keyed archiver, so the same input always gives
// the same bytes. Exits 1 (writing nothing) on an unreadable source, a duplicate name or an archive too
// large for the format. A source starting with "-" follows "--".
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ArchivePacker.h"
#include "platform/CommandLine.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    std::vector<std::string> words;
    platform::CommandLine cl("arpack", "usage: arpack OUT.ar SOURCE...   (SOURCE: a folder, FILE or NAME=FILE)\n");
    cl.operands(&words, 2, static_cast<std::size_t>(argc));
    if (const std::optional<int> exit = cl.parse(argc, argv)) return *exit;
    const std::string out = words[0];
    ArchivePacker packer;
    std::string error;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& source = words[i];
        std::error_code ec;
        bool ok;
        if (fs::is_directory(source, ec)) {
            ok = packer.addFolder(source, &error);
        } else {
            const std::size_t eq = source.find('=');
            const bool named = eq != std::string::npos && eq > 0;
            const std::string path = named ? source.substr(eq + 1) : source;
            const std::string name = named ? source.substr(0, eq) : fs::path(source).filename().string();
            ok = packer.addFile(name, path, &error);
        }
        if (!ok) {
            std::fprintf(stderr, "arpack: %s\n", error.c_str());
            return 1;
        }
    }
    if (!packer.writeToFile(out, &error)) {
        std::fprintf(stderr, "arpack: %s\n", error.c_str());
        return 1;
    }
    std::printf("arpack: %s: %zu members\n", out.c_str(), packer.memberCount());
    return 0;
}

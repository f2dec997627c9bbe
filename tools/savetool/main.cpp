// Prints a player's save as JSON, for debugging reports:
//
//   savetool dump <Documents>/savezr.dat [--documents <Documents folder>]
//
// The file is read with the keychain of the documents folder (by default the folder holding the file),
// so a copy of a player's documents folder can be read as it is. Reading may add the device identity to
// that keychain when it has none. Exit status 0 on success, 1 when the
// file cannot be read or the JSON cannot be written to standard output (a full disk, a closed pipe), 2 for
// wrong usage.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/SaveDump.h"
#include "platform/AppFolders.h"
#include "platform/CommandLine.h"
#include "support/NSObject.h"

int main(int argc, char** argv) {
    AutoreleasePool pool;
    std::vector<std::string> words;
    std::string documentsFolder;
    platform::CommandLine cl("savetool", "usage: savetool dump <save file> [--documents <documents folder>]\n");
    cl.text("--documents", "<documents folder>", &documentsFolder).operands(&words, 2, 2);
    if (const std::optional<int> exit = cl.parse(argc, argv)) return *exit;
    if (words[0] != "dump") return cl.refuse("unknown command '" + words[0] + "'");
    const std::filesystem::path file = std::filesystem::absolute(words[1]);
    const std::filesystem::path documents =
        documentsFolder.empty() ? file.parent_path() : std::filesystem::absolute(documentsFolder);
    // The application home is the folder above "Documents" (the keychain lies in "Documents/keychain").
    if (documents.filename() != "Documents") {
        std::fprintf(stderr, "savetool: the documents folder must be named \"Documents\"\n");
        return 2;
    }
    platform::ScopedApplicationHome home(documents.parent_path().string());
    SaveDump::Result r = SaveDump::dumpFile(file.string());
    if (!r.ok) {
        std::fprintf(stderr, "savetool: %s: %s\n", file.string().c_str(), r.error.c_str());
        return 1;
    }
    const std::string json = r.value.toJSONString(2) + "\n";
    if (std::fwrite(json.data(), 1, json.size(), stdout) != json.size() || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "savetool: cannot write the dump to standard output: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}

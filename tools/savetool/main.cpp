// Prints a player's save as JSON, for debugging reports, and writes such a JSON back as a save:
//
//   savetool dump <Documents>/savezr.dat [--documents <Documents folder>]
//   savetool load <record.json> <Documents folder>        (or: --documents <Documents folder>)
//
// dump reads the file with the keychain of the documents folder (by default the folder holding the file),
// so a copy of a player's documents folder can be read as it is. Reading may add the device identity to
// that keychain when it has none. load takes exactly what dump prints, checks every field and writes
// "savezr.dat" into the documents folder under that folder's save key (made when it has none), so a
// player's state can be replayed in a data folder of one's own.
//
// Exit status 0 on success; 1 when the save cannot be read or written, or the JSON cannot be written to
// standard output (a full disk, a closed pipe); 2 for wrong usage and for a JSON that load refuses (its
// path and line are named).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GameArchive.h"
#include "app/SaveDump.h"
#include "app/SaveLoad.h"
#include "platform/AppFolders.h"
#include "platform/CommandLine.h"
#include "support/NSObject.h"

namespace {

int load(const std::string& json, const std::filesystem::path& documents) {
    // The classes of the record are known before any is made.
    GameArchive::registerClasses();
    SaveLoad::Result r = SaveLoad::readFile(json);
    if (!r.ok) {
        std::fprintf(stderr, "savetool: %s\n", r.error.c_str());
        return 2;
    }
    platform::ScopedApplicationHome home(documents.parent_path().string());
    std::string error;
    if (!SaveLoad::install(r.record, &error)) {
        std::fprintf(stderr, "savetool: %s\n", error.c_str());
        return 1;
    }
    std::printf("savetool: wrote %s\n", (documents / "savezr.dat").string().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    AutoreleasePool pool;
    std::vector<std::string> words;
    std::string documentsFolder;
    platform::CommandLine cl("savetool",
                             "usage: savetool dump <save file> [--documents <documents folder>]\n"
                             "       savetool load <record.json> <documents folder>\n");
    cl.text("--documents", "<documents folder>", &documentsFolder).operands(&words, 2, 3);
    if (const std::optional<int> exit = cl.parse(argc, argv)) return *exit;
    const bool loading = words[0] == "load";
    if (!loading && words[0] != "dump") return cl.refuse("unknown command '" + words[0] + "'");
    if (words.size() == 3) {
        if (!loading) return cl.refuse("dump takes one file");
        if (!documentsFolder.empty()) return cl.refuse("the documents folder is given twice");
        documentsFolder = words[2];
    }
    if (loading && documentsFolder.empty()) return cl.refuse("load needs the documents folder to write into");
    const std::filesystem::path file = std::filesystem::absolute(words[1]);
    std::filesystem::path documents =
        documentsFolder.empty() ? file.parent_path() : std::filesystem::absolute(documentsFolder).lexically_normal();
    if (documents.filename().empty()) documents = documents.parent_path();  // a trailing slash
    // The application home is the folder above "Documents" (the keychain lies in "Documents/keychain").
    if (documents.filename() != "Documents") {
        std::fprintf(stderr, "savetool: the documents folder must be named \"Documents\"\n");
        return 2;
    }
    if (loading) return load(file.string(), documents);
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

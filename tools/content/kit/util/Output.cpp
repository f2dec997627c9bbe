/*
 * Writes the kit's results and stamps through the platform's file writer, printing any failure to
 * stderr and answering false.
 */
#include "util/Output.h"

#include <cstdio>
#include <filesystem>

#include "platform/FileRead.h"
#include "platform/SafeFile.h"

namespace content {

bool writeOutput(const std::string& path, const std::vector<uint8_t>& bytes) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path p(path);
    // The error code keeps this from throwing and is not examined; a missing folder shows up when
    // the write fails.
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    std::string error;
    // The same bytes already there (a regular file, read without following a link): nothing to do.
    std::vector<uint8_t> was;
    // Returning early leaves an unchanged file's modification time alone.
    if (platform::outputTargetAllowed(path) && platform::readFile(path, bytes.size(), was) == platform::FileRead::Ok &&
        was == bytes)
        return true;
    if (!platform::writeOutputFile(path, bytes.data(), bytes.size(), &error)) {
        std::fprintf(stderr, "content: %s\n", error.c_str());
        return false;
    }
    return true;
}

bool writeOutput(const std::string& path, const std::string& text) {
    return writeOutput(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// Compares nothing first, so each call writes the stamp anew.
bool writeStamp(const std::string& path) {
    std::string error;
    if (platform::writeOutputFile(path, "done\n", &error)) return true;
    std::fprintf(stderr, "content: %s\n", error.c_str());
    return false;
}

}  // namespace content

/*
 * Writes generated files to disk and replaces one only when its bytes change. The text form hands
 * over to the byte form, which goes through a temporary file and a rename, while the stamp is
 * written in place on each call.
 */
#include "Output.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace content {

bool writeOutput(const std::string& path, const std::vector<uint8_t>& bytes) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path p(path);
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    {
        std::ifstream old(path, std::ios::binary);
        if (old) {
            std::vector<uint8_t> was((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
            // An unchanged file is left alone, so its modification time stays as it was.
            if (was == bytes) return true;
        }
    }
    // The temporary sits beside the target, so a write that fails here leaves the old file whole.
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "content: cannot write %s\n", path.c_str());
            return false;
        }
    }
    fs::rename(tmp, path, ec);
    if (ec) {
        std::fprintf(stderr, "content: cannot write %s: %s\n", path.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

bool writeOutput(const std::string& path, const std::string& text) {
    return writeOutput(path, std::vector<uint8_t>(text.begin(), text.end()));
}

bool writeStamp(const std::string& path) {
    std::ofstream out(path, std::ios::trunc);
    out << "done\n";
    return static_cast<bool>(out);
}

}  // namespace content

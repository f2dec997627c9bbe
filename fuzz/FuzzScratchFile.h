// A scratch file for fuzz targets whose readers open files only: one per process, in memory where the
// system offers it, removed at exit. Each input is written over it before the reader runs.
//
//   const std::string& path = fuzzfile::write("movie", ".mov", data, size);
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzfile {

inline const std::string& path(const char* tag, const char* suffix) {
    // Kept for the whole process (never destroyed), so the removal at exit still reads it.
    static const std::string* p = [&] {
        const std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        const std::string ending = suffix;
        auto* made = new std::string(folder + "/obel-fuzz-" + tag + "-XXXXXX" + ending);
        const int fd = mkstemps(made->data(), static_cast<int>(ending.size()));
        if (fd < 0) std::abort();
        close(fd);
        std::atexit([] { std::remove(p->c_str()); });
        return made;
    }();
    return *p;
}

// Writes the input over the scratch file and answers its path; a scratch file that cannot be written
// stops the run (a harness fault, not a finding in the reader).
inline const std::string& write(const char* tag, const char* suffix, const uint8_t* data, size_t size) {
    const std::string& p = path(tag, suffix);
    FILE* f = std::fopen(p.c_str(), "wb");
    if (!f) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    return p;
}

// A folder of this process under the system's temporary folder, removed with what it holds when the
// object goes (a static one: at exit). Fuzz targets whose readers look files up in a bundle build one.
struct Folder {
    std::string dir;
    explicit Folder(const std::string& tag)
        : dir(std::filesystem::temp_directory_path().string() + "/" + tag + "_XXXXXX") {
        // mkdtemp: a new folder of this process's own, never one that was there (and is removed at exit).
        if (!::mkdtemp(dir.data())) std::abort();
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

}  // namespace fuzzfile

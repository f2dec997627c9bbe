#include "support/ccUtils.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include <sys/stat.h>

uint32_t ccNextPowerOfTwo(uint32_t n) {
    n = n - 1;
    n |= n >> 1;
    n |= n >> 2;
    n |= n >> 4;
    n |= n >> 8;
    n |= n >> 16;
    return n + 1;
}

int ccReadWholeFile(const char* path, unsigned char** out) {
    *out = nullptr;
    if (!path) return -1;
    FILE* f = std::fopen(path, "rb");
    if (!f) return -1;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    if (size < 0 || static_cast<unsigned long>(size) > kCCMaxReadSize || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return -1;
    }
    auto* buffer = static_cast<unsigned char*>(std::malloc(size > 0 ? size : 1));
    if (!buffer) {
        std::fclose(f);
        return -1;
    }
    size_t got = std::fread(buffer, 1, static_cast<size_t>(size), f);
    bool failed = got != static_cast<size_t>(size) || std::ferror(f);
    std::fclose(f);
    if (failed) {
        std::free(buffer);
        return -1;
    }
    *out = buffer;
    return static_cast<int>(size);
}

bool ccReadRegularFile(const std::string& path, std::vector<uint8_t>& out, std::size_t maxSize) {
    out.clear();
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    // Checked on the open file, so the file read is the file judged.
    struct stat st {};
    const bool regular = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
    if (!regular || st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxSize) {
        std::fclose(f);
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<std::size_t>(st.st_size));
    const std::size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f);
    // A file that grew after the check is read only up to the checked size; one that shrank fails.
    const bool failed = got != bytes.size() || std::ferror(f);
    std::fclose(f);
    if (failed) return false;
    out = std::move(bytes);
    return true;
}

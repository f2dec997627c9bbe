#include "platform/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {
bool usableName(const std::string& path) { return !path.empty() && path.find('\0') == std::string::npos; }

// Reads a regular file. With `sizeCounts` the size the file reports is what it holds: it is checked against
// the ceiling before anything is allocated, and a file that grows or shrinks while read is refused. Without
// it (kernel attribute files, which report a page whatever they hold) the bytes read count.
FileRead readRegular(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& out, bool sizeCounts) {
    out.clear();
    if (!usableName(path)) return FileRead::Missing;
    // Non-blocking, so that opening a FIFO does not wait for a writer; the check below refuses it anyway.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    // Only "no such file" is missing; a permission error or a file where a folder should be is a failure
    // (a store must not take an unreadable file for an empty one).
    if (fd < 0) return errno == ENOENT ? FileRead::Missing : FileRead::Failed;
    struct stat st {};
    FileRead result = FileRead::Ok;
    if (::fstat(fd, &st) != 0) result = FileRead::Failed;
    else if (!S_ISREG(st.st_mode)) result = FileRead::NotRegular;
    else if (sizeCounts && (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > maxBytes)) result = FileRead::TooLarge;
    if (result == FileRead::Ok) {
        // One byte more than expected is asked for: it tells a file that grew, or a value longer than allowed
        // from one that just fits.
        const std::size_t expected = sizeCounts ? static_cast<std::size_t>(st.st_size) : maxBytes;
        out.resize(expected + 1);
        std::size_t got = 0;
        while (got < out.size()) {
            const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) result = FileRead::Failed;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        out.resize(got);
        if (result == FileRead::Ok && sizeCounts && got != expected) result = FileRead::Failed;  // shrank or grew
        if (result == FileRead::Ok && got > expected) result = FileRead::TooLarge;
    }
    ::close(fd);
    if (result != FileRead::Ok) {
        out.clear();
        out.shrink_to_fit();
    }
    return result;
}
}  // namespace

FileRead readFile(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& out) {
    return readRegular(path, maxBytes, out, true);
}

FileRead readAttributeFile(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& out) {
    return readRegular(path, maxBytes, out, false);
}

const char* describe(FileRead result) {
    switch (result) {
        case FileRead::Ok: return "";
        case FileRead::Missing: return "cannot open";
        case FileRead::NotRegular: return "not a regular file";
        case FileRead::TooLarge: return "too large";
        case FileRead::Failed: return "cannot read";
    }
    return "cannot read";
}

bool isRegularFile(const std::string& path) { return regularFileSize(path) >= 0; }

int64_t regularFileSize(const std::string& path) {
    if (!usableName(path)) return -1;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<int64_t>(st.st_size);
}

}  // namespace platform

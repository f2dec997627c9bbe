#include "platform/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {
bool usableName(const std::string& path) { return !path.empty() && path.find('\0') == std::string::npos; }
}  // namespace

FileRead readFile(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& out) {
    out.clear();
    if (!usableName(path)) return FileRead::Missing;
    // Non-blocking, so that opening a FIFO does not wait for a writer; the check below refuses it anyway.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return FileRead::Missing;
    struct stat st {};
    FileRead result = FileRead::Ok;
    if (::fstat(fd, &st) != 0) result = FileRead::Failed;
    else if (!S_ISREG(st.st_mode)) result = FileRead::NotRegular;
    else if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > maxBytes) result = FileRead::TooLarge;
    if (result == FileRead::Ok) {
        const std::size_t size = static_cast<std::size_t>(st.st_size);
        out.resize(size);
        std::size_t got = 0;
        while (got < size) {
            const ssize_t n = ::read(fd, out.data() + got, size - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        uint8_t extra = 0;
        ssize_t more = 0;
        do more = ::read(fd, &extra, 1);
        while (more < 0 && errno == EINTR);
        if (got != size || more != 0) result = FileRead::Failed;  // shrank, grew or failed while read
    }
    ::close(fd);
    if (result != FileRead::Ok) {
        out.clear();
        out.shrink_to_fit();
    }
    return result;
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

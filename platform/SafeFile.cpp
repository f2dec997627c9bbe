#include "platform/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace platform {

namespace {
std::mutex& hookMutex() {
    static std::mutex m;
    return m;
}
std::function<void(const char*)>& hookStorage() {
    static std::function<void(const char*)> h;
    return h;
}
void runHook(const char* stage) {
    std::function<void(const char*)> h;
    {
        std::lock_guard<std::mutex> lock(hookMutex());
        h = hookStorage();
    }
    if (h) h(stage);
}

bool writeAll(int fd, const uint8_t* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

void setError(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
}

std::string folderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}
std::string nameOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

FileReadStatus readRegularFile(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& out) {
    out.clear();
    if (path.empty() || path.find('\0') != std::string::npos) return FileReadStatus::Missing;
    // Non-blocking, so that opening a pipe or a device does not wait; regular files ignore the flag.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno == ENOENT ? FileReadStatus::Missing : FileReadStatus::Failed;
    struct stat st {};
    FileReadStatus status = FileReadStatus::Ok;
    if (::fstat(fd, &st) != 0) status = FileReadStatus::Failed;
    else if (!S_ISREG(st.st_mode)) status = FileReadStatus::NotRegular;
    else if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > maxBytes) status = FileReadStatus::TooLarge;
    if (status == FileReadStatus::Ok) {
        // The file may change while it is read: read up to one byte beyond the cap to notice growth.
        out.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        for (;;) {
            if (got == out.size()) {
                if (out.size() > maxBytes) break;
                out.resize(out.size() + (out.size() < 4096 ? 4096 : out.size() / 2));
            }
            ssize_t r = ::read(fd, out.data() + got, out.size() - got);
            if (r < 0) {
                if (errno == EINTR) continue;
                status = FileReadStatus::Failed;
                break;
            }
            if (r == 0) break;
            got += static_cast<std::size_t>(r);
        }
        out.resize(got);
        if (status == FileReadStatus::Ok && got > maxBytes) status = FileReadStatus::TooLarge;
    }
    ::close(fd);
    if (status != FileReadStatus::Ok) out.clear();
    return status;
}

std::string atomicWriteTemporaryPrefix(const std::string& fileName) { return "." + fileName + ".tmp-"; }

bool writeFileAtomically(const std::string& path, const void* bytes, std::size_t length, mode_t mode,
                         std::string* error) {
    if (path.empty() || path.find('\0') != std::string::npos || (length > 0 && !bytes)) {
        errno = EINVAL;
        setError(error, "bad arguments");
        return false;
    }
    const std::string folder = folderOf(path);
    std::string temp = folder + "/" + atomicWriteTemporaryPrefix(nameOf(path)) + "XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        setError(error, "cannot create a temporary file in " + folder);
        return false;
    }
    const auto* p = static_cast<const uint8_t*>(bytes);
    bool ok = ::fchmod(fd, mode) == 0;
    if (!ok) setError(error, "cannot set the mode");
    if (ok) {
        ok = writeAll(fd, p, length / 2);
        if (ok) runHook("temporary-half-written");
        ok = ok && writeAll(fd, p + length / 2, length - length / 2);
        if (!ok) setError(error, "cannot write the temporary file");
    }
    if (ok) {
        runHook("temporary-written");
        ok = ::fsync(fd) == 0;
        if (!ok) setError(error, "cannot flush the temporary file");
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        setError(error, "cannot close the temporary file");
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        setError(error, "cannot rename the temporary file into place");
    }
    if (!ok) {
        int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return false;
    }
    runHook("renamed");
    // The rename is durable only once the folder's entry is on disk.
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

namespace testing {
void setAtomicWriteHook(std::function<void(const char* stage)> hook) {
    std::lock_guard<std::mutex> lock(hookMutex());
    hookStorage() = std::move(hook);
}
}  // namespace testing

}  // namespace platform

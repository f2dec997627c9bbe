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

void setSystemError(std::string* error, const std::string& what) {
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

std::string atomicWriteTemporaryPrefix(const std::string& fileName) { return "." + fileName + ".tmp-"; }

bool writeFileAtomically(const std::string& path, const void* bytes, std::size_t length, mode_t mode,
                         std::string* error) {
    if (path.empty() || path.find('\0') != std::string::npos || (length > 0 && !bytes)) {
        errno = EINVAL;
        setSystemError(error, "bad arguments");
        return false;
    }
    const std::string folder = folderOf(path);
    std::string temp = folder + "/" + atomicWriteTemporaryPrefix(nameOf(path)) + "XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        setSystemError(error, "cannot create a temporary file in " + folder);
        return false;
    }
    const auto* p = static_cast<const uint8_t*>(bytes);
    bool ok = ::fchmod(fd, mode) == 0;
    if (!ok) setSystemError(error, "cannot set the mode");
    if (ok) {
        ok = writeAll(fd, p, length / 2);
        if (ok) runHook("temporary-half-written");
        ok = ok && writeAll(fd, p + length / 2, length - length / 2);
        if (!ok) setSystemError(error, "cannot write the temporary file");
    }
    if (ok) {
        runHook("temporary-written");
        ok = ::fsync(fd) == 0;
        if (!ok) setSystemError(error, "cannot flush the temporary file");
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        setSystemError(error, "cannot close the temporary file");
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        setSystemError(error, "cannot rename the temporary file into place");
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

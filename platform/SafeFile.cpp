/*
 * Replaces files through a locked temporary that is renamed over the target, and sweeps away
 * temporaries left behind. writeOutputFile has outputTargetAllowed check the target, chooses the
 * permission bits and hands the bytes to writeFileAtomically. The writer and
 * removeStaleTemporaries agree through three things: the name pattern, the flock and the
 * modification time, so a change to one side must be matched on the other. Failing system calls
 * report through errno, which setSystemError turns into text. The test hook is state shared by the
 * whole process and guarded by a mutex.
 */
#include "platform/SafeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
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
    // Copied under the lock but called after it is released, because std::mutex is not recursive
    // and a hook that calls setAtomicWriteHook would otherwise deadlock.
    std::function<void(const char*)> h;
    {
        std::lock_guard<std::mutex> lock(hookMutex());
        h = hookStorage();
    }
    if (h) h(stage);
}

// A write may take fewer bytes than asked: with 10 bytes left and 4 taken, the loop goes on with
// the remaining 6. An interrupted call is retried; on false, errno still holds the cause.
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

// Reads errno, so it has to run before another call can overwrite the failure's code.
void setSystemError(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
}

// "out/a.png" gives "out", "/a.png" gives "/", and a bare "a.png" gives ".", so the temporary
// lands in the target's own folder. A rename cannot cross file systems.
std::string folderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}
std::string nameOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isAlphanumeric(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The permission bits the process gives new files (read, not set: setting it would race other threads).
mode_t processUmask() {
    // This fallback stands when the status file cannot be opened or has no Umask line.
    mode_t mask = 022;
    if (std::FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned value = 0;
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                // The value is read as octal: "0022" makes a new file 0666 & ~022 = 0644.
                mask = static_cast<mode_t>(value & 0777);
                break;
            }
        std::fclose(f);
    }
    return mask;
}

// Sees a symbolic link only when the mode comes from lstat; stat would describe the link's
// destination.
const char* kindOfEntry(mode_t mode) {
    if (S_ISLNK(mode)) return "a symbolic link (not followed)";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}
}  // namespace

std::string atomicWriteTemporaryPrefix(const std::string& fileName) { return "." + fileName + ".tmp-"; }

bool isAtomicWriteTemporaryName(std::string_view name) {
    // "." + at least one character + ".tmp-" + the six characters mkostemp puts in place of "XXXXXX".
    constexpr std::size_t kTail = 5 + 6;
    // The shortest match has 13 characters, such as ".a.tmp-Ab12Cd". This length check also keeps
    // the substr positions below within the name.
    if (name.size() < 2 + kTail || name[0] != '.') return false;
    if (name.substr(name.size() - kTail, 5) != ".tmp-") return false;
    for (char c : name.substr(name.size() - 6))
        if (!isAlphanumeric(c)) return false;
    return true;
}

bool writeFileAtomically(const std::string& path, const void* bytes, std::size_t length, mode_t mode,
                         std::string* error) {
    if (path.empty() || path.find('\0') != std::string::npos || (length > 0 && !bytes)) {
        // No system call has failed here, so errno is set by hand to give setSystemError a reason
        // to print.
        errno = EINVAL;
        setSystemError(error, "bad arguments");
        return false;
    }
    const std::string folder = folderOf(path);
    // mkostemp needs the six X characters at the end and overwrites them in place, so afterwards
    // `temp` holds the real name for the rename or unlink.
    std::string temp = folder + "/" + atomicWriteTemporaryPrefix(nameOf(path)) + "XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        setSystemError(error, "cannot create a temporary file in " + folder);
        return false;
    }
    // Held until the temporary is renamed into place (the lock belongs to the open file, which `held`
    // keeps open): the sign to another process's clean-up that a live writer owns this file.
    ::flock(fd, LOCK_EX | LOCK_NB);
    // A duplicate shares the open file and therefore its flock, so the lock outlasts the close of
    // `fd` below, up to the rename.
    const int held = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    const auto* p = static_cast<const uint8_t*>(bytes);
    // mkostemp creates the file as 0600; fchmod then gives exactly `mode`, without the umask being
    // applied.
    bool ok = ::fchmod(fd, mode) == 0;
    if (!ok) setSystemError(error, "cannot set the mode");
    if (ok) {
        // Written in two parts so that the hook can run between them: 5 bytes go out as 2 and then
        // 3.
        ok = writeAll(fd, p, length / 2);
        if (ok) runHook("temporary-half-written");
        ok = ok && writeAll(fd, p + length / 2, length - length / 2);
        if (!ok) setSystemError(error, "cannot write the temporary file");
    }
    if (ok) {
        runHook("temporary-written");
        // Flushed before the rename, or a crash could leave the new name pointing at content that
        // never reached the disk.
        ok = ::fsync(fd) == 0;
        if (!ok) setSystemError(error, "cannot flush the temporary file");
    }
    // Closed even after an earlier failure, but only reported when nothing failed before, so the
    // first reason is kept.
    if (::close(fd) != 0 && ok) {
        ok = false;
        setSystemError(error, "cannot close the temporary file");
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        setSystemError(error, "cannot rename the temporary file into place");
    }
    if (!ok) {
        // unlink and close may change errno, so the original cause is put back for the caller.
        int saved = errno;
        ::unlink(temp.c_str());
        if (held >= 0) ::close(held);
        errno = saved;
        return false;
    }
    if (held >= 0) ::close(held);
    runHook("renamed");
    // The rename is durable only once the folder's entry is on disk.
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool outputTargetAllowed(const std::string& path, std::string* error) {
    auto refuse = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    if (path.empty() || path.find('\0') != std::string::npos) return refuse("not a file name");
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;  // a new file (a missing folder shows when it is written)
        return refuse(std::strerror(errno));
    }
    if (S_ISREG(st.st_mode)) return true;
    return refuse(std::string("is ") + kindOfEntry(st.st_mode) + "; only a regular file is replaced");
}

bool writeOutputFile(const std::string& path, const void* bytes, std::size_t length, std::string* error) {
    if (!outputTargetAllowed(path, error)) return false;
    struct stat st {};
    // A replaced file keeps its read, write and execute bits; the mask 0777 drops set-user-ID,
    // set-group-ID and sticky bits.
    const mode_t mode = ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 0777)
                                                                                 : (0666 & ~processUmask());
    std::string why;
    if (!writeFileAtomically(path, bytes, length, mode, &why)) {
        if (error) *error = path + ": " + why;
        return false;
    }
    return true;
}

// The path goes through "self" and the descriptor number, so it names this file only within this
// process and while `_fd` is open.
MemoryFile::MemoryFile() : _fd(::memfd_create("obel-output", MFD_CLOEXEC)) {
    if (_fd >= 0) _path = "/proc/self/fd/" + std::to_string(_fd);
}

MemoryFile::~MemoryFile() {
    if (_fd >= 0) ::close(_fd);
}

bool MemoryFile::read(std::vector<uint8_t>& out) const {
    out.clear();
    struct stat st {};
    if (_fd < 0 || ::fstat(_fd, &st) != 0 || st.st_size < 0) return false;
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < out.size()) {
        // pread takes its own offset and leaves the descriptor's position alone. Reaching the end
        // before the measured size counts as failure, and `out` is then emptied.
        const ssize_t n = ::pread(_fd, out.data() + done, out.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            out.clear();
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

int removeStaleTemporaries(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    // This descriptor belongs to `dir` and goes with closedir; it must not be closed separately.
    const int dfd = ::dirfd(dir);
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);  // the file system's own clock, whatever the program's dates follow
    int removed = 0;
    while (dirent* e = ::readdir(dir)) {
        if (!isAtomicWriteTemporaryName(e->d_name)) continue;
        // Looked at before it is opened: only a regular file is opened (never a device or a FIFO someone
        // named like a temporary).
        struct stat st {}, opened {}, again {};
        if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        // Young in either direction: a clock set back makes a live writer's file look as if from the future.
        const long age = static_cast<long>(now.tv_sec - st.st_mtim.tv_sec);
        // An age of 59 or -30 seconds is skipped; 60 or -60 goes on to the lock test.
        if (age < kStaleTemporarySeconds && age > -kStaleTemporarySeconds) continue;
        // The entry may have changed since it was looked at: O_NOFOLLOW fails on a link, and
        // O_NONBLOCK keeps a FIFO from blocking the open.
        const int fd = ::openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        // The same file still, unlocked, and still under that name when it goes.
        if (::fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(dfd, e->d_name, &again, AT_SYMLINK_NOFOLLOW) == 0 &&
            again.st_dev == st.st_dev && again.st_ino == st.st_ino && ::unlinkat(dfd, e->d_name, 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

namespace testing {
void setAtomicWriteHook(std::function<void(const char* stage)> hook) {
    std::lock_guard<std::mutex> lock(hookMutex());
    hookStorage() = std::move(hook);
}
}  // namespace testing

}  // namespace platform

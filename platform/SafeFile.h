// Replacing files so that a crash never leaves half a file (reading outside files: platform/FileRead.h).
//
//   platform::writeFileAtomically(path, bytes.data(), bytes.size(), 0600);   // the program's own files
//   platform::writeOutputFile(userPath, bytes.data(), bytes.size(), &error);  // a file the user named
//   platform::removeStaleTemporaries(folder);                                // at start: what killed writers left
//
// `writeFileAtomically` writes a temporary file beside the target (".<name>.tmp-XXXXXX", created with the
// given mode), holds an exclusive lock (flock) on it while it writes, flushes it to disk, renames it over
// the target and flushes the folder: a process killed at any moment leaves either the old file or the new
// one, never a mix (at worst a stray temporary file, which `removeStaleTemporaries` takes away later).
//
// `writeOutputFile` is the one road for every output a user names (screenshots, recorded scripts, logs,
// node-tree dumps, tools' outputs, render-texture saves): it refuses a target that exists and is not a
// regular file (a device, a FIFO, a socket, a folder, or a symbolic link, which is never followed nor
// replaced: what it points to may not be ours, and replacing the link would quietly undo the user's own
// arrangement), then writes atomically, so a failed write (a full disk, a missing folder) leaves whatever
// was there as it was, and a failure is always answered false with the reason.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Replaces (or creates) `path` with the bytes, atomically and durably; the file gets `mode`. Answers
// false, leaving the old file as it was, when any step fails; `error` then says which.
bool writeFileAtomically(const std::string& path, const void* bytes, std::size_t length, mode_t mode = 0600,
                         std::string* error = nullptr);

// Writes a file the user named, as described above. A new file gets 0666 less the process's umask; a
// replaced one keeps its permission bits. `error` (when given) names the path and the reason.
bool writeOutputFile(const std::string& path, const void* bytes, std::size_t length, std::string* error = nullptr);
inline bool writeOutputFile(const std::string& path, std::string_view text, std::string* error = nullptr) {
    return writeOutputFile(path, text.data(), text.size(), error);
}
// The check `writeOutputFile` makes before writing, for writers that must produce the bytes elsewhere
// first: true when nothing is at `path` or it is a regular file (not a link); else false with the reason.
bool outputTargetAllowed(const std::string& path, std::string* error = nullptr);

// A file that lives in memory only (memfd), for writers that must seek back in what they write (FFmpeg's
// muxers): they open `path()` ("/proc/self/fd/N"), and `read` then answers what they wrote, to be handed
// to writeOutputFile. Closed when the object goes.
class MemoryFile {
public:
    MemoryFile();
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    bool valid() const { return _fd >= 0; }
    const std::string& path() const { return _path; }
    // The whole content; false when it cannot be read.
    bool read(std::vector<uint8_t>& out) const;

private:
    int _fd = -1;
    std::string _path;
};

// The prefix of the temporary files `writeFileAtomically` leaves behind when killed (".<name>.tmp-").
std::string atomicWriteTemporaryPrefix(const std::string& fileName);
// True for a name `writeFileAtomically` gives its temporary files (".<name>.tmp-" and six letters or digits).
bool isAtomicWriteTemporaryName(std::string_view fileName);

// The one clean-up rule for atomic writers' temporaries: in `folder`, removes every regular file named
// like one that was last modified at least `kStaleTemporarySeconds` ago and is not locked. A live writer
// holds the lock on its temporary for the whole write and its file is young, so another process starting
// on the same folder never removes a temporary that a running writer is about to rename. Answers how
// many were removed.
constexpr int kStaleTemporarySeconds = 60;
int removeStaleTemporaries(const std::string& folder);

namespace testing {
// Called at the stages of an atomic write ("temporary-half-written", "temporary-written", "renamed"), so
// tests can kill the writing process at a chosen moment. Empty function: no hook.
void setAtomicWriteHook(std::function<void(const char* stage)> hook);
}  // namespace testing

}  // namespace platform

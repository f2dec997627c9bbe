// Replacing files so that a crash never leaves half a file (reading outside files: platform/FileRead.h).
//
//   platform::writeFileAtomically(path, bytes.data(), bytes.size(), 0600);
//
// `writeFileAtomically` writes a temporary file beside the target (".<name>.tmp-XXXXXX", created with the
// given mode), flushes it to disk, renames it over the target and flushes the folder: a process killed at
// any moment leaves either the old file or the new one, never a mix (at worst a stray temporary file).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Replaces (or creates) `path` with the bytes, atomically and durably; the file gets `mode`. Answers
// false, leaving the old file as it was, when any step fails; `error` then says which.
bool writeFileAtomically(const std::string& path, const void* bytes, std::size_t length, mode_t mode = 0600,
                         std::string* error = nullptr);

// The prefix of the temporary files `writeFileAtomically` leaves behind when killed (".<name>.tmp-").
std::string atomicWriteTemporaryPrefix(const std::string& fileName);

namespace testing {
// Called at the stages of an atomic write ("temporary-half-written", "temporary-written", "renamed"), so
// tests can kill the writing process at a chosen moment. Empty function: no hook.
void setAtomicWriteHook(std::function<void(const char* stage)> hook);
}  // namespace testing

}  // namespace platform

// Reading files that come from outside the program (the bundle, the documents folder, a path given on the
// command line): every reader of such files goes through here.
//
//   std::vector<uint8_t> bytes;
//   platform::FileRead r = platform::readFile(path, 1 << 20, bytes);   // a touch script: 1 MiB at most
//   if (r != platform::FileRead::Ok) log(platform::describe(r));
//
// Only regular files are read: a directory, a device such as /dev/zero, a FIFO or a socket is refused
// without a byte read (and without blocking). The size is checked against the caller's ceiling, one that
// fits the kind of file, before anything is allocated; a file that grows or shrinks while it is read is
// refused too. Names holding a NUL are refused (the system would see only the part before it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Missing: nothing at the path (or a name that cannot be one); Failed: it cannot be opened or read
// (permissions, a file in place of a folder on the way, an I/O error, a size that changed while read).
enum class FileRead { Ok, Missing, NotRegular, TooLarge, Failed };

// Reads the whole file into `out` (emptied on failure).
FileRead readFile(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& out);
// The same for a kernel attribute file (such as those under /sys), whose reported size is a page whatever
// it holds: the bytes read count, not the size; more than maxBytes is TooLarge.
FileRead readAttributeFile(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& out);
// "cannot open", "not a regular file", "too large", "cannot read" (empty for Ok).
const char* describe(FileRead result);

// True for a regular file (after following links) whose name holds no NUL.
bool isRegularFile(const std::string& path);
// The size of a regular file, or -1 when `path` is not one.
int64_t regularFileSize(const std::string& path);

}  // namespace platform

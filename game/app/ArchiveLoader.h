// The game's packed resource archives ("map.ar", "image.ar"): member files back to back, then an index
// (a keyed archive of a dictionary from member name to 8 bytes: offset and length, little-endian), then
// the index length as the last 4 bytes, little-endian.
//
// Usage:
//   ArchiveLoader* loader = ArchiveLoader::singleton();
//   loader->openArchiveFile(resourceArchivePath("map.ar"));           // false (and one log line) when refused
//   NSData* d = loader->getData("0-1/0-1.txt", resourceArchivePath("map.ar"));
//   // nil: no archive open under that exact path; empty: no such member (names are case-sensitive)
//   ArchiveLoader::end();                                               // closes every archive
//
// Archives are registered under the exact path string given to `openArchiveFile`, so every caller builds
// it with `resourceArchivePath`. An archive is outside data even from our own bundle: it is opened only
// when it is a regular file within the size cap whose trailer, index and every entry check out (each
// member inside the members' area, no two members sharing bytes, at most kMaxMembers members); otherwise
// it is not opened at all and every read of it answers nil. Every read seeks first and never allocates more
// than the member's checked length. Main thread only: an open archive has one file position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/NSDictionary.h"
#include "support/NSObject.h"

class NSData;

// A regular file open for reading, closed when the handle goes.
class ArchiveFileHandle : public NSObject {
public:
    // nil when the path is not a regular file that can be opened for reading.
    static ArchiveFileHandle* fileHandleForReadingAtPath(const std::string& path);

    ~ArchiveFileHandle() override;
    bool initForReadingAtPath(const std::string& path);

    // The file's size when it was opened.
    uint64_t size() const { return _size; }
    bool isOpen() const { return _fd >= 0; }
    // Seeks to `offset` and reads exactly `length` bytes into `out` (resized to `length`). False, with
    // `out` emptied, on any error or a short read.
    bool readAt(uint64_t offset, uint64_t length, std::vector<uint8_t>& out) const;
    void closeFile();

private:
    int _fd = -1;
    uint64_t _size = 0;
};

// One open archive: its file and its member index.
class ArchiveInfoBundle : public NSObject {
public:
    static ArchiveInfoBundle* bundleWithHandle(ArchiveFileHandle* handle, NSDictionary* fileInfo);
    bool initWithHandle(ArchiveFileHandle* handle, NSDictionary* fileInfo);

    ArchiveFileHandle* handle() const { return _handle; }
    void setHandle(ArchiveFileHandle* handle) { _handle = handle; }
    // Member name → 8-byte NSData (offset, length).
    NSDictionary* fileInfos() const { return _fileInfos; }
    void setFileInfos(NSDictionary* fileInfos) { _fileInfos = fileInfos; }
    // What the archive's image-sheet index says (image name → sheet name), kept once read for as long as the
    // archive stays open (ArchiveExtensions.h reads it).
    std::optional<std::map<std::string, std::string>>& imageSheets() { return _imageSheets; }

private:
    Ref<ArchiveFileHandle> _handle;
    Ref<NSDictionary> _fileInfos;
    std::optional<std::map<std::string, std::string>> _imageSheets;
};

class ArchiveLoader : public NSObject {
public:
    // Limits of what is accepted as an archive.
    static constexpr uint64_t kMaxArchiveBytes = 2ull << 30;
    static constexpr uint64_t kMaxIndexBytes = 16u << 20;
    static constexpr uint64_t kMaxMemberBytes = 256u << 20;
    // Members an archive may hold. Our bundles hold at most about a thousand (image.ar 994, map.ar 897,
    // clothes.ar 411); the index is decoded into objects at the start, so an index of hundreds of
    // thousands of empty members would cost seconds and hundreds of megabytes before the first frame.
    static constexpr std::size_t kMaxMembers = 16384;
    // Property-list objects the index of that many members may be written with (our archiver writes four a
    // member and a few more), checked before the index is parsed.
    static constexpr uint64_t kMaxIndexObjects = 5 * kMaxMembers;

    static ArchiveLoader* singleton();
    // Releases the shared loader (closing every archive); the next `singleton` is a new, empty one.
    static void end();

    ~ArchiveLoader() override;
    bool init() override;

    // Opens the archive and registers it under `path`, replacing (and closing) one already registered
    // there. A refused archive is not registered, and one registered before under the path is dropped too,
    // so that reads never reach a stale file. Answers whether the archive is now open.
    bool openArchiveFile(const std::string& path);
    // Closes the archive and forgets it; an unknown path does nothing.
    void closeArchiveFile(const std::string& path);
    // The member's bytes (autoreleased): nil when no archive is open under `archive` or the read fails,
    // empty when the archive has no member of that name.
    NSData* getData(const std::string& name, const std::string& archive);

    // The open archive registered under `path`, or nil.
    ArchiveInfoBundle* bundleForArchive(const std::string& path) const;

    // A member's place from its 8-byte index entry; false when the entry is not 8 bytes of data.
    static bool decodeEntry(const NSObject* entry, uint32_t* offset, uint32_t* length);
    // Reads and checks an archive's index (the rules above). nil, with `*error` saying why, when refused.
    static NSDictionary* readIndex(ArchiveFileHandle* handle, std::string* error);

private:
    Ref<NSMutableDictionary> _handleSet;
};

// The path the game opens and reads an archive under: the bundle's resource folder, "/", the name.
std::string resourceArchivePath(const std::string& archiveName);

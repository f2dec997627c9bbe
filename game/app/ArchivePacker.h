// Writes archives in the format `ArchiveLoader` reads: the members back to back in name order, the index
// written by our keyed archiver, the index length. The same members always give the same bytes.
//
// Usage:
//   ArchivePacker packer;
//   packer.addMember("0-1/0-1.txt", bytes);              // false for an empty or duplicate name
//   std::string err;
//   if (!packer.writeToFile("map.ar", &err)) ...        // through platform::writeOutputFile
//   std::vector<uint8_t> ar = packer.archiveBytes(&err); // or in memory (tests, tools)
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class ArchivePacker {
public:
    // Adds one member; the name is stored exactly as given (folders separated by "/").
    bool addMember(const std::string& name, std::vector<uint8_t> bytes);
    // Adds every regular file below `folder` under its path relative to it ("/"-separated); hidden files
    // and folders (a name starting with ".") are skipped. False, with `*error`, on anything unreadable.
    bool addFolder(const std::string& folder, std::string* error);
    // Adds a file under `name` (false when it is no regular file or cannot be read whole).
    bool addFile(const std::string& name, const std::string& path, std::string* error);

    std::size_t memberCount() const { return _members.size(); }

    // The archive; empty (with `*error`) when the members do not fit the format's 32-bit offsets.
    std::vector<uint8_t> archiveBytes(std::string* error) const;
    bool writeToFile(const std::string& path, std::string* error) const;

private:
    std::map<std::string, std::vector<uint8_t>> _members;  // name order, byte-wise
};

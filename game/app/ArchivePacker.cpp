/*
 * Collects members in a name-keyed map and lays them out as one archive in memory. Folders feed
 * files, files feed named members, and the bytes are built from the whole map only when asked for,
 * so members can be added in any order. Building changes nothing in the packer. The limits are the
 * loader's own constants, so the two sides have to change together.
 */
#include "app/ArchivePacker.h"

#include <filesystem>

#include "app/ArchiveLoader.h"
#include "platform/ByteOrder.h"
#include "platform/FileRead.h"
#include "platform/SafeFile.h"
#include "support/NSData.h"
#include "support/NSDictionary.h"
#include "support/NSKeyedArchiver.h"
#include "support/NSObject.h"

namespace fs = std::filesystem;

// Refuses before touching the map, so a false answer leaves the member already stored under that
// name as it was.
bool ArchivePacker::addMember(const std::string& name, std::vector<uint8_t> bytes) {
    if (name.empty() || name.find('\0') != std::string::npos || _members.count(name)) return false;
    _members.emplace(name, std::move(bytes));
    return true;
}

// The read is capped at the loader's member limit, because a larger member would make the loader
// refuse the whole archive.
bool ArchivePacker::addFile(const std::string& name, const std::string& path, std::string* error) {
    std::vector<uint8_t> bytes;
    const platform::FileRead read = platform::readFile(path, ArchiveLoader::kMaxMemberBytes, bytes);
    if (read != platform::FileRead::Ok) {
        if (error) *error = path + ": " + platform::describe(read);
        return false;
    }
    if (!addMember(name, std::move(bytes))) {
        if (error) *error = path + ": duplicate or empty member name \"" + name + "\"";
        return false;
    }
    return true;
}

// Stops at the first file that fails; the files added before it stay in the packer.
bool ArchivePacker::addFolder(const std::string& folder, std::string* error) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        if (error) *error = folder + ": not a folder";
        return false;
    }
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec), end;
    if (ec) {
        if (error) *error = folder + ": " + ec.message();
        return false;
    }
    for (; it != end; it.increment(ec)) {
        if (ec) {
            if (error) *error = folder + ": " + ec.message();
            return false;
        }
        const std::string leaf = it->path().filename().string();
        if (!leaf.empty() && leaf[0] == '.') {
            // Skipping the entry alone would still walk into a hidden folder, so the descent is
            // switched off as well.
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(ec)) continue;
        const std::string name = fs::relative(it->path(), folder, ec).generic_string();
        if (ec || !addFile(name, it->path().string(), error)) return false;
    }
    return true;
}

std::vector<uint8_t> ArchivePacker::archiveBytes(std::string* error) const {
    std::vector<uint8_t> out;
    AutoreleasePool pool;
    NSMutableDictionary* index = NSMutableDictionary::dictionaryWithCapacity(_members.size());
    uint64_t offset = 0;
    for (const auto& [name, bytes] : _members) {
        // Checked before the casts below: the cap is 2^31 bytes, so offset and size both fit in 32
        // bits.
        if (offset + bytes.size() > ArchiveLoader::kMaxArchiveBytes) {
            if (error) *error = "members larger in total than the loader accepts";
            return {};
        }
        std::vector<uint8_t> entry;
        // The entry is offset, then length: members of 10 and 5 bytes get (0, 10) and (10, 5).
        platform::appendLE32(entry, static_cast<uint32_t>(offset));
        platform::appendLE32(entry, static_cast<uint32_t>(bytes.size()));
        index->setObject(NSData::dataWithVector(std::move(entry)), name);
        out.insert(out.end(), bytes.begin(), bytes.end());
        offset += bytes.size();
    }
    // An immutable root, as the loader expects a plain dictionary.
    NSData* archived = NSKeyedArchiver::archivedDataWithRootObject(NSDictionary::dictionaryWithDictionary(index));
    if (!archived || archived->length() > ArchiveLoader::kMaxIndexBytes) {
        if (error) *error = archived ? "index larger than the loader accepts" : "index could not be archived";
        return {};
    }
    out.insert(out.end(), archived->bytes(), archived->bytes() + archived->length());
    platform::appendLE32(out, static_cast<uint32_t>(archived->length()));
    return out;
}

bool ArchivePacker::writeToFile(const std::string& path, std::string* error) const {
    std::vector<uint8_t> bytes = archiveBytes(error);
    // Empty can only mean failure, since even an archive without members ends in its 4-byte index
    // length.
    if (bytes.empty()) return false;
    return platform::writeOutputFile(path, bytes.data(), bytes.size(), error);
}

#include "app/ArchiveLoader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/ByteOrder.h"
#include "platform/SystemLog.h"
#include "support/CCFileUtils.h"
#include "support/NSData.h"
#include "support/NSDictionary.h"
#include "support/NSKeyedArchiver.h"
#include "support/PropertyList.h"
#include "support/SharedInstances.h"

namespace {

ArchiveLoader* gLoader = nullptr;

void logRefusal(const std::string& path, const std::string& why) {
    platform::systemLogf("ArchiveLoader: %s not opened: %s", path.c_str(), why.c_str());
}

}  // namespace

// ---- File handle ------------------------------------------------------------------------------------

ArchiveFileHandle* ArchiveFileHandle::fileHandleForReadingAtPath(const std::string& path) {
    return obelCreate<ArchiveFileHandle>([&](ArchiveFileHandle* h) { return h->initForReadingAtPath(path); });
}

ArchiveFileHandle::~ArchiveFileHandle() { closeFile(); }

bool ArchiveFileHandle::initForReadingAtPath(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    // Non-blocking, so that opening a FIFO does not wait for a writer; the check below refuses it anyway.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st {};
    // Checked on the open file, so what is read is what was checked.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        ::close(fd);
        return false;
    }
    _fd = fd;
    _size = static_cast<uint64_t>(st.st_size);
    return true;
}

bool ArchiveFileHandle::readAt(uint64_t offset, uint64_t length, std::vector<uint8_t>& out) const {
    out.clear();
    if (_fd < 0 || offset > _size || length > _size - offset) return false;
    // Every read seeks first: nothing relies on where an earlier read left the file position.
    if (::lseek(_fd, static_cast<off_t>(offset), SEEK_SET) != static_cast<off_t>(offset)) return false;
    out.resize(static_cast<std::size_t>(length));
    std::size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::read(_fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {  // an error, or the file shrank since it was opened
            out.clear();
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void ArchiveFileHandle::closeFile() {
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
}

// ---- Bundle -----------------------------------------------------------------------------------------

ArchiveInfoBundle* ArchiveInfoBundle::bundleWithHandle(ArchiveFileHandle* handle, NSDictionary* fileInfo) {
    return obelCreate<ArchiveInfoBundle>([&](ArchiveInfoBundle* b) { return b->initWithHandle(handle, fileInfo); });
}

bool ArchiveInfoBundle::initWithHandle(ArchiveFileHandle* handle, NSDictionary* fileInfo) {
    _handle = handle;
    _fileInfos = fileInfo;
    return true;
}

// ---- Loader -----------------------------------------------------------------------------------------

ArchiveLoader* ArchiveLoader::singleton() {
    if (!gLoader) {
        gLoader = new ArchiveLoader();
        gLoader->init();
        SharedInstances::registerReset("ArchiveLoader", 5, [] { ArchiveLoader::end(); });
    }
    return gLoader;
}

void ArchiveLoader::end() {
    ArchiveLoader* loader = std::exchange(gLoader, nullptr);
    if (loader) loader->release();  // the bundles go with it and close their files
}

bool ArchiveLoader::init() {
    if (!NSObject::init()) return false;
    _handleSet = NSMutableDictionary::dictionaryWithCapacity(10);
    return true;
}

ArchiveLoader::~ArchiveLoader() {
    if (!_handleSet) return;
    // The files close now, even while a bundle is still held elsewhere (an autorelease pool, a caller).
    for (const auto& entry : *_handleSet)
        if (auto* bundle = dynamic_cast<ArchiveInfoBundle*>(entry.second.get()); bundle && bundle->handle())
            bundle->handle()->closeFile();
    _handleSet->removeAllObjects();
}

bool ArchiveLoader::decodeEntry(const NSObject* entry, uint32_t* offset, uint32_t* length) {
    auto* data = dynamic_cast<const NSData*>(entry);
    if (!data || data->length() != 8) return false;
    *offset = platform::readLE32(data->bytes());
    *length = platform::readLE32(data->bytes() + 4);
    return true;
}

NSDictionary* ArchiveLoader::readIndex(ArchiveFileHandle* handle, std::string* error) {
    auto refuse = [&](const char* why) -> NSDictionary* {
        if (error) *error = why;
        return nullptr;
    };
    if (!handle || !handle->isOpen()) return refuse("not a readable regular file");
    const uint64_t size = handle->size();
    if (size < 4) return refuse("shorter than its 4-byte trailer");
    if (size > kMaxArchiveBytes) return refuse("larger than the archive size limit");
    std::vector<uint8_t> bytes;
    if (!handle->readAt(size - 4, 4, bytes)) return refuse("trailer unreadable");
    const uint64_t indexLength = platform::readLE32(bytes.data());
    if (indexLength > size - 4) return refuse("index length beyond the start of the file");
    if (indexLength > kMaxIndexBytes) return refuse("index larger than the index size limit");
    const uint64_t membersEnd = size - 4 - indexLength;
    // A binary index gives its object count in its first 8 and last 32 bytes: an index of more objects than
    // the member limit allows is refused before the rest of it is read.
    if (indexLength >= 40) {
        std::vector<uint8_t> trailer;
        if (!handle->readAt(membersEnd, 8, bytes) || !handle->readAt(size - 4 - 32, 32, trailer))
            return refuse("index unreadable");
        bytes.insert(bytes.end(), trailer.begin(), trailer.end());
        if (PropertyList::binaryObjectCount(bytes.data(), bytes.size()) > kMaxIndexObjects)
            return refuse("index written with more objects than an index of the member limit holds");
    }
    if (!handle->readAt(membersEnd, indexLength, bytes)) return refuse("index unreadable");
    auto* index = dynamic_cast<NSDictionary*>(NSKeyedUnarchiver::unarchiveObjectWithBytes(bytes.data(), bytes.size()));
    if (!index) return refuse("index is no keyed archive of a dictionary");
    if (index->count() > kMaxMembers) return refuse("more members than the member limit");
    std::vector<std::pair<uint64_t, uint64_t>> ranges;
    ranges.reserve(index->count());
    for (const auto& [name, entry] : *index) {
        uint32_t offset = 0, length = 0;
        if (!decodeEntry(entry.get(), &offset, &length)) return refuse("an index entry is not 8 bytes of data");
        if (static_cast<uint64_t>(offset) + length > membersEnd) return refuse("a member lies outside the members' area");
        if (length > kMaxMemberBytes) return refuse("a member is larger than the member size limit");
        if (length > 0) ranges.emplace_back(offset, length);
    }
    // Members are separate runs of bytes; two entries sharing bytes mean a corrupt index.
    std::sort(ranges.begin(), ranges.end());
    for (std::size_t i = 1; i < ranges.size(); ++i) {
        if (ranges[i - 1].first + ranges[i - 1].second > ranges[i].first) return refuse("two members overlap");
    }
    return index;
}

bool ArchiveLoader::openArchiveFile(const std::string& path) {
    ArchiveFileHandle* handle = ArchiveFileHandle::fileHandleForReadingAtPath(path);
    std::string why;
    NSDictionary* index = handle ? readIndex(handle, &why) : nullptr;
    // Whatever was registered under the path before goes, with its file.
    closeArchiveFile(path);
    if (!index) {
        logRefusal(path, handle ? why : "not a readable regular file");
        return false;
    }
    _handleSet->setObject(ArchiveInfoBundle::bundleWithHandle(handle, index), path);
    return true;
}

void ArchiveLoader::closeArchiveFile(const std::string& path) {
    ArchiveInfoBundle* bundle = bundleForArchive(path);
    if (!bundle) return;
    if (bundle->handle()) bundle->handle()->closeFile();
    _handleSet->removeObjectForKey(path);
}

ArchiveInfoBundle* ArchiveLoader::bundleForArchive(const std::string& path) const {
    return dynamic_cast<ArchiveInfoBundle*>(_handleSet->objectForKey(path));
}

NSData* ArchiveLoader::getData(const std::string& name, const std::string& archive) {
    ArchiveInfoBundle* bundle = bundleForArchive(archive);
    if (!bundle || !bundle->handle()) return nullptr;
    uint32_t offset = 0, length = 0;
    NSDictionary* infos = bundle->fileInfos();
    if (!infos || !decodeEntry(infos->objectForKey(name), &offset, &length)) return NSData::data();
    std::vector<uint8_t> bytes;
    // The entry was checked when the archive was opened; the read checks it against the file again, since
    // the index can be replaced and the file can change underneath.
    if (length > kMaxMemberBytes || !bundle->handle()->readAt(offset, length, bytes)) {
        platform::systemLogf("ArchiveLoader: %s: member %s could not be read", archive.c_str(), name.c_str());
        return nullptr;
    }
    return NSData::dataWithVector(std::move(bytes));
}

std::string resourceArchivePath(const std::string& archiveName) {
    return CCFileUtils::sharedFileUtils()->bundlePath() + "/" + archiveName;
}

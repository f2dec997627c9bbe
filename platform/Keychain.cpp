/*
 * Keeps the items of each service in one checksummed file, which is read and rewritten as a whole.
 * Lookups load and parse the file without a lock. Changes all pass through mutate, which locks the
 * folder, loads the items, lets the caller's function edit the list and then replaces or removes
 * the file. A damaged file reads as if it held no items and is moved aside only when a change is
 * about to be stored. The only state shared in memory is the read fault for tests, guarded by a
 * mutex.
 */
#include "platform/Keychain.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <mutex>

#include "platform/AppFolders.h"
#include "platform/ByteOrder.h"
#include "platform/FileRead.h"
#include "platform/SafeFile.h"
#include "platform/SystemLog.h"

namespace platform {

namespace {
constexpr char kMagic[4] = {'O', 'B', 'K', 'C'};
// parse rejects any other number, so raising it makes existing files count as damaged unless parse
// learns to read both.
constexpr uint8_t kVersion = 1;

void logFailure(const std::string& what) { systemLog("keychain: " + what); }

std::mutex& readFaultMutex() {
    static std::mutex m;
    return m;
}
std::function<bool(std::string_view)>& readFaultStorage() {
    static std::function<bool(std::string_view)> f;
    return f;
}
// The hook is copied under the lock and called outside it, so a hook that sets another fault does
// not deadlock. With no hook set the answer is false.
bool readFaultFor(std::string_view service) {
    std::function<bool(std::string_view)> f;
    {
        std::lock_guard<std::mutex> lock(readFaultMutex());
        f = readFaultStorage();
    }
    return f && f(service);
}

// --- encoding -------------------------------------------------------------------------------------------

void put16(std::vector<uint8_t>& out, std::size_t v) { appendLE16(out, static_cast<uint16_t>(v)); }
void put32(std::vector<uint8_t>& out, std::size_t v) { appendLE32(out, static_cast<uint32_t>(v)); }
// The length comes first, little-endian, with no terminator: "abc" becomes 03 00 61 62 63. Callers
// cut or check the text so that its length fits 16 bits.
void putText16(std::vector<uint8_t>& out, std::string_view s) {
    put16(out, s.size());
    out.insert(out.end(), s.begin(), s.end());
}

// A cursor over borrowed bytes, which must outlive it. Each read goes through take, so none passes
// the end. After a failed read the position may lie inside a field, so the caller has to give up,
// as parse does.
class Reader {
public:
    Reader(const uint8_t* p, std::size_t n) : _p(p), _n(n) {}
    bool take(std::size_t count, const uint8_t** at) {
        // _pos never exceeds _n, so the subtraction cannot wrap, whereas adding a huge count to
        // _pos could.
        if (count > _n - _pos) return false;
        *at = _p + _pos;
        _pos += count;
        return true;
    }
    bool u8(uint8_t* v) {
        const uint8_t* at;
        if (!take(1, &at)) return false;
        *v = at[0];
        return true;
    }
    bool u16(std::size_t* v) {
        const uint8_t* at;
        if (!take(2, &at)) return false;
        *v = readLE16(at);
        return true;
    }
    bool u32(std::size_t* v) {
        const uint8_t* at;
        if (!take(4, &at)) return false;
        *v = readLE32(at);
        return true;
    }
    bool text16(std::string* s) {
        std::size_t len;
        const uint8_t* at;
        if (!u16(&len) || !take(len, &at)) return false;
        s->assign(reinterpret_cast<const char*>(at), len);
        return true;
    }
    bool atEnd() const { return _pos == _n; }

private:
    const uint8_t* _p;
    std::size_t _n;
    std::size_t _pos = 0;
};

// Names longer than the file's 16-bit lengths cannot be stored.
bool storable(std::string_view account, const std::optional<std::string>& group) {
    // Checked before a change starts, because encode cuts longer names and two different accounts
    // could then be stored as the same one. 65535 bytes fit, 65536 do not.
    return account.size() <= 0xFFFF && (!group || group->size() <= 0xFFFF);
}

// With no group asked for, an item in any group or in none matches. With a group given, an item
// that has no group does not match.
bool matches(const KeychainItem& item, std::string_view account, const std::optional<std::string>& group) {
    return item.account == account && (!group || item.accessGroup == group);
}

// --- files ----------------------------------------------------------------------------------------------

enum class Load { Ok, Missing, Damaged, Failed };

// `items` is empty for every answer but Ok. A file over the limit counts as damaged, so a change
// can move it aside, while one that could not be read at all stops the change, since its contents
// are unknown.
Load load(const std::string& path, std::string_view service, std::vector<KeychainItem>& items) {
    items.clear();
    std::vector<uint8_t> bytes;
    switch (readFile(path, Keychain::kMaxFileSize, bytes)) {
        case FileRead::Ok: break;
        case FileRead::Missing: return Load::Missing;
        case FileRead::TooLarge: return Load::Damaged;
        case FileRead::NotRegular:
        case FileRead::Failed: return Load::Failed;
    }
    auto parsed = Keychain::parse(service, bytes.data(), bytes.size());
    if (!parsed) return Load::Damaged;
    items = std::move(*parsed);
    return Load::Ok;
}

bool ensureFolder(const std::string& folder) {
    // The documents folder above it is made by the application folders.
    if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) {
        struct stat st {};
        if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
        // The name may be taken by something that is not a folder. mutate logs errno after a
        // failure, so it has to hold a fitting reason here.
        errno = ENOTDIR;
    }
    return false;
}

// An exclusive lock over the keychain folder for one read-modify-write.
class FolderLock {
public:
    // The lock has its own file because mutate may rename or unlink the data files, and a lock on
    // one of those would go with it. Each object opens the file anew, so flock also keeps threads
    // of the same process apart.
    explicit FolderLock(const std::string& folder) {
        _fd = ::open((folder + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (_fd < 0) return;
        while (::flock(_fd, LOCK_EX) != 0) {
            // A signal may interrupt the wait, which is then simply resumed; other errors give up.
            if (errno != EINTR) {
                ::close(_fd);
                // Makes held() answer false and keeps the destructor from closing the descriptor
                // twice.
                _fd = -1;
                return;
            }
        }
    }
    ~FolderLock() {
        if (_fd >= 0) ::close(_fd);  // closing releases the lock
    }
    bool held() const { return _fd >= 0; }

private:
    int _fd = -1;
};

// Runs `change` over the service's items under the lock and writes the result when it changed them.
// `change` answers the status to report and sets `changed`.
KeychainStatus mutate(std::string_view service,
                      const std::function<KeychainStatus(std::vector<KeychainItem>&, bool& changed)>& change) {
    const std::string folder = Keychain::folderPath();
    const std::string fileName = Keychain::fileNameForService(service);
    const std::string path = folder + "/" + fileName;
    if (!ensureFolder(folder)) {
        logFailure("cannot use the folder \"" + folder + "\": " + std::strerror(errno));
        return KeychainStatus::Failure;
    }
    FolderLock lock(folder);
    if (!lock.held()) {
        logFailure("cannot lock the folder \"" + folder + "\": " + std::strerror(errno));
        return KeychainStatus::Failure;
    }
    // Done under the lock, when no other mutate can be halfway through writing in this folder.
    removeStaleTemporaries(folder);
    std::vector<KeychainItem> items;
    Load loaded = load(path, service, items);
    if (loaded == Load::Failed) {
        logFailure("cannot read \"" + fileName + "\"");
        return KeychainStatus::Failure;
    }
    bool changed = false;
    // For a missing or damaged file the list is empty here, so an add makes the first item and a
    // remove reports ItemNotFound.
    KeychainStatus status = change(items, changed);
    // Without a change nothing on disk is touched: removing from a damaged file answers
    // ItemNotFound and leaves that file in place.
    if (!changed) return status;
    if (loaded == Load::Damaged) {
        // Keep what could not be read, rather than overwrite it.
        const std::string aside = path + ".damaged";
        // Has to come before the new file takes the same path. rename replaces an earlier
        // ".damaged" file, so one such copy remains per service.
        if (::rename(path.c_str(), aside.c_str()) != 0) {
            logFailure("cannot move the damaged \"" + fileName + "\" aside: " + std::strerror(errno));
            return KeychainStatus::Failure;
        }
        logFailure("\"" + fileName + "\" was damaged; kept as \"" + fileName + ".damaged\"");
    }
    // A service without items has no file, and later loads answer Missing. A file that is already
    // gone counts as removed.
    if (items.empty()) {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            logFailure("cannot remove \"" + fileName + "\": " + std::strerror(errno));
            return KeychainStatus::Failure;
        }
        return status;
    }
    std::vector<uint8_t> bytes = Keychain::encode(service, items);
    // The same limits that parse applies, so that no file is written which the next load would
    // refuse.
    if (bytes.size() > Keychain::kMaxFileSize || items.size() > Keychain::kMaxItems) {
        logFailure("\"" + fileName + "\" would exceed its size limit; not written");
        return KeychainStatus::Failure;
    }
    std::string error;
    if (!writeFileAtomically(path, bytes.data(), bytes.size(), 0600, &error)) {
        logFailure("cannot write \"" + fileName + "\": " + error);
        return KeychainStatus::Failure;
    }
    return status;
}
}  // namespace

std::string Keychain::folderPath() { return applicationDocumentsPath() + "/keychain"; }

// Escaping '/' keeps the name inside the folder, and escaping '%' itself keeps two services from
// sharing a file. "a/b c" becomes "a%2Fb%20c.keychain".
std::string Keychain::fileNameForService(std::string_view service) {
    static const char* hex = "0123456789ABCDEF";
    std::string name;
    // Unsigned, so that bytes above 127 give a table index from 0 to 15: C3 becomes "%C3".
    for (unsigned char c : service) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
            c == '-') {
            name.push_back(static_cast<char>(c));
        } else {
            name.push_back('%');
            name.push_back(hex[c >> 4]);
            name.push_back(hex[c & 15]);
        }
    }
    return name + ".keychain";
}

// The order of fields must stay in step with parse. Service "a" with no items takes 16 bytes: 4
// magic, 1 version, 2 + 1 service, 4 count and 4 checksum.
std::vector<uint8_t> Keychain::encode(std::string_view service, const std::vector<KeychainItem>& items) {
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    out.push_back(kVersion);
    putText16(out, service.substr(0, 0xFFFF));
    put32(out, items.size());
    for (const KeychainItem& item : items) {
        putText16(out, std::string_view(item.account).substr(0, 0xFFFF));
        // The flag byte keeps an item without a group distinct from one whose group is an empty
        // string.
        out.push_back(item.accessGroup ? 1 : 0);
        if (item.accessGroup) putText16(out, std::string_view(*item.accessGroup).substr(0, 0xFFFF));
        put32(out, item.data.size());
        out.insert(out.end(), item.data.begin(), item.data.end());
    }
    // Covers every byte before it, so it has to be added last.
    put32(out, ::crc32(0L, out.data(), static_cast<uInt>(out.size())));
    return out;
}

std::optional<std::vector<KeychainItem>> Keychain::parse(std::string_view service, const uint8_t* bytes,
                                                         std::size_t length) {
    // The least possible length is 15 bytes: an empty service name and no items. This also keeps
    // the subtraction below from wrapping.
    if (!bytes || length < 4 + 1 + 2 + 4 + 4 || length > kMaxFileSize) return std::nullopt;
    const std::size_t body = length - 4;
    const uLong stored = readLE32(bytes + body);
    // Checked before any field is used, so chance damage is caught early. The Reader still checks
    // each length against the bytes left.
    if (::crc32(0L, bytes, static_cast<uInt>(body)) != stored) return std::nullopt;
    Reader r(bytes, body);
    const uint8_t* magic;
    uint8_t version;
    std::string fileService;
    std::size_t count;
    // The stored service must equal the one asked for, so a file renamed to another service's name
    // is refused. The count is capped before it is used to reserve memory.
    if (!r.take(4, &magic) || std::memcmp(magic, kMagic, 4) != 0 || !r.u8(&version) || version != kVersion ||
        !r.text16(&fileService) || fileService != service || !r.u32(&count) || count > kMaxItems)
        return std::nullopt;
    std::vector<KeychainItem> items;
    items.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        KeychainItem item;
        uint8_t hasGroup;
        std::size_t dataLength;
        const uint8_t* data;
        if (!r.text16(&item.account) || !r.u8(&hasGroup) || hasGroup > 1) return std::nullopt;
        if (hasGroup) {
            std::string group;
            if (!r.text16(&group)) return std::nullopt;
            item.accessGroup = std::move(group);
        }
        // take compares the length with the bytes left before anything is copied, so a false
        // length cannot cause a large allocation.
        if (!r.u32(&dataLength) || !r.take(dataLength, &data)) return std::nullopt;
        item.data.assign(data, data + dataLength);
        items.push_back(std::move(item));
    }
    // Left-over bytes mean the count and the contents disagree, so the whole file is refused
    // rather than partly used.
    if (!r.atEnd()) return std::nullopt;
    return items;
}

// `data` may be null to ask only whether the item exists; otherwise it is emptied first and stays
// empty unless the answer is Success. When no group is given, the first matching item in file
// order is the one returned.
KeychainStatus Keychain::read(std::string_view service, std::string_view account,
                              const std::optional<std::string>& accessGroup, std::vector<uint8_t>* data) {
    if (data) data->clear();
    const std::string fileName = fileNameForService(service);
    if (readFaultFor(service)) {
        logFailure("cannot read \"" + fileName + "\" (a fault set by a test)");
        return KeychainStatus::Failure;
    }
    std::vector<KeychainItem> items;
    switch (load(folderPath() + "/" + fileName, service, items)) {
        case Load::Ok: break;
        case Load::Missing:
        // A damaged file looks like a missing item, so the caller can store a new value, and that
        // write then moves the damaged file aside.
        case Load::Damaged: return KeychainStatus::ItemNotFound;
        case Load::Failed:
            logFailure("cannot read \"" + fileName + "\"");
            return KeychainStatus::Failure;
    }
    for (const KeychainItem& item : items) {
        if (matches(item, account, accessGroup)) {
            if (data) *data = item.data;
            return KeychainStatus::Success;
        }
    }
    return KeychainStatus::ItemNotFound;
}

// Updates the first match or appends a new item. Without a group the match may belong to any
// group, and it keeps the group it has.
KeychainStatus Keychain::write(std::string_view service, std::string_view account,
                               const std::optional<std::string>& accessGroup, const std::vector<uint8_t>& data) {
    if (!storable(account, accessGroup)) return KeychainStatus::Failure;
    return mutate(service, [&](std::vector<KeychainItem>& items, bool& changed) {
        auto it = std::find_if(items.begin(), items.end(),
                               [&](const KeychainItem& i) { return matches(i, account, accessGroup); });
        if (it != items.end()) {
            // Storing the same bytes again leaves `changed` false, so mutate does not rewrite the
            // file.
            changed = it->data != data;
            it->data = data;
        } else {
            items.push_back(KeychainItem{std::string(account), accessGroup, data});
            changed = true;
        }
        return KeychainStatus::Success;
    });
}

KeychainStatus Keychain::add(std::string_view service, std::string_view account,
                             const std::optional<std::string>& accessGroup, const std::vector<uint8_t>& data) {
    if (!storable(account, accessGroup)) return KeychainStatus::Failure;
    return mutate(service, [&](std::vector<KeychainItem>& items, bool& changed) {
        // Without a group, the same account in any group counts as a duplicate. With a group
        // given, an item of another group does not, so one account can exist once per group. The
        // early return leaves `changed` false.
        for (const KeychainItem& i : items)
            if (matches(i, account, accessGroup)) return KeychainStatus::DuplicateItem;
        items.push_back(KeychainItem{std::string(account), accessGroup, data});
        changed = true;
        return KeychainStatus::Success;
    });
}

// Without a group this removes the account's items in every group, whereas write updates only the
// first match.
KeychainStatus Keychain::remove(std::string_view service, std::string_view account,
                                const std::optional<std::string>& accessGroup) {
    return mutate(service, [&](std::vector<KeychainItem>& items, bool& changed) {
        auto end = std::remove_if(items.begin(), items.end(),
                                  [&](const KeychainItem& i) { return matches(i, account, accessGroup); });
        // Has to be worked out before the erase, which invalidates `end`.
        changed = end != items.end();
        items.erase(end, items.end());
        return changed ? KeychainStatus::Success : KeychainStatus::ItemNotFound;
    });
}

KeychainStatus Keychain::removeAll(std::string_view service, const std::optional<std::string>& accessGroup) {
    return mutate(service, [&](std::vector<KeychainItem>& items, bool& changed) {
        // Without a group every item goes and mutate then deletes the file. With one, items of
        // other groups and items without a group stay.
        auto end = std::remove_if(items.begin(), items.end(), [&](const KeychainItem& i) {
            return !accessGroup || i.accessGroup == accessGroup;
        });
        changed = end != items.end();
        items.erase(end, items.end());
        return changed ? KeychainStatus::Success : KeychainStatus::ItemNotFound;
    });
}

namespace testing {
// An empty function clears the fault. Only Keychain::read consults it; changes load the file
// without asking.
void setKeychainReadFault(std::function<bool(std::string_view service)> fault) {
    std::lock_guard<std::mutex> lock(readFaultMutex());
    readFaultStorage() = std::move(fault);
}
}  // namespace testing

}  // namespace platform

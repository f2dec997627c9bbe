#include "platform/KeepAside.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <tuple>

#include "platform/WallClock.h"

namespace platform {
namespace {

std::string utcStamp() {
    const double now = wallClockNow();
    const time_t t = std::isfinite(now) ? static_cast<time_t>(std::clamp(now, 0.0, 1e11)) : 0;
    struct tm tmv {};
    gmtime_r(&t, &tmv);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tmv);
    return buf;
}

std::function<bool(const std::string&)>& keepAsideFault() {
    static std::function<bool(const std::string&)> fault;
    return fault;
}

// Renames without replacing an existing name.
bool renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: a hard link never replaces a name either.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// (time stamp, counter) of an aside name, for ordering; nullopt for other names.
std::optional<std::tuple<std::string, long>> sortKey(const std::string& name, const std::string& prefix) {
    if (name.rfind(prefix, 0) != 0) return std::nullopt;
    const std::string rest = name.substr(prefix.size());
    if (rest.size() < 16) return std::nullopt;
    const std::string stamp = rest.substr(0, 16);
    long counter = 0;
    if (rest.size() > 16) {
        if (rest[16] != '-' || rest.size() > 26) return std::nullopt;
        const std::string digits = rest.substr(17);
        if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        counter = std::stol(digits);
    }
    return std::make_tuple(stamp, counter);
}

}  // namespace

std::vector<std::string> keptAsideFiles(const std::string& path, const std::string& tag) {
    namespace fs = std::filesystem;
    const fs::path p(path);
    const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
    const std::string prefix = p.filename().string() + "." + tag + "-";
    // By real age: the modification time (to the nanosecond), then the name. The time stamp in a name is
    // only the clock's word when the file was moved, and a clock that once ran ahead would make the newest
    // copy sort oldest.
    // Equal times (a coarse file-system clock) fall back on the name: its stamp, then its counter as a number.
    struct Found {
        int64_t seconds, nanoseconds;
        std::tuple<std::string, long> name;
        std::string path;
        bool operator<(const Found& o) const {
            return std::tie(seconds, nanoseconds, name, path) < std::tie(o.seconds, o.nanoseconds, o.name, o.path);
        }
    };
    std::vector<Found> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto key = sortKey(it->path().filename().string(), prefix);
        if (!key) continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0) continue;
        found.push_back({static_cast<int64_t>(st.st_mtim.tv_sec), static_cast<int64_t>(st.st_mtim.tv_nsec), *key,
                         it->path().string()});
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (auto& f : found) out.push_back(std::move(f.path));
    return out;
}

std::optional<std::string> keepFileAside(const std::string& path, const std::string& tag, std::size_t keepNewest) {
    if (keepAsideFault() && keepAsideFault()(path)) return std::nullopt;
    const std::string stamp = utcStamp();
    const std::string base = path + "." + tag + "-" + stamp;
    // Counters go up from the highest one in use for this time stamp, so a name is not tried twice.
    long first = 0;
    const std::string prefix = std::filesystem::path(path).filename().string() + "." + tag + "-";
    for (const std::string& f : keptAsideFiles(path, tag)) {
        auto key = sortKey(std::filesystem::path(f).filename().string(), prefix);
        if (key && std::get<0>(*key) == stamp) first = std::max(first, std::get<1>(*key) + 1);
    }
    std::optional<std::string> moved;
    for (long n = first; n < first + 100000 && !moved; ++n) {
        const std::string candidate = n == 0 ? base : base + "-" + std::to_string(n);
        if (renameNoReplace(path, candidate)) moved = candidate;
        else if (errno != EEXIST) break;
    }
    if (!moved) return std::nullopt;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    syncFolder(folder.empty() ? "." : folder.string());
    if (keepNewest > 0) {
        // The copy just kept aside is always one of those kept, whatever its age says; of the others, the
        // newest keepNewest − 1 stay.
        std::vector<std::string> others = keptAsideFiles(path, tag);
        others.erase(std::remove(others.begin(), others.end(), *moved), others.end());
        for (std::size_t i = 0; i + (keepNewest - 1) < others.size(); ++i) {
            std::error_code ec;
            std::filesystem::remove_all(others[i], ec);
        }
    }
    return moved;
}

namespace testing {
void setKeepAsideFault(std::function<bool(const std::string& path)> fault) { keepAsideFault() = std::move(fault); }
}  // namespace testing

}  // namespace platform

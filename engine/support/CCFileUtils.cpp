/*
 * Resolves a resource name to a file path by trying each search-path entry with each resolution
 * key, either adding a suffix to the file name or looking in a folder per resolution. Settings
 * live in a Config snapshot that updateConfig replaces as a whole under `_mutex`, so a running
 * lookup keeps one consistent set while another thread changes them. Paths that were found are
 * cached under the name asked for, while misses are searched again. The init fills in the defaults
 * and then derives the key order from the device kind. Names read from data files have their own
 * checks, which refuse those leading out of the permitted folder.
 */
#include "support/CCFileUtils.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/AppFolders.h"
#include "platform/FileRead.h"
#include "support/PropertyList.h"
#include "support/SharedInstances.h"
#include "support/ccGlobals.h"
#include "support/ccUtils.h"

namespace fs = std::filesystem;

// These strings are the keys of both the suffix and the directory dictionaries, and the entries of
// searchResolutionsOrder; a key spelled differently in one of them finds no value.
const char* const kCCFileUtilsiPad = "ipad";
const char* const kCCFileUtilsiPadHD = "ipadhd";
const char* const kCCFileUtilsiPhone = "iphone";
const char* const kCCFileUtilsiPhoneHD = "iphonehd";
const char* const kCCFileUtilsiPhone5 = "iphone5";
const char* const kCCFileUtilsiPhone5HD = "iphone5hd";
const char* const kCCFileUtilsDefault = "default";

namespace {
// Path-string operations with the platform's semantics ("/" separators, extension after the last "."
// of the last component).
std::string trimTrailingSlashes(const std::string& p) {
    // The size test below keeps "/" whole, while "a//" becomes "a".
    std::string s = p;
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}
// "a/b/" gives "b", "b" gives "b", and "/" gives itself.
std::string lastPathComponent(const std::string& path) {
    std::string s = trimTrailingSlashes(path);
    if (s == "/") return s;
    size_t slash = s.rfind('/');
    return slash == std::string::npos ? s : s.substr(slash + 1);
}
// "a/b.png" gives "a", "/b.png" gives "/", and both "b.png" and "/" give an empty string, which
// callers read as no folder.
std::string deletingLastPathComponent(const std::string& path) {
    std::string s = trimTrailingSlashes(path);
    size_t slash = s.rfind('/');
    if (slash == std::string::npos) return "";
    if (slash == 0) return s.size() > 1 ? "/" : "";
    return s.substr(0, slash);
}
// Position of the extension's dot in the last component, or npos; a leading dot is no extension.
size_t extensionDot(const std::string& path) {
    // Comparing the dot with the start of the last component rules out dots in folder names:
    // "a.b/c" has no extension, and neither has ".png".
    size_t slash = path.rfind('/');
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= start) return std::string::npos;
    return dot;
}
std::string pathExtension(const std::string& path) {
    std::string s = trimTrailingSlashes(path);
    size_t dot = extensionDot(s);
    return dot == std::string::npos ? "" : s.substr(dot + 1);
}
// "a/ball.pvr.ccz" loses only its last extension and becomes "a/ball.pvr".
std::string deletingPathExtension(const std::string& path) {
    std::string s = trimTrailingSlashes(path);
    size_t dot = extensionDot(s);
    return dot == std::string::npos ? s : s.substr(0, dot);
}
// An empty side returns the other unchanged, so an absolute component stays absolute under an
// empty base. Otherwise exactly one slash joins them: "a/" and "/b" give "a/b".
std::string appendingPathComponent(const std::string& base, const std::string& component) {
    if (base.empty()) return component;
    if (component.empty()) return base;
    std::string b = trimTrailingSlashes(base);
    size_t start = 0;
    while (start < component.size() && component[start] == '/') ++start;
    return b == "/" ? "/" + component.substr(start) : b + "/" + component.substr(start);
}
// An empty extension adds no dot, which lets pathForResource take a whole file name with an empty
// type.
std::string appendingPathExtension(const std::string& path, const std::string& ext) {
    return ext.empty() ? path : path + "." + ext;
}
// A leading "~" counts as absolute too, so such a name is never looked up in the bundle.
bool isAbsolutePath(const std::string& path) { return !path.empty() && (path[0] == '/' || path[0] == '~'); }

// Collapses repeated slashes, drops "." components and a trailing slash, and resolves ".." in absolute
// paths; ".." in a relative path is kept (nothing is known above it).
std::string standardizingPath(const std::string& path) {
    if (path.empty()) return path;
    std::string p = path;
    if (p[0] == '~') {
        const char* home = std::getenv("HOME");
        // Only "~" and "~/..." are expanded; "~name" stays as it is and is then handled as a
        // relative path.
        if (home && (p.size() == 1 || p[1] == '/')) p = std::string(home) + p.substr(1);
    }
    bool absolute = p[0] == '/';
    std::vector<std::string> parts;
    size_t i = 0;
    // The bound includes p.size() so that a last component, even an empty one after a trailing
    // slash, is still visited. "/a//./b/../c/" leaves the parts a and c, which give "/a/c".
    while (i <= p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos) j = p.size();
        std::string c = p.substr(i, j - i);
        if (c.empty() || c == ".") {
        } else if (c == ".." && absolute) {
            // At the root there is nothing to pop, so "/../a" becomes "/a".
            if (!parts.empty()) parts.pop_back();
        } else {
            parts.push_back(c);
        }
        i = j + 1;
    }
    std::string out = absolute ? "/" : "";
    for (size_t k = 0; k < parts.size(); ++k) out += (k ? "/" : "") + parts[k];
    return out.empty() ? (absolute ? "/" : ".") : out;
}

// Only regular files are found: a directory or a device under a resource's name is no resource.
bool fileExists(const std::string& path) { return platform::isRegularFile(path); }

// A std::string can carry a NUL in the middle, but C file functions stop reading there, so the
// path opened would differ from the one checked.
bool holdsNul(const std::string& s) { return s.find('\0') != std::string::npos; }

// A relative name whose ".." components climb above the folder it is taken in.
bool climbsOut(const std::string& relative) {
    // The check is on text alone, without touching the disk: "a/../b" normalizes to "b" and stays
    // in, "a/../../b" becomes "../b" and climbs out.
    const fs::path normal = fs::path(relative).lexically_normal();
    return !normal.empty() && *normal.begin() == "..";
}

// `path` lies strictly inside `folder` (both compared in their absolute, lexically normal forms).
bool isInside(const std::string& path, const std::string& folder) {
    // Comparing components, not string prefixes, keeps siblings apart: "/res2/a" relative to
    // "/res" is "../res2/a" and so lies outside. The folder itself gives "." and is not inside
    // either.
    std::error_code ec;
    const fs::path root = fs::absolute(folder, ec).lexically_normal();
    if (ec) return false;
    const fs::path rel = fs::absolute(path, ec).lexically_normal().lexically_relative(root);
    return !ec && !rel.empty() && *rel.begin() != ".." && rel != ".";
}

int kindForKey(const std::string& key) {
    static const std::map<std::string, int> kinds = {
        {kCCFileUtilsiPad, kCCResolutioniPad},         {kCCFileUtilsiPadHD, kCCResolutioniPadRetinaDisplay},
        {kCCFileUtilsiPhone, kCCResolutioniPhone},     {kCCFileUtilsiPhoneHD, kCCResolutioniPhoneRetinaDisplay},
        {kCCFileUtilsiPhone5, kCCResolutioniPhone5},   {kCCFileUtilsiPhone5HD, kCCResolutioniPhone5RetinaDisplay},
        {kCCFileUtilsDefault, kCCResolutionUnknown},
    };
    auto it = kinds.find(key);
    // A key not in the table gets the same answer as "default".
    return it == kinds.end() ? kCCResolutionUnknown : it->second;
}

// An absent key and an empty value look alike to the caller. The filename lookup relies on this:
// an empty answer means the name is used unchanged.
std::string valueFor(const CCFileUtils::Dictionary& d, const std::string& key) {
    auto it = d.find(key);
    return it == d.end() ? std::string() : it->second;
}

std::mutex sharedMutex;
CCFileUtils* shared = nullptr;
std::mutex providerMutex;
std::function<int()> deviceKindProvider;
}  // namespace

bool CCCacheValue::initWithFullPath(const std::string& fullpath, int resolutionType) {
    if (!NSObject::init()) return false;
    _fullpath = fullpath;
    _resolutionType = resolutionType;
    return true;
}

// The lock is held through creation, so threads racing for the first use share one instance. The
// init runs the device kind provider inside that lock, so the provider must not call
// sharedFileUtils: std::mutex is not recursive.
CCFileUtils* CCFileUtils::sharedFileUtils() {
    std::lock_guard<std::mutex> lock(sharedMutex);
    if (!shared) {
        auto* fu = new CCFileUtils();
        fu->init();
        // A loader's lookup may be the first use: the shared instance belongs to the main thread all the same
        // (its reset releases it there); workers only call it.
        fu->handOverToMainThread();
        shared = fu;
        SharedInstances::registerReset("CCFileUtils", 10, [] {
            CCFileUtils* old = nullptr;
            {
                std::lock_guard<std::mutex> l(sharedMutex);
                // The pointer is taken out under the lock but released after it, so no teardown
                // work runs with sharedMutex held. A later call to sharedFileUtils creates a new
                // instance.
                old = std::exchange(shared, nullptr);
            }
            if (old) old->release();
        });
    }
    return shared;
}

// An existing instance keeps its key order until buildSearchResolutionsOrder runs again. The
// provider is called with providerMutex held, so it must not call this method.
void CCFileUtils::setDeviceKindProvider(std::function<int()> provider) {
    std::lock_guard<std::mutex> lock(providerMutex);
    deviceKindProvider = std::move(provider);
}

bool CCFileUtils::init() {
    if (!NSObject::init()) return false;
    auto c = std::make_shared<Config>();
    c->directories = {{kCCFileUtilsiPad, "resources-ipad"},         {kCCFileUtilsiPadHD, "resources-ipadhd"},
                      {kCCFileUtilsiPhone, "resources-iphone"},     {kCCFileUtilsiPhoneHD, "resources-iphonehd"},
                      {kCCFileUtilsiPhone5, "resources-iphone5"},   {kCCFileUtilsiPhone5HD, "resources-iphone5hd"},
                      {kCCFileUtilsDefault, ""}};
    c->suffixes = {{kCCFileUtilsiPad, "-ipad"},         {kCCFileUtilsiPadHD, "-ipadhd"},
                   {kCCFileUtilsiPhone, ""},            {kCCFileUtilsiPhoneHD, "-hd"},
                   {kCCFileUtilsiPhone5, "-iphone5"},   {kCCFileUtilsiPhone5HD, "-iphone5hd"},
                   {kCCFileUtilsDefault, ""}};
    // The single empty entry stands for the bundle folder itself, since joining it to a name
    // leaves the name relative.
    c->searchPath = {""};
    {
        // The lock has to end with this block, because buildSearchResolutionsOrder locks `_mutex`
        // again. The config must be in place by then too, as updateConfig copies the current one.
        std::lock_guard<std::mutex> lock(_mutex);
        _config = c;
        _bundlePath = platform::bundleResourcePath();
    }
    buildSearchResolutionsOrder();
    return true;
}

// The lock covers just the pointer copy. The caller's shared_ptr keeps its snapshot alive and
// unchanged even if a setter installs another one meanwhile.
std::shared_ptr<const CCFileUtils::Config> CCFileUtils::config() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _config;
}

void CCFileUtils::updateConfig(const std::function<void(Config&)>& change) {
    std::lock_guard<std::mutex> lock(_mutex);
    // The change is made on a private copy, so readers holding the old snapshot never see it half
    // done. `change` runs with `_mutex` held and must not call config() or any other method that
    // locks it.
    auto c = std::make_shared<Config>(*_config);
    change(*c);
    _config = c;
}

// The setters for search path, suffixes, directories, mode and lookup leave these caches alone, so
// a name found earlier keeps its old path until this is called.
void CCFileUtils::purgeCachedEntries() {
    std::lock_guard<std::mutex> lock(_mutex);
    _fullPathCache.clear();
    _fullPathNoResolutionsCache.clear();
    _removeSuffixCache.clear();
}

std::size_t CCFileUtils::cachedEntryCount() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _fullPathCache.size() + _fullPathNoResolutionsCache.size() + _removeSuffixCache.size();
}

void CCFileUtils::buildSearchResolutionsOrder() {
    // Without a provider the device kind is 1.
    int device = 1;
    {
        std::lock_guard<std::mutex> lock(providerMutex);
        if (deviceKindProvider) device = deviceKindProvider();
    }
    updateConfig([device](Config& c) {
        std::vector<std::string>& o = c.searchResolutionsOrder;
        o.clear();
        // The helper appends to the order, so it must be called after the assignment in each case,
        // which would otherwise discard what it added.
        auto phonesOnTablet = [&] {
            if (c.enableiPhoneResourcesOniPad) {
                o.push_back(kCCFileUtilsiPhone5HD);
                o.push_back(kCCFileUtilsiPhoneHD);
            }
        };
        // The list runs from the first choice to the last fallback: kind 3 tries iphone5hd,
        // iphonehd, iphone5 and iphone. An unlisted kind adds no key here.
        switch (device) {
            case 0: o = {kCCFileUtilsiPhone}; break;
            case 1: o = {kCCFileUtilsiPhoneHD, kCCFileUtilsiPhone}; break;
            case 2: o = {kCCFileUtilsiPhone5, kCCFileUtilsiPhone}; break;
            case 3: o = {kCCFileUtilsiPhone5HD, kCCFileUtilsiPhoneHD, kCCFileUtilsiPhone5, kCCFileUtilsiPhone}; break;
            case 4:
                o = {kCCFileUtilsiPad};
                phonesOnTablet();
                break;
            case 5:
                o = {kCCFileUtilsiPadHD, kCCFileUtilsiPad};
                phonesOnTablet();
                break;
            default: break;
        }
        // The default key closes the order, so with the default dictionaries the plain file name
        // is tried when nothing more specific exists.
        o.push_back(kCCFileUtilsDefault);
    });
}

std::string CCFileUtils::bundlePath() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _bundlePath;
}

void CCFileUtils::setBundlePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(_mutex);
    _bundlePath = path;
    // Cached full paths point into the previous bundle folder, so they are dropped in the same
    // locked section that changes it.
    _fullPathCache.clear();
    _fullPathNoResolutionsCache.clear();
    _removeSuffixCache.clear();
}

std::string CCFileUtils::bundleResource(const std::string& directory, const std::string& file) const {
    if (file.empty() || holdsNul(file) || holdsNul(directory)) return "";
    // Normalizing first lets harmless climbs pass: "img" with "../a.png" becomes "a.png", while
    // "../a.png" with no directory is refused below. An absolute `file` replaces the directory
    // when joined, and the is_absolute test catches it.
    fs::path rel = (fs::path(directory) / file).lexically_normal();
    // Nothing outside the bundle folder is a bundle resource.
    if (rel.empty() || rel.is_absolute() || *rel.begin() == "..") return "";
    std::string root = bundlePath();
    std::string full = (fs::path(root) / rel).string();
    return fileExists(full) ? full : "";
}

// An absolute directory is probed directly on disk; any other goes through bundleResource and its
// limits. A file that does not exist gives an empty string.
std::string CCFileUtils::pathForResource(const std::string& name, const std::string& type,
                                         const std::string& directory) {
    std::string file = appendingPathExtension(name, type);
    if (isAbsolutePath(directory)) {
        std::string full = appendingPathComponent(directory, file);
        return fileExists(full) ? full : "";
    }
    return bundleResource(directory, file);
}

std::string CCFileUtils::getPathForFilename(const std::string& name, const std::string& suffix) {
    std::string path = name;
    if (!suffix.empty()) {
        std::string newName = deletingPathExtension(name);
        // Only the file name is searched, so a folder containing the suffix does not count. A name
        // that already carries the suffix is tried as it stands.
        if (lastPathComponent(newName).find(suffix) == std::string::npos) {
            std::string ext = pathExtension(name);
            // For compressed files the suffix goes before the inner extension: "ball.pvr.ccz" with
            // "-hd" is split into "ball" and "pvr.ccz" and becomes "ball-hd.pvr.ccz".
            if (ext == "ccz" || ext == "gz") {
                std::string inner = pathExtension(newName);
                if (!inner.empty()) {
                    newName = deletingPathExtension(newName);
                    ext = inner + "." + ext;
                }
            }
            path = appendingPathExtension(newName + suffix, ext);
        }
    }
    if (isAbsolutePath(path)) return fileExists(path) ? path : "";
    // The folder is taken from the original name, as the suffix changes only the last component.
    return pathForResource(lastPathComponent(path), "", deletingLastPathComponent(name));
}

std::string CCFileUtils::getPathForFilename(const std::string& name, const std::string& resourceDirectory,
                                            const std::string& searchPath) {
    std::string file = lastPathComponent(name);
    if (isAbsolutePath(name)) {
        std::string full = appendingPathComponent(
            appendingPathComponent(appendingPathComponent(deletingLastPathComponent(name), searchPath), resourceDirectory),
            file);
        return fileExists(full) ? full : "";
    }
    // The resolution folder comes after the name's own folder: "img/a.png" with entry "s" and
    // "resources-ipad" is looked for as "s/img/resources-ipad/a.png".
    std::string lookupDir = appendingPathComponent(
        appendingPathComponent(searchPath, deletingLastPathComponent(name)), resourceDirectory);
    return pathForResource(file, "", lookupDir);
}

// Searches the dictionary backwards, from value to key. When several keys share a value, the first
// one in the dictionary's iteration order decides the kind.
int CCFileUtils::resolutionTypeForKey(const std::string& value, const Dictionary& dictionary) {
    for (const auto& [key, v] : dictionary)
        if (v == value) return kindForKey(key);
    return kCCResolutionUnknown;
}

std::string CCFileUtils::fullPathForFilenameIgnoringResolutions(const std::string& name) {
    if (holdsNul(name)) return "";
    // An absolute name is returned as given, without checking that the file exists.
    if (isAbsolutePath(name)) return name;
    {
        // The lock covers only the cache access, so file probes do not hold up other threads. Two
        // threads may search for the same name at once, and the later one stores its result over
        // the earlier.
        std::lock_guard<std::mutex> lock(_mutex);
        auto it = _fullPathNoResolutionsCache.find(name);
        if (it != _fullPathNoResolutionsCache.end()) return it->second;
    }
    auto c = config();
    std::string look = valueFor(c->filenameLookup, name);
    if (look.empty()) look = name;
    for (const std::string& entry : c->searchPath) {
        if (isAbsolutePath(entry) && climbsOut(look)) continue;  // stays inside the search-path folder
        std::string path = appendingPathComponent(entry, look);
        std::string found;
        // Only an absolute search-path entry is probed directly; relative names stay inside the bundle.
        if (isAbsolutePath(path) && fileExists(path)) found = path;
        else found = pathForResource(lastPathComponent(path), "", deletingLastPathComponent(path));
        if (!found.empty()) {
            std::lock_guard<std::mutex> lock(_mutex);
            _fullPathNoResolutionsCache[name] = found;
            return found;
        }
    }
    return "";
}

// Never reports a miss: a name that is not found comes back unchanged, so the caller finds out
// when opening it.
std::string CCFileUtils::fullPathFromRelativePathIgnoringResolutions(const std::string& name) {
    std::string r = fullPathForFilenameIgnoringResolutions(name);
    return r.empty() ? name : r;
}

std::string CCFileUtils::fullPathForFilename(const std::string& name) { return fullPathForFilename(name, nullptr); }

std::string CCFileUtils::fullPathForFilename(const std::string& name, int* resolutionType) {
    int kind = kCCResolutionUnknown;
    if (holdsNul(name)) {
        if (resolutionType) *resolutionType = kind;
        return "";
    }
    if (isAbsolutePath(name)) {
        if (resolutionType) *resolutionType = kind;
        return name;
    }
    {
        std::lock_guard<std::mutex> lock(_mutex);
        auto it = _fullPathCache.find(name);
        if (it != _fullPathCache.end()) {
            if (resolutionType) *resolutionType = it->second.resolutionType;
            return it->second.fullpath;
        }
    }
    auto c = config();
    std::string look = valueFor(c->filenameLookup, name);
    if (look.empty()) look = name;
    // The search path is the outer loop, so a low-resolution file in an earlier entry wins over a
    // better one in a later entry.
    for (const std::string& entry : c->searchPath) {
        if (isAbsolutePath(entry) && climbsOut(look)) continue;  // stays inside the search-path folder
        for (const std::string& key : c->searchResolutionsOrder) {
            std::string found;
            // With key "ipad" and the defaults, suffix mode tries "a-ipad.png" and directory mode
            // tries "resources-ipad/a.png".
            if (c->searchMode == kCCFileUtilsSearchSuffixMode) {
                std::string value = valueFor(c->suffixes, key);
                found = getPathForFilename(appendingPathComponent(entry, look), value);
                kind = resolutionTypeForKey(value, c->suffixes);
            } else {
                std::string value = valueFor(c->directories, key);
                found = getPathForFilename(look, value, entry);
                kind = resolutionTypeForKey(value, c->directories);
            }
            // Written on every attempt, so after a miss it holds the kind of the last key tried.
            // The empty return value is the sign of a miss, not this output.
            if (resolutionType) *resolutionType = kind;
            if (!found.empty()) {
                std::lock_guard<std::mutex> lock(_mutex);
                _fullPathCache[name] = CachedPath{found, kind};
                return found;
            }
        }
    }
    return "";
}

std::string CCFileUtils::fullPathFromRelativePath(const std::string& name, int* resolutionType) {
    std::string r = fullPathForFilename(name, resolutionType);
    return r.empty() ? name : r;
}

std::string CCFileUtils::fullPathFromRelativePath(const std::string& name) {
    return fullPathFromRelativePath(name, nullptr);
}

void CCFileUtils::loadFilenameLookupDictionaryFromFile(const std::string& filename) {
    std::string full = fullPathForFilenameIgnoringResolutions(filename);
    if (full.empty()) return;
    bool ok = false;
    const Value list = PropertyList::readFile(full, &ok);
    // A file that cannot be read or has the wrong version or layout leaves the current lookup in
    // place.
    if (!ok) return;
    const Value& version = list["metadata"]["version"];
    // The version may be stored as an integer or as a real number, and both forms of 1 are
    // accepted.
    const bool versionOne = (version.isInteger() && version.longLongValue() == 1) ||
                            (version.isReal() && version.doubleValue() == 1.0);
    const Value& filenames = list["filenames"];
    if (!versionOne || !filenames.isDictionary()) return;
    Dictionary lookup;
    for (const auto& [asked, replacement] : filenames.asDictionary()) {
        // Replacements are names from data: one that is absolute, holds a NUL or climbs out of the bundle
        // would lead the lookup outside it, so it is left out.
        if (!replacement.isString() || holdsNul(asked) || !isSafeDataName(replacement.asString())) continue;
        lookup[asked] = replacement.asString();
    }
    // The new table replaces the old one entirely; entries from an earlier file are not merged.
    setFilenameLookup(lookup);
}

// "a/../b.png" passes because it normalizes to "b.png"; "../b.png", "/b.png", "~/b.png" and an
// empty name do not.
bool CCFileUtils::isSafeDataName(const std::string& name) {
    return !name.empty() && !holdsNul(name) && !isAbsolutePath(name) && !climbsOut(name);
}

std::string CCFileUtils::pathForNameInFile(const std::string& name, const std::string& dataFile) {
    if (name.empty() || holdsNul(name) || isAbsolutePath(name) || holdsNul(dataFile)) return "";
    const std::string folder = deletingLastPathComponent(dataFile);
    // Names are relative to the folder of the data file: "../img/t.png" in "maps/one.tmx" gives
    // "img/t.png", while "../../t.png" gives "../t.png" and is refused below.
    const std::string joined = fs::path(appendingPathComponent(folder, name)).lexically_normal().string();
    // A relative data file is resolved again by the lookup, which keeps it inside the bundle; the name
    // may not climb above the bundle here either.
    if (!isAbsolutePath(dataFile)) return climbsOut(joined) ? "" : joined;
    const std::string bundle = bundlePath();
    // A data file inside the bundle may name anything in the bundle; one elsewhere may name only
    // what lies in its own folder or below.
    return isInside(joined, isInside(dataFile, bundle) ? bundle : folder) ? joined : "";
}

std::string CCFileUtils::standarizePath(const std::string& path) {
    std::string p = standardizingPath(path);
    // Suffixes are stripped only in suffix mode; in directory mode the file name says nothing
    // about the resolution.
    if (searchMode() == kCCFileUtilsSearchSuffixMode) p = removeSuffixFromFile(p);
    return p;
}

bool CCFileUtils::isEnablediPhoneResourcesOniPad() const { return config()->enableiPhoneResourcesOniPad; }

void CCFileUtils::setEnableiPhoneResourcesOniPad(bool enable) {
    if (config()->enableiPhoneResourcesOniPad == enable) return;
    updateConfig([enable](Config& c) { c.enableiPhoneResourcesOniPad = enable; });
    // Rebuilding starts from an empty list, so an order set through setSearchResolutionsOrder is
    // lost here. The early return above keeps it when the flag does not change.
    buildSearchResolutionsOrder();
}

void CCFileUtils::setiPadRetinaDisplaySuffix(const std::string& suffix) {
    updateConfig([&](Config& c) { c.suffixes[kCCFileUtilsiPadHD] = suffix; });
}
void CCFileUtils::setiPadSuffix(const std::string& suffix) {
    updateConfig([&](Config& c) { c.suffixes[kCCFileUtilsiPad] = suffix; });
}
void CCFileUtils::setiPhoneRetinaDisplaySuffix(const std::string& suffix) {
    updateConfig([&](Config& c) { c.suffixes[kCCFileUtilsiPhoneHD] = suffix; });
}

// An empty result means the file name does not contain the suffix, while an empty suffix counts as
// a match and returns the path unchanged.
std::string CCFileUtils::removeSuffix(const std::string& suffix, const std::string& path) {
    if (suffix.empty()) return path;
    std::string name = lastPathComponent(path);
    if (name.find(suffix) == std::string::npos) return "";
    std::string stripped;
    // Every occurrence is cut, not just the last: "a-hd-hd.png" with "-hd" becomes "a.png". Folder
    // names are left alone.
    for (size_t i = 0; i < name.size();) {
        if (name.compare(i, suffix.size(), suffix) == 0) {
            i += suffix.size();
        } else {
            stripped += name[i++];
        }
    }
    return appendingPathComponent(deletingLastPathComponent(path), stripped);
}

std::string CCFileUtils::removeSuffixFromFile(const std::string& path) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        auto it = _removeSuffixCache.find(path);
        if (it != _removeSuffixCache.end()) return it->second;
    }
    auto c = config();
    std::string answer = path;
    // The first key that matches ends the search, and an empty suffix always matches. With the
    // order iphonehd, iphone, default, "a-hd.png" becomes "a.png", while "a-ipad.png" stops at the
    // empty iphone suffix and stays as it is.
    for (const std::string& key : c->searchResolutionsOrder) {
        auto it = c->suffixes.find(key);
        if (it == c->suffixes.end()) continue;
        std::string r = removeSuffix(it->second, path);
        if (!r.empty()) {
            answer = r;
            break;
        }
    }
    std::lock_guard<std::mutex> lock(_mutex);
    _removeSuffixCache[path] = answer;
    return answer;
}

// A relative path is first resolved without the suffix, and the suffixed name is then probed
// beside the file found. If the plain file is absent, the relative path goes on, so a suffixed
// file alone in the bundle still counts.
bool CCFileUtils::fileExistsAtPath(const std::string& path, const std::string& suffix) {
    std::string resolved = path;
    if (!isAbsolutePath(path)) {
        std::string found = pathForResource(lastPathComponent(path), "", deletingLastPathComponent(path));
        if (!found.empty()) resolved = found;
    }
    return !getPathForFilename(resolved, suffix).empty();
}

bool CCFileUtils::iPhoneRetinaDisplayFileExistsAtPath(const std::string& path) {
    return fileExistsAtPath(path, valueFor(config()->suffixes, kCCFileUtilsiPhoneHD));
}
bool CCFileUtils::iPadFileExistsAtPath(const std::string& path) {
    return fileExistsAtPath(path, valueFor(config()->suffixes, kCCFileUtilsiPad));
}
bool CCFileUtils::iPadRetinaDisplayFileExistsAtPath(const std::string& path) {
    return fileExistsAtPath(path, valueFor(config()->suffixes, kCCFileUtilsiPadHD));
}

// The getters here return copies taken from the current snapshot, so changing the result has no
// effect until it is passed to the matching setter.
std::vector<std::string> CCFileUtils::searchResolutionsOrder() const { return config()->searchResolutionsOrder; }
void CCFileUtils::setSearchResolutionsOrder(const std::vector<std::string>& order) {
    updateConfig([&](Config& c) { c.searchResolutionsOrder = order; });
}
CCFileUtils::Dictionary CCFileUtils::suffixesDict() const { return config()->suffixes; }
void CCFileUtils::setSuffixesDict(const Dictionary& suffixes) {
    updateConfig([&](Config& c) { c.suffixes = suffixes; });
}
CCFileUtils::Dictionary CCFileUtils::directoriesDict() const { return config()->directories; }
void CCFileUtils::setDirectoriesDict(const Dictionary& directories) {
    updateConfig([&](Config& c) { c.directories = directories; });
}
int CCFileUtils::searchMode() const { return config()->searchMode; }
void CCFileUtils::setSearchMode(int mode) {
    updateConfig([&](Config& c) { c.searchMode = mode; });
}
std::vector<std::string> CCFileUtils::searchPath() const { return config()->searchPath; }
void CCFileUtils::setSearchPath(const std::vector<std::string>& searchPath) {
    updateConfig([&](Config& c) { c.searchPath = searchPath; });
}
CCFileUtils::Dictionary CCFileUtils::filenameLookup() const { return config()->filenameLookup; }
void CCFileUtils::setFilenameLookup(const Dictionary& lookup) {
    updateConfig([&](Config& c) { c.filenameLookup = lookup; });
}

std::string hdFileName(const std::string& name) {
    // Only a content scale of exactly 2 adds the suffix: "ball.png" becomes "ball-hd.png". The
    // name is built without checking that such a file exists.
    if (ccContentScale != 2.0f) return name;
    size_t dot = extensionDot(name);
    if (dot == std::string::npos) return name + "-hd";
    return name.substr(0, dot) + "-hd" + name.substr(dot);
}

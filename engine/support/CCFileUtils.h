// Turns a bare resource name into the full path of the best file for the running device, inside the
// read-only bundle folder. Variants are marked by a suffix before the extension ("-hd" for a retina
// phone) or kept in per-device resource folders; they are tried in a device-dependent order, falling
// back to the plain file. Answers are cached by the name as asked (misses are not).
//
//   CCFileUtils* fu = CCFileUtils::sharedFileUtils();
//   int kind = 0;
//   std::string path = fu->fullPathForFilename("ball.png", &kind);   // ".../bundle/ball-hd.png", kind 2
//   std::string key = fu->standarizePath("ball-hd.png");              // "ball.png" (texture-cache key)
//
// A nil answer is the empty string. Relative names never leave the bundle folder (nor an absolute
// search-path folder): a name whose ".." components would climb out of it is not found. Only regular
// files are found, and a name holding a NUL is never found (absolute or not). Names read from data files
// go through `pathForNameInFile` or `isSafeDataName` first. The bundle folder is the platform's bundle
// resource folder (`platform::bundleResourcePath`), or whatever `setBundlePath` sets. The device kind (the configuration's running
// device: 0 phone, 1 retina phone, 2/3 tall phone at scale 1/2, 4/5 tablet at scale 1/2, −1 other) comes
// from a provider the director's layer installs; until then a retina phone is assumed. The caches are
// guarded by a lock, so texture loading off the main thread may resolve names too.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "support/NSObject.h"

// Resolution kinds of looked-up files.
enum {
    kCCResolutionUnknown = 0,
    kCCResolutioniPhone = 1,
    kCCResolutioniPhoneRetinaDisplay = 2,
    kCCResolutioniPhone5 = 3,
    kCCResolutioniPhone5RetinaDisplay = 4,
    kCCResolutioniPad = 5,
    kCCResolutioniPadRetinaDisplay = 6,
};

// Lookup modes: suffix mode (0) or directory mode (any other value).
enum { kCCFileUtilsSearchSuffixMode = 0, kCCFileUtilsSearchDirectoryMode = 1 };

extern const char* const kCCFileUtilsiPad;
extern const char* const kCCFileUtilsiPadHD;
extern const char* const kCCFileUtilsiPhone;
extern const char* const kCCFileUtilsiPhoneHD;
extern const char* const kCCFileUtilsiPhone5;
extern const char* const kCCFileUtilsiPhone5HD;
extern const char* const kCCFileUtilsDefault;

// One cached answer: the full path and the resolution kind it was found as.
class CCCacheValue : public NSObject {
public:
    bool initWithFullPath(const std::string& fullpath, int resolutionType);
    const std::string& fullpath() const { return _fullpath; }
    int resolutionType() const { return _resolutionType; }

private:
    std::string _fullpath;
    int _resolutionType = 0;
};

class CCFileUtils : public NSObject {
public:
    using Dictionary = std::map<std::string, std::string>;

    static CCFileUtils* sharedFileUtils();
    // Where the device kind comes from (the configuration's running device). nullptr restores the
    // default, a retina phone. Kept across teardowns of the shared object.
    static void setDeviceKindProvider(std::function<int()> provider);

    bool init() override;

    void purgeCachedEntries();
    // Entries in the lookup caches (a diagnostic for memory reports).
    std::size_t cachedEntryCount() const;
    void buildSearchResolutionsOrder();

    // The bundle folder every relative name is looked up in. Changing it empties the caches.
    std::string bundlePath() const;
    void setBundlePath(const std::string& path);

    // An absolute directory: the file in it when it exists; a relative one: the bundle's file.
    std::string pathForResource(const std::string& name, const std::string& type, const std::string& directory);
    std::string getPathForFilename(const std::string& name, const std::string& suffix);
    std::string getPathForFilename(const std::string& name, const std::string& resourceDirectory,
                                   const std::string& searchPath);
    // The kind of the first key (in key order) whose value in `dictionary` equals `value`; 0 when none.
    int resolutionTypeForKey(const std::string& value, const Dictionary& dictionary);

    std::string fullPathForFilenameIgnoringResolutions(const std::string& name);
    std::string fullPathFromRelativePathIgnoringResolutions(const std::string& name);
    std::string fullPathForFilename(const std::string& name);
    std::string fullPathForFilename(const std::string& name, int* resolutionType);
    std::string fullPathFromRelativePath(const std::string& name, int* resolutionType);
    std::string fullPathFromRelativePath(const std::string& name);

    // Reads a plist {metadata: {version: 1}, filenames: {asked name: replacement}} through the bounded
    // property-list reader; another version, a missing or malformed file leaves the lookup table
    // unchanged. Replacements that fail `isSafeDataName` are left out.
    void loadFilenameLookupDictionaryFromFile(const std::string& filename);

    // ---- Names read from data files ------------------------------------------------------------
    // Every file name that a data file holds (the texture of a sprite sheet or a character map, the
    // pages of a bitmap font, the sheets an animation list names) passes through here before it
    // reaches the texture cache or the lookup above.
    //
    // The name of a file beside (or below) the data file `dataFile` (its name as asked, or its resolved
    // path): the data file's folder joined with `name`, lexically normalised, to hand to the texture
    // cache or the lookup. Nil when the name is empty, absolute (or starts with "~"), holds a NUL, or
    // climbs out of the folder it is resolved in: the bundle for a data file in the bundle (or asked by
    // a relative name), else the data file's own folder.
    //   std::string page = fu->pathForNameInFile(pageName, fu->fullPathForFilename("font.fnt"));
    //   if (page.empty()) …refuse the font…
    std::string pathForNameInFile(const std::string& name, const std::string& dataFile);
    // A name from data that lookup may take relative to the bundle: not empty, no NUL, not absolute
    // (nor starting with "~"), and no ".." that climbs above the folder it is taken in.
    static bool isSafeDataName(const std::string& name);

    // The standardised path, without its device suffix in suffix mode.
    std::string standarizePath(const std::string& path);

    bool isEnablediPhoneResourcesOniPad() const;
    void setEnableiPhoneResourcesOniPad(bool enable);
    void setEnableFallbackSuffixes(bool enable) { setEnableiPhoneResourcesOniPad(enable); }
    void setiPadRetinaDisplaySuffix(const std::string& suffix);
    void setiPadSuffix(const std::string& suffix);
    void setiPhoneRetinaDisplaySuffix(const std::string& suffix);
    static void setRetinaDisplaySuffix(const std::string& suffix) {
        sharedFileUtils()->setiPhoneRetinaDisplaySuffix(suffix);
    }

    // Every occurrence of the suffix removed from the last component; nil when it has none; the path
    // itself for an empty suffix.
    std::string removeSuffix(const std::string& suffix, const std::string& path);
    std::string removeSuffixFromFile(const std::string& path);

    bool fileExistsAtPath(const std::string& path, const std::string& suffix);
    bool iPhoneRetinaDisplayFileExistsAtPath(const std::string& path);
    bool iPadFileExistsAtPath(const std::string& path);
    bool iPadRetinaDisplayFileExistsAtPath(const std::string& path);

    std::vector<std::string> searchResolutionsOrder() const;
    void setSearchResolutionsOrder(const std::vector<std::string>& order);
    Dictionary suffixesDict() const;
    void setSuffixesDict(const Dictionary& suffixes);
    Dictionary directoriesDict() const;
    void setDirectoriesDict(const Dictionary& directories);
    int searchMode() const;
    void setSearchMode(int mode);
    std::vector<std::string> searchPath() const;
    void setSearchPath(const std::vector<std::string>& searchPath);
    Dictionary filenameLookup() const;
    void setFilenameLookup(const Dictionary& lookup);

private:
    struct Config {
        Dictionary directories, suffixes, filenameLookup;
        std::vector<std::string> searchResolutionsOrder, searchPath;
        int searchMode = kCCFileUtilsSearchSuffixMode;
        bool enableiPhoneResourcesOniPad = false;
    };
    std::shared_ptr<const Config> config() const;
    void updateConfig(const std::function<void(Config&)>& change);
    std::string bundleResource(const std::string& directory, const std::string& file) const;

    mutable std::mutex _mutex;  // guards the caches, the configuration pointer and the bundle path
    std::shared_ptr<const Config> _config;
    std::string _bundlePath;
    // Plain values, not engine objects: lookups run on the loaders' threads too, and an object counted by
    // two threads (one inserting, another purging) would break the one-thread rule.
    struct CachedPath {
        std::string fullpath;
        int resolutionType = 0;
    };
    std::unordered_map<std::string, CachedPath> _fullPathCache;
    std::unordered_map<std::string, std::string> _fullPathNoResolutionsCache;
    std::unordered_map<std::string, std::string> _removeSuffixCache;
};

// The name of a picture inside the game's resource archives for the current content scale: "-hd"
// before the extension when the scale is exactly 2 (ball.png → ball-hd.png), else the name unchanged.
std::string hdFileName(const std::string& name);

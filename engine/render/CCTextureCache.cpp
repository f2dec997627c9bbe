/*
 * Keeps textures in a table keyed by standard path or caller key, so that later requests reuse the
 * one already made. A synchronous request looks in the table first; on a miss it decodes the file,
 * makes the texture and stores it. An asynchronous one decodes on the serial loading queue, then
 * posts to the main queue, where the texture is made, stored and handed to the callback.
 * _dictMutex guards the table, while the callbacks wait in _deliveries on the main thread and are
 * found by number. Jobs hold the shared AsyncLife instead of the cache, so a late result can tell
 * that the cache has gone.
 */
#include "render/CCTextureCache.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "director/CCDirector.h"
#include "platform/RasterImage.h"
#include "render/ImagePrefetch.h"
#include "support/CCFileUtils.h"
#include "support/MainQueue.h"
#include "support/SharedInstances.h"

namespace {
// Carries the reference that came with new; purgeSharedTextureCache gives it up.
CCTextureCache* gSharedCache = nullptr;

// Compares the lower-cased end of the path, so "A.PVR.CCZ" matches and "a.pvr.png" does not. The
// cast to unsigned char is needed because tolower is undefined for negative char values.
bool isPVRPath(const std::string& fullPath) {
    std::string lower = fullPath;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto endsWith = [&](const char* s) {
        const std::string suffix(s);
        return lower.size() >= suffix.size() && lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    return endsWith(".pvr") || endsWith(".pvr.gz") || endsWith(".pvr.ccz");
}
}  // namespace

// Outlives the cache for loads still in flight: a result reaching the main thread after the cache went is dropped.
struct CCTextureCache::AsyncLife {
    // Set by init and cleared by the destructor. A posted result reads it on the main thread
    // before it touches the cache.
    CCTextureCache* cache = nullptr;
};

CCTextureCache* CCTextureCache::sharedTextureCache() {
    if (!gSharedCache) {
        gSharedCache = new CCTextureCache();
        gSharedCache->init();
        SharedInstances::registerReset("CCTextureCache", 50, [] { purgeSharedTextureCache(); });
        CCDirector::registerEndHook("CCTextureCache", [] { purgeSharedTextureCache(); }, 50);
        // A memory warning drops only the textures nothing else holds, and only while there is a view.
        CCDirector::registerPurgeHook(
            "CCTextureCache",
            [] {
                // The pointer is tested when the hook runs, since a purge may have cleared it
                // after registration.
                if (gSharedCache && CCDirector::hasSharedDirector() && CCDirector::sharedDirector()->view())
                    gSharedCache->removeUnusedTextures();
            },
            50);
    }
    return gSharedCache;
}

// The global is cleared before the release, so code reached from the destructor cannot pick up the
// dying cache through it. A second call finds null and does nothing.
void CCTextureCache::purgeSharedTextureCache() {
    CCTextureCache* cache = gSharedCache;
    gSharedCache = nullptr;
    if (cache) cache->release();
}

CCTextureCache::CCTextureCache() = default;

CCTextureCache::~CCTextureCache() {
    // Cleared first, so that results already posted, or posted by the decode waited for below,
    // find no cache and return.
    if (_life) _life->cache = nullptr;
    if (_loadingQueue) {
        // Jobs not yet started are discarded before the queue is destroyed, which leaves at most
        // the running decode to wait for.
        _loadingQueue->cancelPending();
        _loadingQueue.reset();  // waits for a decode in progress
    }
    {
        std::lock_guard<std::mutex> lock(_dictMutex);
        _textures.clear();
    }
    _deliveries.clear();  // requests whose delivery never came: their targets are let go here
    if (gSharedCache == this) gSharedCache = nullptr;
}

bool CCTextureCache::init() {
    if (!NSObject::init()) return false;
    _loadingQueue = std::make_unique<SerialQueue>();
    _life = std::make_shared<AsyncLife>();
    _life->cache = this;
    return true;
}

std::string CCTextureCache::description() const {
    std::lock_guard<std::mutex> lock(_dictMutex);
    std::string keys = "(";
    bool first = true;
    for (const auto& [key, tex] : _textures) {
        keys += first ? "\n    " : ",\n    ";
        keys += key;
        first = false;
    }
    keys += first ? ")" : "\n)";
    // Only the fixed head goes through this buffer, where snprintf would cut it at 159 characters;
    // the keys are appended as strings and can be of any length.
    char head[160];
    std::snprintf(head, sizeof head, "<%s = %p | num of textures =  %lu | keys: ", className().c_str(),
                  static_cast<const void*>(this), static_cast<unsigned long>(_textures.size()));
    return head + keys + ">";
}

// Takes _dictMutex itself, so a caller must not already hold it: std::mutex is not recursive. An
// entry already under the key is replaced.
CCTexture2D* CCTextureCache::storeLocked(const std::string& key, CCTexture2D* texture) {
    std::lock_guard<std::mutex> lock(_dictMutex);
    _textures[key] = texture;
    return texture;
}

CCTexture2D* CCTextureCache::textureForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(_dictMutex);
    auto it = _textures.find(key);
    // The pointer is borrowed from the table's reference; a caller that keeps it beyond the
    // entry's life needs its own.
    return it == _textures.end() ? nullptr : it->second.get();
}

CCTexture2D* CCTextureCache::addImage(const std::string& path) {
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    const std::string key = files->standarizePath(path);
    if (CCTexture2D* hit = textureForKey(key)) return hit;
    int resolutionType = 0;
    const std::string fullPath = files->fullPathForFilename(key, &resolutionType);
    if (fullPath.empty()) return nullptr;
    if (isPVRPath(fullPath)) return addPVRImage(key);
    // A decode of the same file started ahead is waited for and taken; one of another file (the lookup
    // resolves differently now) is dropped.
    std::unique_ptr<platform::RasterImage> image;
    ImagePrefetch& ahead = ImagePrefetch::shared();
    // The file being decoded must equal the one the lookup gives now, because the same key can
    // resolve to another file later. If take fails, the image is decoded here.
    const bool prefetched = ahead.pendingFile(key) == fullPath && ahead.take(key, image);
    if (!prefetched) {
        ahead.drop(key);
        image = platform::RasterImage::fromFile(fullPath);
    }
    // Counts attempts, including a decode that gave no image.
    ++_decodedFiles;
    if (!image) return nullptr;
    CCTexture2D* texture =
        obelCreate<CCTexture2D>([&](CCTexture2D* t) { return t->initWithCGImage(std::move(image), resolutionType); });
    if (texture) storeLocked(key, texture);
    return texture;
}

// Writes the key before any early return, so the caller has it even when the answer is false. PVR
// files are refused because addImage sends them to addPVRImage, which never takes a prefetched
// image.
bool CCTextureCache::prefetchImage(const std::string& path, std::string* key) {
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    const std::string standard = files->standarizePath(path);
    if (key) *key = standard;
    if (textureForKey(standard)) return false;
    const std::string fullPath = files->fullPathForFilename(standard);
    if (fullPath.empty() || isPVRPath(fullPath)) return false;
    return ImagePrefetch::shared().decodeFile(standard, fullPath);
}

CCTexture2D* CCTextureCache::addPVRImage(const std::string& path) {
    const std::string key = CCFileUtils::sharedFileUtils()->standarizePath(path);
    if (CCTexture2D* hit = textureForKey(key)) return hit;
    CCTexture2D* texture = obelCreate<CCTexture2D>([&](CCTexture2D* t) { return t->initWithPVRFile(key); });
    if (texture) storeLocked(key, texture);
    return texture;
}

CCTexture2D* CCTextureCache::addCGImage(const platform::RasterImage* image, const std::string& key) {
    // An empty key skips both the lookup and the store, so each such call makes a new texture.
    if (!key.empty()) {
        if (CCTexture2D* hit = textureForKey(key)) return hit;
    }
    CCTexture2D* texture = obelCreate<CCTexture2D>([&](CCTexture2D* t) { return t->initWithCGImage(image, 0); });
    if (texture && !key.empty()) storeLocked(key, texture);
    return texture;
}

void CCTextureCache::addImageAsync(const std::string& path, NSObject* target, SEL_CallFuncO selector) {
    // The Ref keeps the target alive until its callback has run, and the reset lets it go right
    // after the call. With a null target or selector the load still happens and fills the cache.
    Ref<NSObject> held(target);
    startAsync(path, [held, selector](CCTexture2D* texture) mutable {
        if (held && selector) (held.get()->*selector)(texture);
        held.reset();
    });
}

void CCTextureCache::addImageAsync(const std::string& path, std::function<void(CCTexture2D*)> block) {
    startAsync(path, [block = std::move(block)](CCTexture2D* texture) {
        if (block) block(texture);
    });
}

void CCTextureCache::startAsync(const std::string& path, std::function<void(CCTexture2D*)> deliver) {
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    const std::string key = files->standarizePath(path);
    if (CCTexture2D* hit = textureForKey(key)) {
        // On a hit the callback runs before this function returns, so callers must be ready for it
        // at once.
        deliver(hit);
        return;
    }
    // The callback (and the target it holds) never leaves the main thread: the loader carries only its number.
    // A delivery the main queue drops leaves the callback here, released with the cache, on the main thread.
    const uint64_t delivery = ++_lastDelivery;
    _deliveries.emplace(delivery, std::move(deliver));
    std::shared_ptr<AsyncLife> life = _life;
    // The job captures no pointer to the cache, only the key, the number and the shared life
    // record.
    _loadingQueue->async([key, delivery, life] {
        // Decode off the main thread; the GL work waits for the main thread.
        int resolutionType = 0;
        const std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(key, &resolutionType);
        // Shared, so that the posted closure can be copied and the pixels live until the main
        // thread has used them.
        std::shared_ptr<platform::RasterImage> image;
        const bool pvr = !fullPath.empty() && isPVRPath(fullPath);
        if (!fullPath.empty() && !pvr) image = platform::RasterImage::fromFile(fullPath);
        // False for a missing file and for a PVR, which is left whole to the main thread.
        const bool tried = !fullPath.empty() && !pvr;
        MainQueue::post([key, delivery, life, image, pvr, tried, resolutionType] {
            CCTextureCache* cache = life->cache;
            if (!cache) return;
            auto found = cache->_deliveries.find(delivery);
            if (found == cache->_deliveries.end()) return;
            // Moved out and erased before the call, because the callback may start another load,
            // and that insertion could invalidate the iterator.
            std::function<void(CCTexture2D*)> deliver = std::move(found->second);
            cache->_deliveries.erase(found);
            if (tried) ++cache->_decodedFiles;
            // Looked up again, since another load of the same key may have finished meanwhile; its
            // texture is then used and this image dropped.
            CCTexture2D* texture = cache->textureForKey(key);
            if (!texture && pvr) texture = cache->addPVRImage(key);
            if (!texture && image) {
                texture = obelCreate<CCTexture2D>(
                    [&](CCTexture2D* t) { return t->initWithCGImage(image.get(), resolutionType); });
                if (texture) cache->storeLocked(key, texture);
            }
            // Receives null when the file was not found or no texture could be made. Nothing
            // touches the cache afterwards, so the callback may purge it.
            deliver(texture);
        });
    });
}

void CCTextureCache::removeAllTextures() {
    // Declared outside the locked block, so the textures are released after the mutex is free.
    TextureTable old;
    {
        std::lock_guard<std::mutex> lock(_dictMutex);
        old.swap(_textures);
    }
}

void CCTextureCache::removeUnusedTextures() {
    std::lock_guard<std::mutex> lock(_dictMutex);
    // The keys are copied first, so erasing entries does not disturb the walk.
    std::vector<std::string> keys;
    for (const auto& [key, tex] : _textures) keys.push_back(key);
    for (const std::string& key : keys) {
        auto it = _textures.find(key);
        // A count of 1 means the table's reference is the only one left. Null entries, possible
        // because the table is public, stay.
        if (it != _textures.end() && it->second && it->second->retainCount() == 1) _textures.erase(it);
    }
}

void CCTextureCache::removeTexture(CCTexture2D* texture) {
    if (!texture) return;
    Ref<CCTexture2D> keep(texture);  // released after the lock, when the last key has gone
    std::lock_guard<std::mutex> lock(_dictMutex);
    // The whole table is walked because one texture may be stored under several keys.
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (it->second.get() == texture) it = _textures.erase(it);
        else ++it;
    }
}

void CCTextureCache::removeTextureForKey(const std::string& key) {
    // Declared before the lock, so it is destroyed after the unlock and a last release happens
    // outside the mutex.
    Ref<CCTexture2D> keep;
    std::lock_guard<std::mutex> lock(_dictMutex);
    auto it = _textures.find(key);
    if (it != _textures.end()) {
        keep = it->second;
        _textures.erase(it);
    }
}

void CCTextureCache::dumpCachedTextureInfo(unsigned int* count, unsigned long* bytes) {
    std::lock_guard<std::mutex> lock(_dictMutex);
    unsigned int n = 0;
    unsigned long total = 0;
    for (const auto& [key, tex] : _textures) {
        if (!tex) continue;
        ++n;
        // Multiplies before dividing, as formats under 8 bits a pixel would otherwise count as 0:
        // 2 bits at 8 by 8 pixels is 128 / 8 = 16 bytes.
        total += static_cast<unsigned long>(tex->bitsPerPixelForFormat()) * tex->pixelsWide() * tex->pixelsHigh() / 8;
    }
    if (count) *count = n;
    if (bytes) *bytes = total;
}

// The one place textures are made from files and shared: every path (in standard form) or caller key maps to
// one CCTexture2D. Loads synchronously, or asynchronously with decoding on a background queue and the upload
// and the callback on the main thread, in the order the loads were asked for.
//
//   CCTexture2D* t = CCTextureCache::sharedTextureCache()->addImage("ball.png");   // nil when it cannot load
//   cache->addImageAsync("bg.jpg", [](CCTexture2D* t) { … });                   // delivered by MainQueue::drain
//   cache->removeUnusedTextures();                                                  // drops what only the cache holds
//
// The table is public: code may read and write textures() under keys of its own on the main thread while no
// asynchronous load runs.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "render/CCTexture2D.h"
#include "support/NSObject.h"
#include "support/Selectors.h"

class SerialQueue;

class CCTextureCache : public NSObject {
public:
    using TextureTable = std::map<std::string, Ref<CCTexture2D>>;

    static CCTextureCache* sharedTextureCache();
    static void purgeSharedTextureCache();

    CCTextureCache();
    ~CCTextureCache() override;
    bool init() override;
    std::string description() const override;

    // One-argument selector (the texture) sent to the target on the main thread.
    void addImageAsync(const std::string& path, NSObject* target, SEL_CallFuncO selector);
    void addImageAsync(const std::string& path, std::function<void(CCTexture2D*)> block);
    CCTexture2D* addImage(const std::string& path);
    // Starts decoding the image file on a worker (ImagePrefetch.h), for an `addImage` of the same path later,
    // which waits for it and uploads. False when the path is cached, not found, a PVR file, or already being
    // decoded ahead; `key` gets the cache key either way (the key to drop it by).
    bool prefetchImage(const std::string& path, std::string* key = nullptr);
    // A decoded image under the caller's key; with an empty key nothing is cached.
    CCTexture2D* addCGImage(const platform::RasterImage* image, const std::string& key);
    CCTexture2D* addUIImage(const platform::RasterImage* image, const std::string& key) { return addCGImage(image, key); }
    void removeAllTextures();
    void removeUnusedTextures();
    void removeTexture(CCTexture2D* texture);
    void removeTextureForKey(const std::string& key);
    CCTexture2D* textureForKey(const std::string& key);
    CCTexture2D* addPVRImage(const std::string& path);
    // Totals for a diagnostic report; changes nothing.
    void dumpCachedTextureInfo(unsigned int* count = nullptr, unsigned long* bytes = nullptr);

    // The table itself (key → texture, one reference per key).
    TextureTable& textures() { return _textures; }

    // Diagnostics for tests: image files decoded by this cache so far.
    unsigned long decodedFileCount() const { return _decodedFiles; }

private:
    struct AsyncLife;
    CCTexture2D* storeLocked(const std::string& key, CCTexture2D* texture);
    void startAsync(const std::string& path, std::function<void(CCTexture2D*)> deliver);

    TextureTable _textures;
    mutable std::mutex _dictMutex;  // the cache's own accesses to the table, from either thread
    std::unique_ptr<SerialQueue> _loadingQueue;
    std::shared_ptr<AsyncLife> _life;
    // The callbacks of asynchronous loads under way, by number; main thread only.
    std::unordered_map<uint64_t, std::function<void(CCTexture2D*)>> _deliveries;
    uint64_t _lastDelivery = 0;
    unsigned long _decodedFiles = 0;
};

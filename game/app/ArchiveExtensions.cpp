#include "app/ArchiveExtensions.h"

#include "app/ArchiveLoader.h"
#include "platform/RasterImage.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/NSData.h"
#include "support/NSDictionary.h"
#include "support/PropertyList.h"

namespace {

// The last path component, as the platform's string extension takes it (trailing slashes ignored).
std::string lastPathComponent(const std::string& path) {
    std::size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') --end;
    const std::string trimmed = path.substr(0, end);
    const std::size_t slash = trimmed.find_last_of('/');
    if (slash == std::string::npos || trimmed.size() == 1) return trimmed;
    return trimmed.substr(slash + 1);
}

// A texture of decoded image bytes (nil when they are no image), owned by the autorelease pool.
CCTexture2D* textureFromImageBytes(const NSData* data) {
    if (!data || data->length() == 0) return nullptr;
    auto image = platform::RasterImage::fromBytes(data->bytes(), data->length());
    if (!image) return nullptr;
    // The unknown resolution type: the texture's point size is its pixel size over the content scale.
    return obelCreate<CCTexture2D>([&](CCTexture2D* t) { return t->initWithCGImage(image.get(), 0); });
}

}  // namespace

std::string archiveTextureKey(const std::string& name, const std::string& archive) {
    return "arch-" + lastPathComponent(archive) + name;
}

CCTexture2D* addArchiveTextureName(CCTextureCache* cache, const std::string& name, const std::string& archive) {
    if (!cache) return nullptr;
    const std::string key = archiveTextureKey(name, archive);
    if (CCTexture2D* cached = cache->textureForKey(key)) return cached;
    CCTexture2D* texture = textureFromImageBytes(ArchiveLoader::singleton()->getData(name, archive));
    // The table holds the only lasting reference; nothing is stored for a member that gave no texture.
    if (texture) cache->textures()[key] = texture;
    return texture;
}

void addArchiveFrameName(CCSpriteFrameCache* cache, const std::string& sheet, const std::string& texture,
                         const std::string& archive) {
    if (!cache) return;
    NSData* bytes = ArchiveLoader::singleton()->getData(sheet, archive);
    auto* dict = bytes ? dynamic_cast<NSDictionary*>(PropertyList::objectWithBytes(bytes->bytes(), bytes->length()))
                       : nullptr;
    CCTexture2D* tex = addArchiveTextureName(CCTextureCache::sharedTextureCache(), texture, archive);
    cache->addSpriteFramesWithDictionary(dict, tex);
}

bool initWithArchName(CCSprite* sprite, const std::string& name, const std::string& archive) {
    return sprite->initWithTexture(addArchiveTextureName(CCTextureCache::sharedTextureCache(), name, archive));
}

bool initWithData(CCSprite* sprite, const NSData* data, const std::string& name) {
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    const std::string key = ResourcePackage::keyForTextureCache(name);
    CCTexture2D* texture = cache->textureForKey(key);
    if (!texture && data && data->length() > 0) {
        auto image = platform::RasterImage::fromBytes(data->bytes(), data->length());
        if (image) texture = cache->addCGImage(image.get(), key);
    }
    return sprite->initWithTexture(texture);
}

std::string ResourcePackage::keyForTextureCache(const std::string& name) { return "KXPack-" + name; }

NSDictionary* dictionaryWithContentsOfData(const NSData* data) {
    if (!data) return nullptr;
    auto* dict = dynamic_cast<NSDictionary*>(PropertyList::objectWithBytes(data->bytes(), data->length()));
    return dict ? NSDictionary::dictionaryWithDictionary(dict) : nullptr;
}

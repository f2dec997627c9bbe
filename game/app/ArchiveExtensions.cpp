#include "app/ArchiveExtensions.h"

#include "app/ArchiveLoader.h"
#include "labels/CCLabelBMFont.h"
#include "platform/RasterImage.h"
#include "platform/SystemLog.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureCache.h"
#include "render/ImagePrefetch.h"
#include "sprites/CCSpriteFrame.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/CCFileUtils.h"
#include "support/NSData.h"
#include "support/NSDictionary.h"
#include "support/NSString.h"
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

// A texture of a decoded picture (nil without one), owned by the autorelease pool.
CCTexture2D* textureFromImage(std::unique_ptr<platform::RasterImage> image) {
    if (!image) return nullptr;
    // The unknown resolution type: the texture's point size is its pixel size over the content scale.
    return obelCreate<CCTexture2D>([&](CCTexture2D* t) { return t->initWithCGImage(std::move(image), 0); });
}

// A texture of decoded image bytes (nil when they are no image). A PNG or JPEG uploaded as it is goes band by
// band, so its decoded pixels are never held whole beside the texture's own copy; any other picture, or bytes the
// band reader refuses, are decoded whole (the same checks and the same answer for bad data).
CCTexture2D* textureFromImageBytes(const NSData* data) {
    if (!data || data->length() == 0) return nullptr;
    if (auto rows = platform::ImageRowReader::open(data->bytes(), data->length());
        rows && CCTexture2D::takesImageRows(*rows))
        return obelCreate<CCTexture2D>([&](CCTexture2D* t) { return t->initWithImageRows(*rows, 0); });
    return textureFromImage(platform::RasterImage::fromBytes(data->bytes(), data->length()));
}

// The texture member a sheet names in its metadata ("textureFileName"), taken beside the sheet member (a
// sheet "sub/a.plist" naming "t.png" names "sub/t.png"); empty when it names none, or names one that is
// absolute, holds a NUL or climbs out of the archive's top folder (refused, with a log line).
std::string namedTextureMember(NSDictionary* sheet, const std::string& sheetMember) {
    auto* metadata = sheet ? dynamic_cast<NSDictionary*>(sheet->objectForKey("metadata")) : nullptr;
    auto* named = metadata ? dynamic_cast<NSString*>(metadata->objectForKey("textureFileName")) : nullptr;
    if (!named || named->str().empty()) return {};
    std::string member = CCFileUtils::sharedFileUtils()->pathForNameInFile(named->str(), sheetMember);
    if (member.empty())
        platform::systemLog("Sheet " + sheetMember + " names a texture outside its archive; its image member is used");
    return member;
}

// Whether the archive open under `archive` has a member of that name. Textures are cached by the
// archive's file name, so this is asked before the cache: a sheet follows only names its own archive holds.
bool archiveHolds(const std::string& name, const std::string& archive) {
    ArchiveInfoBundle* bundle = ArchiveLoader::singleton()->bundleForArchive(archive);
    return bundle && bundle->fileInfos() && bundle->fileInfos()->objectForKey(name) != nullptr;
}

// The texture member a sheet names in its metadata when its archive holds it, else empty.
std::string archiveNamedTexture(NSDictionary* sheet, const std::string& sheetMember, const std::string& archive) {
    const std::string named = namedTextureMember(sheet, sheetMember);
    return !named.empty() && archiveHolds(named, archive) ? named : std::string();
}

// A name of the image-sheet index: one plain member name, not a path.
bool isPlainMemberName(const std::string& n) {
    return !n.empty() && n.size() <= 255 && n != "." && n != ".." && n.find('/') == std::string::npos &&
           n.find('\0') == std::string::npos;
}

// "a-hd.png" → "a.png" and true; "a.png" → itself and false.
std::string withoutHdMark(const std::string& name, bool* hd) {
    const std::size_t dot = name.find_last_of('.');
    const std::size_t stem = dot == std::string::npos ? name.size() : dot;
    *hd = stem >= 3 && name.compare(stem - 3, 3, "-hd") == 0;
    return *hd ? name.substr(0, stem - 3) + name.substr(stem) : name;
}

// The archive's image-sheet index, read at the first question and kept with the open archive.
const std::map<std::string, std::string>* imageSheetsOf(const std::string& archive) {
    ArchiveInfoBundle* bundle = ArchiveLoader::singleton()->bundleForArchive(archive);
    if (!bundle) return nullptr;
    if (!bundle->imageSheets()) {
        NSData* bytes = archiveHolds(kArchiveImageSheetsMember, archive)
                            ? ArchiveLoader::singleton()->getData(kArchiveImageSheetsMember, archive)
                            : nullptr;
        bundle->imageSheets() = parseImageSheetIndex(bytes);
    }
    return &*bundle->imageSheets();
}

}  // namespace

const char* const kArchiveImageSheetsMember = "imagesheets.plist";

std::map<std::string, std::string> parseImageSheetIndex(const NSData* bytes) {
    std::map<std::string, std::string> out;
    if (!bytes || bytes->length() == 0) return out;
    AutoreleasePool pool;
    auto* dict = dynamic_cast<NSDictionary*>(PropertyList::objectWithBytes(bytes->bytes(), bytes->length()));
    if (!dict) return out;
    for (const auto& [image, value] : *dict) {
        auto* sheet = dynamic_cast<NSString*>(value.get());
        if (out.size() >= ArchiveLoader::kMaxMembers) break;
        if (sheet && isPlainMemberName(image) && isPlainMemberName(sheet->str())) out[image] = sheet->str();
    }
    return out;
}

std::string archiveTextureKey(const std::string& name, const std::string& archive) {
    return "arch-" + lastPathComponent(archive) + name;
}

CCTexture2D* addArchiveTextureName(CCTextureCache* cache, const std::string& name, const std::string& archive) {
    if (!cache) return nullptr;
    const std::string key = archiveTextureKey(name, archive);
    if (CCTexture2D* cached = cache->textureForKey(key)) return cached;
    // A picture decoded ahead (prefetchArchiveImage) is waited for and taken: the same bytes, the same picture.
    std::unique_ptr<platform::RasterImage> ahead;
    CCTexture2D* texture = ImagePrefetch::shared().take(key, ahead)
                               ? textureFromImage(std::move(ahead))
                               : textureFromImageBytes(ArchiveLoader::singleton()->getData(name, archive));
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
    CCTextureCache* textures = CCTextureCache::sharedTextureCache();
    // Sheets that name one texture member share one texture (and so one draw call); a sheet naming no
    // member of this archive, or one that gives no texture, keeps the image member it came with.
    const std::string named = archiveNamedTexture(dict, sheet, archive);
    CCTexture2D* tex = !named.empty() ? addArchiveTextureName(textures, named, archive) : nullptr;
    if (!tex) tex = addArchiveTextureName(textures, texture, archive);
    cache->addSpriteFramesWithDictionary(dict, tex);
}

CCSpriteFrame* archiveImageFrame(const std::string& name, const std::string& archive) {
    const std::map<std::string, std::string>* index = imageSheetsOf(archive);
    if (!index || index->empty()) return nullptr;
    bool hd = false;
    const std::string plain = withoutHdMark(name, &hd);
    const auto found = index->find(plain);
    if (found == index->end()) return nullptr;
    // The sheet and its texture, which the kit names "<sheet>.png" (the frames count only on that texture).
    const std::string sheet = found->second + (hd ? "-hd" : "") + ".plist";
    const std::string textureMember = found->second + (hd ? "-hd" : "") + ".png";
    if (!archiveHolds(sheet, archive) || !archiveHolds(textureMember, archive)) return nullptr;
    CCSpriteFrameCache* frames = CCSpriteFrameCache::sharedSpriteFrameCache();
    CCTextureCache* textures = CCTextureCache::sharedTextureCache();
    // A frame of that name counts only when it is this sheet's (on its texture, still in the cache): the
    // cache may hold the other scale's, or none since a purge.
    auto ours = [&]() -> CCSpriteFrame* {
        CCSpriteFrame* f = frames->spriteFrameByName(plain);
        CCTexture2D* t = textures->textureForKey(archiveTextureKey(textureMember, archive));
        return f && t && f->textureField() == t ? f : nullptr;
    };
    if (CCSpriteFrame* f = ours()) return f;
    addArchiveFrameName(frames, sheet, textureMember, archive);
    return ours();
}

CCLabelBMFont* labelWithArchiveFont(const std::string& text, const std::string& fnt, const std::string& archive) {
    CCLabelBMFont* label = CCLabelBMFont::labelWithString(text, fnt);
    CCBMFontConfiguration* font = label ? label->configuration() : nullptr;
    if (!font) return label;
    const std::string& page = font->atlasName();
    if (CCSpriteFrame* frame = archiveImageFrame(page.substr(page.find_last_of('/') + 1), archive)) label->setPageFrame(frame);
    return label;
}

bool prefetchArchiveImage(const std::string& name, const std::string& archive, std::vector<std::string>* keys) {
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    const std::string key = archiveTextureKey(name, archive);
    ImagePrefetch& ahead = ImagePrefetch::shared();
    if (cache->textureForKey(key) || ahead.isPending(key) || !archiveHolds(name, archive)) return false;
    NSData* bytes = ArchiveLoader::singleton()->getData(name, archive);
    if (!bytes || !ahead.decodeBytes(key, bytes->vector())) return false;
    if (keys) keys->push_back(key);
    return true;
}

bool prefetchArchiveSheet(const std::string& sheet, const std::string& texture, const std::string& archive,
                          std::vector<std::string>* keys) {
    // Sheets name their own image member: when that one is cached or on its way, the sheet is not read (a
    // screen's pictures are mostly frames of a few sheets, each asked for many times).
    const std::string own = archiveTextureKey(texture, archive);
    if (CCTextureCache::sharedTextureCache()->textureForKey(own) || ImagePrefetch::shared().isPending(own)) return false;
    NSData* bytes = ArchiveLoader::singleton()->getData(sheet, archive);
    auto* dict = bytes ? dynamic_cast<NSDictionary*>(PropertyList::objectWithBytes(bytes->bytes(), bytes->length()))
                       : nullptr;
    const std::string named = archiveNamedTexture(dict, sheet, archive);
    return prefetchArchiveImage(named.empty() ? texture : named, archive, keys);
}

bool prefetchArchivePicture(const std::string& name, const std::string& archive, std::vector<std::string>* keys) {
    const std::map<std::string, std::string>* index = imageSheetsOf(archive);
    bool hd = false;
    const std::string plain = withoutHdMark(name, &hd);
    const auto found = index ? index->find(plain) : std::map<std::string, std::string>::const_iterator();
    if (index && found != index->end()) {
        const std::string sheet = found->second + (hd ? "-hd" : "") + ".plist";
        const std::string textureMember = found->second + (hd ? "-hd" : "") + ".png";
        if (archiveHolds(sheet, archive) && archiveHolds(textureMember, archive))
            return prefetchArchiveSheet(sheet, textureMember, archive, keys);
    }
    return prefetchArchiveImage(name, archive, keys);
}

void dropArchivePrefetches(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) ImagePrefetch::shared().drop(key);
}

bool initWithArchName(CCSprite* sprite, const std::string& name, const std::string& archive) {
    if (CCSpriteFrame* frame = archiveImageFrame(name, archive)) return sprite->initWithSpriteFrame(frame);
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

#include "map/BigMapLayer.h"

#include <string_view>

#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "app/DataValues.h"
#include "platform/FileRead.h"
#include "platform/SystemLog.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteFrame.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/CCFileUtils.h"
#include "support/Value.h"

namespace {

CGPoint contentPoint(const Value& v) {
    return CGPointMake(definitionFloat(v["x"]) * 0.5f - 0.64f, definitionFloat(v["y"]) * 0.5f - 0.64f);
}

}  // namespace

bool BigMapLayer::readMap(const uint8_t* bytes, std::size_t length, std::vector<Picture>& out, std::string* error) {
    out.clear();
    auto fail = [&](const std::string& why) {
        out.clear();
        if (error) *error = why;
        return false;
    };
    if (length > kMaxMapFileSize) return fail("too large");
    bool ok = false;
    const Value map = Value::fromJSONString(std::string_view(reinterpret_cast<const char*>(bytes), length), &ok);
    if (!ok || !map.isDictionary()) return fail("not a JSON object");
    auto add = [&](const Value& name, const Value& at) {
        if (!name.isString() || !CCFileUtils::isSafeDataName(name.asString())) return true;
        if (out.size() >= kMaxPictures) return false;
        out.push_back({name.asString(), contentPoint(at)});
        return true;
    };
    const Value& files = map["bg_filenames"];
    const Value& centres = map["bg_pos_array"];
    for (std::size_t i = 0; i < files.size(); ++i)
        if (!add(files[i], centres[i])) return fail("too many pictures");
    const Value& packs = map["builds_array"];
    for (std::size_t p = 0; p < packs.size(); ++p)
        for (std::size_t k = 0; k < packs[p].size(); ++k)
            if (!add(packs[p][k]["file"], packs[p][k]["cord"])) return fail("too many pictures");
    return true;
}

bool BigMapLayer::initWithIsPass(bool isPass, int32_t gold) {
    if (!CCLayer::init()) return false;
    isPass_ = isPass;
    gold_ = gold;
    const std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilenameIgnoringResolutions(kMapFile);
    std::vector<uint8_t> bytes;
    const platform::FileRead r =
        path.empty() ? platform::FileRead::Missing : platform::readFile(path, kMaxMapFileSize, bytes);
    std::string error;
    if (r != platform::FileRead::Ok) {
        platform::systemLog(std::string("World map: ") + kMapFile + " " + platform::describe(r));
    } else if (!readMap(bytes.data(), bytes.size(), pictures_, &error)) {
        platform::systemLog(std::string("World map: ") + kMapFile + " unusable: " + error);
    }
    buildPictures();
    return true;
}

void BigMapLayer::buildPictures() {
    const std::string imageAr = resourceArchivePath("image.ar");
    CCTextureCache* textures = CCTextureCache::sharedTextureCache();
    CCSpriteFrameCache* frames = CCSpriteFrameCache::sharedSpriteFrameCache();
    for (const Picture& p : pictures_) {
        CCTexture2D* texture = addArchiveTextureName(textures, hdFileName(p.name), imageAr);
        if (!texture) continue;
        const CGSize size = texture->contentSize();
        CCSpriteFrame* frame = CCSpriteFrame::frameWithTexture(texture, CGRectMake(0, 0, size.width, size.height));
        if (!frame) continue;
        frames->addSpriteFrame(frame, p.name);
        CCSprite* sprite = CCSprite::spriteWithSpriteFrame(frame);
        if (!sprite) continue;
        sprite->setPosition(p.position);
        addChild(sprite);
    }
}

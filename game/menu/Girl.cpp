/*
 * Turns the clothes archive into a drawable figure in two stages. At loading, the JSON list
 * becomes six dictionaries of parts, each record checked in full before it is stored in
 * GameDataManager. Later a figure works out two arrays, the part worn in each slot and the slots
 * to leave out, and redraw rebuilds its children from them, looking each part up by slot and id.
 * The stored catalogue is therefore shared by all figures, and a figure drawn before it is loaded
 * finds no pieces.
 */
#include "menu/Girl.h"

#include <cmath>
#include <set>
#include <string>

#include "actions/CCAction.h"
#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "app/GameDataManager.h"
#include "app/GameSaveInfos.h"
#include "director/CCDirector.h"
#include "platform/SystemLog.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureCache.h"
#include "sprites/CCAnimate.h"
#include "sprites/CCAnimation.h"
#include "sprites/CCSpriteFrame.h"
#include "support/CCArray.h"
#include "support/NSData.h"
#include "support/NSDictionary.h"
#include "support/Value.h"

namespace {

std::string clothesArchivePath() { return resourceArchivePath(kClothesArchiveName); }

// %g drops trailing zeros, so the point (12.5, 3) gives "{12.5, 3}".
std::string pointText(CGPoint p) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "{%g, %g}", p.x, p.y);
    return buf;
}

// An animation needs sprite frames rather than textures, so the frame's rectangle spans the whole
// picture from its origin. A picture that cannot be had gives nil, which the caller has to check.
CCSpriteFrame* wholeTextureFrame(const std::string& member) {
    CCTexture2D* t = addArchiveTextureName(CCTextureCache::sharedTextureCache(), member, clothesArchivePath());
    if (!t) return nullptr;
    CGRect rect = CGRectZero;
    rect.size = t->contentSize();
    return CCSpriteFrame::frameWithTexture(t, rect);
}

// A finite number within the bounds a figure can use; anything else refuses the record.
bool readCoordinate(const Value& v, double limit, double* out) {
    if (!v.isNumber()) return false;
    const double d = v.doubleValue();
    // The finite test is needed beside the limit: a NaN compares false with everything and would
    // pass the range check alone. On refusal *out keeps its old value.
    if (!std::isfinite(d) || std::fabs(d) > limit) return false;
    *out = d;
    return true;
}

// These bounds are checked on the wide values first, which makes the later narrowing to int32_t
// and float harmless: even the largest cost, 100000000, fits in 32 bits.
constexpr double kGirlMaxCoordinate = 100000;
constexpr int64_t kMaxPartId = 1000000;
constexpr int64_t kMaxCost = 100000000;
constexpr int64_t kMaxDepth = 10000;

// One record as a part, or nil when it is not a sound record.
GirlPartInfo* partFromRecord(const Value& r) {
    if (!r.isDictionary()) return nullptr;
    const Value &id = r["id"], &type = r["type"], &cost = r["cost"], &pieces = r["pieces"];
    if (!id.isInteger() || !type.isInteger()) return nullptr;
    if (id.longLongValue() < 0 || id.longLongValue() > kMaxPartId) return nullptr;
    // The type later indexes the six dictionaries without another check, so this range test is
    // what keeps that access in bounds.
    if (type.longLongValue() < 0 || type.longLongValue() >= Girl::kSlots) return nullptr;
    int32_t price = 0;
    // A null cost leaves the price at 0, whereas a cost that is given but negative, too large or
    // not an integer refuses the whole record.
    if (!cost.isNull()) {
        if (!cost.isInteger() || cost.longLongValue() < 0 || cost.longLongValue() > kMaxCost) return nullptr;
        price = static_cast<int32_t>(cost.longLongValue());
    }
    // An accepted part has 1 to 16 pieces; an empty list is refused as well.
    if (!pieces.isArray() || pieces.size() == 0 || pieces.size() > kMaxClothesPieces) return nullptr;
    CCArray* list = CCArray::arrayWithCapacity(static_cast<uint32_t>(pieces.size()));
    for (const Value& p : pieces.asArray()) {
        // One bad piece refuses the whole part instead of being dropped, because a piece's place
        // in the list gives its picture number in addPieces and a gap would shift the pictures
        // after it.
        if (!p.isDictionary() || !p["z"].isInteger()) return nullptr;
        const long long depth = p["z"].longLongValue();
        if (depth < -kMaxDepth || depth > kMaxDepth) return nullptr;
        const int32_t z = static_cast<int32_t>(depth);
        double x = 0, y = 0;
        if (!readCoordinate(p["x"], kGirlMaxCoordinate, &x) || !readCoordinate(p["y"], kGirlMaxCoordinate, &y)) return nullptr;
        list->addObject(GirlSpritePieceDrawingInfo::infoWith(z, CGPoint(static_cast<float>(x), static_cast<float>(y))));
    }
    // Created only once every check has passed, so the early returns above have no half-filled
    // part to release.
    GirlPartInfo* info = new GirlPartInfo();
    info->autorelease();
    info->setSpritePiece(list);
    info->partID = static_cast<int32_t>(id.longLongValue());
    info->partType = static_cast<int32_t>(type.longLongValue());
    info->pieceCount = static_cast<int32_t>(list->count());
    info->partCost = price;
    return info;
}

}  // namespace

// ---- records -------------------------------------------------------------------------------------------

GirlSpritePieceDrawingInfo* GirlSpritePieceDrawingInfo::infoWith(int32_t z, CGPoint position) {
    // The result is autoreleased: the caller must put it in a container or retain it to keep it.
    auto* info = new GirlSpritePieceDrawingInfo();
    info->z = z;
    info->position = position;
    info->autorelease();
    return info;
}

std::string GirlSpritePieceDrawingInfo::description() const { return pointText(position) + ", " + std::to_string(z); }

// Starts with an empty array, so spritePiece() can be walked before setSpritePiece is called.
GirlPartInfo::GirlPartInfo() : _spritePiece(CCArray::array()) {}

// ---- the catalogue -------------------------------------------------------------------------------------

CCArray* clothesInfosFromBytes(const uint8_t* bytes, std::size_t length, bool* ok, std::size_t* skipped) {
    // The six dictionaries exist before anything is parsed, so the early return on unreadable
    // bytes still hands back a catalogue that can be indexed by part type.
    CCArray* out = CCArray::arrayWithCapacity(Girl::kSlots);
    for (int t = 0; t < Girl::kSlots; ++t) out->addObject(NSMutableDictionary::dictionary());
    if (skipped) *skipped = 0;
    bool parsed = false;
    const Value list = bytes && length > 0
                           ? Value::fromJSONString(std::string_view(reinterpret_cast<const char*>(bytes), length), &parsed)
                           : Value();
    // Only the outer list decides ok; bad records inside it are counted in *skipped and leave ok
    // true.
    if (ok) *ok = parsed && list.isArray();
    if (!list.isArray()) return out;
    std::set<int32_t> seen;
    std::size_t read = 0, bad = 0;
    for (const Value& r : list.asArray()) {
        // The post-increment makes the test true at the 4097th record. With 5000 records, the
        // first 4096 are read and the other 904 are added to the skipped count in one go.
        if (read++ == kMaxClothesRecords) {
            bad += list.size() - kMaxClothesRecords;
            break;
        }
        GirlPartInfo* info = partFromRecord(r);
        // The first sound record with an id wins. The id is noted only if the record itself was
        // accepted, so a malformed record does not block a later good one with the same id.
        if (!info || !seen.insert(info->partID).second) {  // ids are unique across all types
            ++bad;
            continue;
        }
        static_cast<NSMutableDictionary*>(out->objectAtIndex(static_cast<uint32_t>(info->partType)))
            ->setObject(info, GameDataManager::clothesKey(info->partID));
    }
    if (skipped) *skipped = bad;
    return out;
}

// A part id of -1, an empty slot, finds nothing, since negative ids are refused when the catalogue
// is read. A type outside the array also gives nil.
GirlPartInfo* clothesInfoOf(int32_t partType, int32_t partId) {
    CCArray* all = GameDataManager::singleton()->allClothesInfos();
    if (!all || partType < 0 || static_cast<uint32_t>(partType) >= all->count()) return nullptr;
    auto* byId = dynamic_cast<NSDictionary*>(all->objectAtIndex(static_cast<uint32_t>(partType)));
    return byId ? dynamic_cast<GirlPartInfo*>(byId->objectForKey(GameDataManager::clothesKey(partId))) : nullptr;
}

bool loadClothesInfos() {
    NSData* data = ArchiveLoader::singleton()->getData(kClothesCatalogueMember, clothesArchivePath());
    bool ok = false;
    std::size_t skipped = 0;
    // A missing member is passed on as nil with length 0, which takes the same path as unreadable
    // bytes and gives six empty dictionaries.
    CCArray* infos = clothesInfosFromBytes(data ? data->bytes() : nullptr, data ? data->length() : 0, &ok, &skipped);
    // Stored even after a failure, so lookups afterwards work on empty dictionaries rather than on
    // whatever was there before.
    GameDataManager::singleton()->setAllClothesInfos(infos);
    if (!ok) platform::systemLogf("the clothes catalogue %s of %s cannot be read", kClothesCatalogueMember, kClothesArchiveName);
    else if (skipped > 0) platform::systemLogf("the clothes catalogue: %zu records skipped", skipped);
    return ok;
}

// ---- the figure ----------------------------------------------------------------------------------------

std::string Girl::memberName(const std::string& image, bool big, float contentScale) {
    // The small figure at scale 2 shares the "Clothes/" folder with the big figure at scale 1;
    // only big at scale 2 uses "Clothes-hd/" and only small at scale 1 uses "ClothesSmall/".
    const bool hd = contentScale == 2;
    if (big) return (hd ? "Clothes-hd/" : "Clothes/") + image;
    return (hd ? "Clothes/" : "ClothesSmall/") + image;
}

std::string Girl::memberName(const std::string& image) const {
    return memberName(image, _girlIsBig, CCDirector::sharedDirector()->contentScaleFactor());
}

bool Girl::initBigGirl() { return initGirl(true); }
bool Girl::initSmallGirl() { return initGirl(false); }

bool Girl::initGirl(bool big) {
    // Set before the first memberName call, which reads it to choose the picture folder; addPieces
    // reads it too for the scale.
    _girlIsBig = big;
    // The body; without it the figure is an empty sprite that still carries the pieces.
    CCTexture2D* body = addArchiveTextureName(CCTextureCache::sharedTextureCache(), memberName("shenzi.png"), clothesArchivePath());
    if (!initWithTexture(body)) return false;
    refresh();
    return true;
}

void Girl::refresh() {
    GameSaveInfos* save = GameDataManager::singleton()->saveInfo();
    int32_t worn[kSlots];
    // Without a save the default part of each slot is worn.
    for (int s = 0; s < kSlots; ++s) worn[s] = save ? save->clothesCurrentWearing(s) : GameSaveInfos::defaultIDOfPart(s);
    // -1 in slot 2 means no suit; any other id hides slots 0 and 1, even if the catalogue has no
    // such suit.
    const bool suit = worn[2] != -1;
    const bool skip[kSlots] = {suit, suit, false, false, false, false};
    redraw(worn, skip);
}

void Girl::changePart(int32_t partType, int32_t partId) {
    // An unknown slot shows the saved set again, which also ends an earlier try-on.
    if (partType < 0 || partType >= kSlots) return refresh();
    GameSaveInfos* save = GameDataManager::singleton()->saveInfo();
    int32_t worn[kSlots];
    for (int s = 0; s < kSlots; ++s) worn[s] = save ? save->clothesCurrentWearing(s) : GameSaveInfos::defaultIDOfPart(s);
    // Tells whether the saved set has a suit; it matters only when the part tried on is not itself
    // a suit.
    const bool suit = worn[2] != -1;
    worn[partType] = partId;
    bool skip[kSlots] = {false, false, false, false, false, false};
    if (partType == 2) {
        // Trying on suit -1 means taking the suit off, so the saved ornament and garment come back
        // into view.
        skip[0] = skip[1] = partId != -1;
    } else if (partType == 0 || partType == 1) {
        // With a suit saved, trying garment 7 draws slots 0, 1, 3, 4 and 5: the saved ornament
        // returns along with the garment.
        skip[2] = suit;  // the tried ornament or garment shows instead of the suit
    } else {
        skip[0] = skip[1] = suit;
    }
    redraw(worn, skip);
}

void Girl::redraw(const int32_t (&worn)[kSlots], const bool (&skip)[kSlots]) {
    // The old pieces go first, with cleanup so that a face's endless blink action stops along with
    // its sprite.
    removeAllChildrenWithCleanup(true);
    _drawnSlots.clear();
    for (int s = 0; s < kSlots; ++s) {
        if (skip[s]) continue;
        // Noted before the pieces are looked up, so a slot whose part draws nothing is still
        // listed.
        _drawnSlots.push_back(s);
        addPieces(s, worn[s]);
    }
}

void Girl::addPieces(int32_t slot, int32_t partId) {
    GirlPartInfo* info = clothesInfoOf(slot, partId);
    if (!info || !info->spritePiece()) return;
    // The catalogue's places are in the big figure's authoring units. An x of 100 lands at 43 on
    // the big figure and at 21.5 on the small one.
    const float scale = _girlIsBig ? kBigScale : kSmallScale;
    CCArray* pieces = info->spritePiece();
    for (uint32_t k = 0; k < pieces->count(); ++k) {
        auto* piece = dynamic_cast<GirlSpritePieceDrawingInfo*>(pieces->objectAtIndex(k));
        if (!piece) continue;
        // Picture numbers start at 1 while k starts at 0: the first piece of part 7 is "7-1.png".
        const std::string image = std::to_string(partId) + "-" + std::to_string(k + 1) + ".png";
        CCSprite* sprite = spriteWithArchName(memberName(image), clothesArchivePath());
        // A missing picture costs only this piece; the later ones keep their own numbers because k
        // still advances.
        if (!sprite) continue;
        sprite->setPosition(CGPoint(piece->position.x * scale, piece->position.y * scale));
        // All slots' pieces are children of the same sprite, so their catalogue depth decides what
        // covers what, not the slot order.
        addChild(sprite, piece->z);
        if (slot != 5) continue;
        // The face blinks twice every 4.7 s.
        CCSpriteFrame* own = wholeTextureFrame(memberName(image));
        // The blink picture is named as a second piece of the face would be: face 3 shows
        // "3-1.png" and blinks with "3-2.png".
        CCSpriteFrame* blink = wholeTextureFrame(memberName(std::to_string(partId) + "-2.png"));
        // Without both pictures the face stays drawn but does not move.
        if (!own || !blink) continue;
        std::vector<CCAnimationFrame*> frames;
        CCSpriteFrame* order[4] = {own, blink, own, blink};
        for (int i = 0; i < 4; ++i) {
            auto* f = new CCAnimationFrame();
            // The units are multiplied by 0.1 s: 4 s of the own picture, 0.2 s of blink, 0.3 s own
            // and 0.2 s of blink.
            f->initWithSpriteFrame(order[i], static_cast<float>(kBlinkUnits[i]), nullptr);
            f->autorelease();
            frames.push_back(f);
        }
        CCAnimation* animation = CCAnimation::animationWithAnimationFrames(frames, kBlinkUnit, 1);
        sprite->runAction(CCRepeatForever::actionWithAction(CCAnimate::actionWithAnimation(animation)));
    }
}

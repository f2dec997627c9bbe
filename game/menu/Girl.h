// The dress-up girl: a figure made of the body picture and, on top, the pieces of every part she wears,
// each piece at its own place and depth. Big in the street's screens, small in the level grid's corner.
// The parts come from the clothes catalogue (`GameDataManager::allClothesInfos`: six dictionaries, index =
// part type, keyed by `GameDataManager::clothesKey` of the part id); the pictures from "clothes.ar".
//
//   Girl* g = Girl::smallGirl();        // the saved worn set
//   g->changePart(1, 7);                // try garment 7 on (nothing saved)
//   g->refresh();                       // back to the saved worn set
//
// Slots: 0 head ornament, 1 garment, 2 suit, 3 glasses, 4 hairstyle, 5 face. While a suit is worn the head
// ornament and garment are not drawn. A worn id missing from the catalogue draws nothing in its slot.
//
// The catalogue: "clothes.json" in "clothes.ar", a JSON list of {"id", "type", "cost", "pieces": [{"z", "x",
// "y"}]} (x, y in the big figure's authoring units from the body's lower-left corner). `loadClothesInfos`
// reads it at start-up; records that are malformed, of an unknown type, repeating an id or with too many
// pieces are skipped, and reading stops after kMaxClothesRecords records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "math/CGGeometry.h"
#include "sprites/CCSprite.h"
#include "support/NSObject.h"

class CCArray;

class GirlSpritePieceDrawingInfo : public NSObject {
public:
    static GirlSpritePieceDrawingInfo* infoWith(int32_t z, CGPoint position);

    int32_t z = 0;
    CGPoint position = CGPointZero;  // authoring units of the big figure

    // "{x, y}, z".
    std::string description() const override;
};

class GirlPartInfo : public NSObject {
public:
    GirlPartInfo();

    CCArray* spritePiece() const { return _spritePiece; }
    void setSpritePiece(CCArray* pieces) { _spritePiece = pieces; }

    int32_t partType = 0;
    int32_t partID = 0;
    int32_t pieceCount = 0;
    int32_t partCost = 0;

private:
    Ref<CCArray> _spritePiece;
};

class Girl : public CCSprite {
public:
    static constexpr int kSlots = 6;
    static constexpr float kBigScale = 0.43f;
    static constexpr float kSmallScale = 0.215f;
    // The blink of a face piece: units of 0.1 s for the own picture, the blink picture, the own picture,
    // the blink picture again.
    static constexpr float kBlinkUnit = 0.1f;
    static constexpr int kBlinkUnits[4] = {40, 2, 3, 2};

    static Girl* bigGirl() { return obelCreate<Girl>([](Girl* g) { return g->initBigGirl(); }); }
    static Girl* smallGirl() { return obelCreate<Girl>([](Girl* g) { return g->initSmallGirl(); }); }

    virtual bool initBigGirl();
    virtual bool initSmallGirl();

    // Redraws the saved worn set.
    void refresh();
    // Redraws the saved worn set with part `partId` shown in slot `partType` instead (a try-on).
    void changePart(int32_t partType, int32_t partId);

    bool girlIsBig() const { return _girlIsBig; }
    // The slots the last redraw visited (not skipped for a suit), in order.
    const std::vector<int32_t>& drawnSlots() const { return _drawnSlots; }
    // The archive member of a picture for the figure's size at the current content scale.
    std::string memberName(const std::string& image) const;
    static std::string memberName(const std::string& image, bool big, float contentScale);

private:
    bool initGirl(bool big);
    // worn[s] is the part of slot s; skip[s] leaves a slot out.
    void redraw(const int32_t (&worn)[kSlots], const bool (&skip)[kSlots]);
    void addPieces(int32_t slot, int32_t partId);

    bool _girlIsBig = false;
    std::vector<int32_t> _drawnSlots;
};

// ---- the clothes catalogue ------------------------------------------------------------------------------

inline constexpr const char* kClothesArchiveName = "clothes.ar";
inline constexpr const char* kClothesCatalogueMember = "clothes.json";
// Caps against absurd files: records read, pieces a part.
inline constexpr std::size_t kMaxClothesRecords = 4096;
inline constexpr std::size_t kMaxClothesPieces = 16;

// The catalogue from the bytes of "clothes.json": six dictionaries (index = part type) keyed "clk<id>".
// Bad records are skipped (their count in *skipped); bytes that are not a JSON list give six empty
// dictionaries and *ok false. Never nil.
CCArray* clothesInfosFromBytes(const uint8_t* bytes, std::size_t length, bool* ok = nullptr, std::size_t* skipped = nullptr);
// The catalogue record of a part, or nil.
GirlPartInfo* clothesInfoOf(int32_t partType, int32_t partId);
// Reads "clothes.json" from the open "clothes.ar" into `GameDataManager::setAllClothesInfos`; false (and a
// log line) when the member is missing or does not parse, in which case the catalogue is six empty
// dictionaries and every figure shows the body alone.
bool loadClothesInfos();

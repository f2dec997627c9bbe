/*
 * Turns a level that is being left into bytes and rebuilds it from them. Writing puts down the
 * header as given and adds the payload its kind calls for; the range checks are all on the reading
 * side. Reading takes the header first, because the kind found there decides how the remaining
 * bytes are checked and decoded. Both directions must keep the same field order and sizes.
 */
#include "flow/StreetSavePack.h"

#include <cmath>
#include <limits>
#include <vector>

#include "app/LevelCounts.h"
#include "platform/ByteOrder.h"
#include "support/NSKeyedArchiver.h"

namespace {
// The scene's modes a stored level can run in: classic 0, survival 1 and 2, world 4 (not 3, the return
// itself).
bool isPlayMode(int32_t mode) { return mode == 0 || mode == 1 || mode == 2 || mode == 4; }

// Always returns false, so a check can give its reason and fail in one statement. A null `why`
// drops the reason.
bool refuse(std::string* why, const std::string& reason) {
    if (why) *why = reason;
    return false;
}

// A finished level's record as the level writes it: stars 0 to 3, every count and score 0 or more, a level
// of the level tables, a finite gun. The reason names the first field out of its range.
bool recordInRange(const WinFailLayerInfos& r, std::string* why) {
    // Both bounds are inclusive.
    struct Field {
        const char* name;
        int32_t value, lo, hi;
    };
    // The largest int32, so for fields with this upper bound only a negative value fails.
    constexpr int32_t kTop = std::numeric_limits<int32_t>::max();
    const Field fields[] = {{"stars", r.star, 0, 3},           {"bonus score", r.bonusScore, 0, kTop},
                            {"play time", r.gameTime, 0, kTop}, {"bonus drops", r.vipGifts, 0, kTop},
                            {"combo", r.maxCombo, 0, kTop},     {"chain", r.maxSysCombo, 0, kTop},
                            {"gold", r.gold, 0, kTop},          {"score", r.score, 0, kTop},
                            {"pack", r.pack, 0, kClassicPackCount - 1},
                            {"level", r.level, 0, kLevelsPerClassicPack - 1}};
    // The table's order decides which bad field is reported. Stars of 4 with gold of -1 give "the
    // finished level's stars 4 is out of range: must be from 0 to 3", and the gold is not
    // mentioned.
    for (const Field& f : fields)
        if (f.value < f.lo || f.value > f.hi)
            return refuse(why, std::string("the finished level's ") + f.name + " " + std::to_string(f.value) + " is out of range: must be from " +
                                   std::to_string(f.lo) + " to " + std::to_string(f.hi));
    // NaN and infinity need their own test, since the table above holds only integers.
    if (!std::isfinite(r.gunAngle) || !std::isfinite(r.gunPosition.x) || !std::isfinite(r.gunPosition.y))
        return refuse(why, "the finished level's gun is not a finite angle and position");
    return true;
}
}  // namespace

NSData* StreetSavePack::dataWith(int32_t pack, int32_t level, int32_t mode, int32_t kind,
                                 const WinFailLayerInfos& info, GameLayerSavePack* save) {
    std::vector<uint8_t> bytes;
    // Only sets memory aside to spare regrowth; a longer archive still fits, as the vector grows.
    bytes.reserve(5000);
    // These four writes land at offsets 0, 4, 8 and 12, where readHeader looks for them.
    platform::appendLE32(bytes, static_cast<uint32_t>(pack));
    platform::appendLE32(bytes, static_cast<uint32_t>(level));
    platform::appendLE32(bytes, static_cast<uint32_t>(mode));
    platform::appendLE32(bytes, static_cast<uint32_t>(kind));
    if (kind == kKindWon || kind == kKindFailed) {
        // The fixed-size record brings the data to 16 + 60 = 76 bytes, the exact length read()
        // demands.
        uint8_t record[WinFailLayerInfos::kByteSize];
        info.writeBytes(record);
        bytes.insert(bytes.end(), record, record + sizeof record);
    } else if (kind == kKindInPlay && save) {
        if (NSData* archive = NSKeyedArchiver::archivedDataWithRootObject(save))
            bytes.insert(bytes.end(), archive->bytes(), archive->bytes() + archive->length());
    }
    return NSData::dataWithVector(std::move(bytes));
}

// Writes to `out` only after the checks pass. The kind is handed over unchecked, so a caller that
// needs a usable one must test it.
bool StreetSavePack::readHeader(const uint8_t* bytes, std::size_t length, StreetSavePack* out) {
    if (!bytes || length < kHeaderSize || !out) return false;
    const int32_t p = platform::readLEInt32(bytes), l = platform::readLEInt32(bytes + 4), m = platform::readLEInt32(bytes + 8);
    // The values are signed, so the lower bounds matter: bytes FF FF FF FF read as -1 and are
    // refused.
    if (p < 0 || p >= kClassicPackCount || l < 0 || l >= kLevelsPerClassicPack || !isPlayMode(m)) return false;
    out->pack = p;
    out->level = l;
    out->mode = m;
    out->kind = platform::readLEInt32(bytes + 12);
    return true;
}

bool StreetSavePack::read(const uint8_t* bytes, std::size_t length, StreetSavePack* out, std::string* why) {
    if (!out) return false;
    // Filled aside and copied to `out` at the very end, so a refused read leaves the caller's
    // object as it was.
    StreetSavePack s;
    // Tested ahead of readHeader, which would also refuse short data, so that the reason tells the
    // two cases apart. It also keeps the `length - kHeaderSize` below from wrapping around.
    if (!bytes || length < kHeaderSize) return refuse(why, "fewer than 16 bytes");
    if (!readHeader(bytes, length, &s)) return refuse(why, "no level or mode of a level");
    switch (s.kind) {
        case kKindWon:
        case kKindFailed:
            // Longer data is refused too, not cut to size.
            if (length != kEndRecordSize) return refuse(why, "a finished level's record is not 76 bytes");
            if (!WinFailLayerInfos::readBytes(bytes + kHeaderSize, length - kHeaderSize, &s.info))
                return refuse(why, "a finished level's record cannot be read");
            // Its stars, score and gold go into the player's record: checked as a save's are.
            if (!recordInRange(s.info, why)) return false;
            break;
        case kKindInPlay: {
            NSObject* root = NSKeyedUnarchiver::unarchiveObjectWithBytes(bytes + kHeaderSize, length - kHeaderSize);
            // The cast gives null for a missing root and for a root of another class, so one test
            // covers both.
            s.save = dynamic_cast<GameLayerSavePack*>(root);
            if (!s.save) return refuse(why, "the level in progress does not decode");
            break;
        }
        default: return refuse(why, "a kind that holds no level");
    }
    *out = s;
    return true;
}

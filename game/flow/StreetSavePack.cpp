#include "flow/StreetSavePack.h"

#include <vector>

#include "support/NSKeyedArchiver.h"

namespace {
int32_t readInt32LE(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

void writeInt32LE(std::vector<uint8_t>& out, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// The scene's modes a stored level can run in: classic 0, survival 1 and 2, world 4 (not 3, the return
// itself).
bool isPlayMode(int32_t mode) { return mode == 0 || mode == 1 || mode == 2 || mode == 4; }

bool refuse(std::string* why, const char* reason) {
    if (why) *why = reason;
    return false;
}
}  // namespace

NSData* StreetSavePack::dataWith(int32_t pack, int32_t level, int32_t mode, int32_t kind,
                                 const WinFailLayerInfos& info, GameLayerSavePack* save) {
    std::vector<uint8_t> bytes;
    bytes.reserve(5000);
    writeInt32LE(bytes, pack);
    writeInt32LE(bytes, level);
    writeInt32LE(bytes, mode);
    writeInt32LE(bytes, kind);
    if (kind == kKindWon || kind == kKindFailed) {
        uint8_t record[WinFailLayerInfos::kByteSize];
        info.writeBytes(record);
        bytes.insert(bytes.end(), record, record + sizeof record);
    } else if (kind == kKindInPlay && save) {
        if (NSData* archive = NSKeyedArchiver::archivedDataWithRootObject(save))
            bytes.insert(bytes.end(), archive->bytes(), archive->bytes() + archive->length());
    }
    return NSData::dataWithVector(std::move(bytes));
}

bool StreetSavePack::readHeader(const uint8_t* bytes, std::size_t length, StreetSavePack* out) {
    if (!bytes || length < kHeaderSize || !out) return false;
    const int32_t p = readInt32LE(bytes), l = readInt32LE(bytes + 4), m = readInt32LE(bytes + 8);
    if (p < 0 || p > 9 || l < 0 || l > 24 || !isPlayMode(m)) return false;
    out->pack = p;
    out->level = l;
    out->mode = m;
    out->kind = readInt32LE(bytes + 12);
    return true;
}

bool StreetSavePack::read(const uint8_t* bytes, std::size_t length, StreetSavePack* out, std::string* why) {
    if (!out) return false;
    StreetSavePack s;
    if (!bytes || length < kHeaderSize) return refuse(why, "fewer than 16 bytes");
    if (!readHeader(bytes, length, &s)) return refuse(why, "no level or mode of a level");
    switch (s.kind) {
        case kKindWon:
        case kKindFailed:
            if (length != kEndRecordSize) return refuse(why, "a finished level's record is not 76 bytes");
            if (!WinFailLayerInfos::readBytes(bytes + kHeaderSize, length - kHeaderSize, &s.info))
                return refuse(why, "a finished level's record cannot be read");
            break;
        case kKindInPlay: {
            NSObject* root = NSKeyedUnarchiver::unarchiveObjectWithBytes(bytes + kHeaderSize, length - kHeaderSize);
            s.save = dynamic_cast<GameLayerSavePack*>(root);
            if (!s.save) return refuse(why, "the level in progress does not decode");
            break;
        }
        default: return refuse(why, "a kind that holds no level");
    }
    *out = s;
    return true;
}

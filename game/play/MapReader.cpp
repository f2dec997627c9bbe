/*
 * Turns a level's path file into two lists of evenly spaced samples plus the places and tunnels
 * that go with them. Work comes in two stages: the init methods parse and map the points, then
 * comput walks the Bezier segments, fills the sample arrays and pairs tunnel ends into Shadow
 * objects. Lookups such as infoOf and inShadow read those results, so they are useful only after
 * comput. Problems go through fail, which keeps the first reason; init still succeeds and comput
 * then answers false. Sampling appends to arrays created in init, so it should run once per init.
 */
#include "play/MapReader.h"

#include <cmath>
#include <cstdio>

#include "actions/CCActionCatmullRom.h"
#include "app/ArchiveLoader.h"
#include "app/DataValues.h"
#include "app/MapDiffcultyReader.h"
#include "app/NewGameModeReader.h"
#include "director/CCDirector.h"
#include "math/CGPointExtension.h"
#include "platform/SystemLog.h"
#include "play/Bezier.h"
#include "play/ObelPointInfo.h"
#include "play/Shadow.h"
#include "render/CCDrawingPrimitives.h"
#include "support/CCArray.h"
#include "support/NSData.h"
#include "support/NSValue.h"
#include "support/Value.h"

namespace {

// A missing coordinate reads as 0, so an absent point becomes design (0, 0), which is then mapped
// like any other.
CGPoint readPoint(const Value& v) { return ccp(definitionFloat(v["x"]), definitionFloat(v["y"])); }

// The sampler's angles: radians of the tangent to readerDegrees.
float readerDegrees(float radians) { return static_cast<float>(radians * 180.0 / M_PI); }

bool finitePoint(CGPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

std::string levelPathFileName(int32_t pack, int32_t level) {
    // Four ints of at most 11 characters each, 7 fixed characters and the terminator need 52
    // bytes, so 64 cannot truncate.
    char name[64];
    std::snprintf(name, sizeof name, "%d-%d/%d-%d.txt", static_cast<int>(pack), static_cast<int>(level),
                  static_cast<int>(pack), static_cast<int>(level));
    return name;
}

CGPoint MapReader::mapDesignPoint(CGPoint design, float windowHeight) {
    // The design centre (384, 512) maps to (160, 240), or to (160, 284) on a 568-point window: the
    // taller window only shifts everything up by 44 points, without stretching. Any other height
    // uses the first mapping.
    const float y = windowHeight == 568.0f ? design.y * 0.47f + 43.36f : design.y * 0.47f - 0.64f;
    return ccp(design.x * 0.47f - 20.48f, y);
}

// The fields one path's sampling uses.
struct MapReader::PathFields {
    // The pointers are borrowed from the reader's own members and hold only until init replaces
    // those. The borders are pointers to the Refs themselves, so that computPath can fill them in.
    CCPointArray* anchors;
    CCArray* samples;
    CCArray* ends;
    CCArray* tunnels;
    bool reverse;
    Ref<ObelPointInfo>* borderStart;
    Ref<ObelPointInfo>* borderEnd;
};

MapReader::PathFields MapReader::fieldsOf(int path) {
    // Any number other than 1 selects path 2, as in the lookups below.
    if (path == 1)
        return {_anchorPoints1, _nodeInfos1, _shadowStartEndPositions1, _shadow1, _reverse1, &_borderStart1, &_borderEnd1};
    return {_anchorPoints2, _nodeInfos2, _shadowStartEndPositions2, _shadow2, _reverse2, &_borderStart2, &_borderEnd2};
}

MapReader::MapReader() = default;
MapReader::~MapReader() = default;

bool MapReader::initWithPack(int32_t pack, int32_t level) {
    NSData* data = ArchiveLoader::singleton()->getData(levelPathFileName(pack, level), resourceArchivePath("map.ar"));
    return initWithPathFileData(pack, level, data);
}

void MapReader::readPoints(const Value& list, CCPointArray* into, float windowHeight) const {
    for (const Value& v : list.asArray()) into->addControlPoint(mapDesignPoint(readPoint(v), windowHeight));
}

bool MapReader::initWithPathFileData(int32_t pack, int32_t level, const NSData* data) {
    if (!CCNode::init()) return false;
    // Set before anything can fail, because fail prints both numbers in its log line.
    _packNumber = pack;
    _levelNumber = level;

    Value file;
    // The size is checked before parsing, so an oversized file is never handed to the JSON parser.
    if (data && data->length() > 0 && data->length() <= kMaxPathFileBytes) {
        file = Value::fromJSONString(std::string_view(reinterpret_cast<const char*>(data->bytes()), data->length()));
    } else if (data && data->length() > kMaxPathFileBytes) {
        fail("the path file is larger than a path file may be");
    } else if (!data || data->length() == 0) {
        // Said apart from a broken file: a level number past the pack's last level lands here (the archive
        // gives empty data for a member it does not hold).
        fail("its path file is missing or empty");
    }
    // Malformed JSON records no error here; it leaves the path without anchors, and computPath
    // then refuses it for having fewer than five.
    if (!file.isDictionary()) file = Value();  // every key then reads as 0, empty or (0, 0)

    _newGameModeInfo = NewGameModeReader::getSingleton()->getNewGameModeInfoWithPack(pack, level);
    _mapDiffcultyInfo = MapDiffcultyReader::getSingleton()->getMapDiffcultyInfoWithPack(pack, level);

    // The capacities are starting room, not limits; the limits are the kMax constants. Fresh
    // arrays also drop whatever an earlier init had read.
    _anchorPoints1 = CCPointArray::arrayWithCapacity(30);
    _anchorPoints2 = CCPointArray::arrayWithCapacity(30);
    _shadowPicPositions = CCPointArray::arrayWithCapacity(5);
    _shadowStartEndPositions1 = CCArray::arrayWithCapacity(16);
    _shadowStartEndPositions2 = CCArray::arrayWithCapacity(16);
    _nodeInfos1 = CCArray::arrayWithCapacity(10000);
    _nodeInfos2 = CCArray::arrayWithCapacity(10000);
    _shadow1 = CCArray::arrayWithCapacity(5);
    _shadow2 = CCArray::arrayWithCapacity(5);
    _gifts = CCArray::arrayWithCapacity(5);
    _nowhere = Ref<ObelPointInfo>::adopt(new ObelPointInfo());
    _obelPosition = _bossPos_ = _basePos_ = _endHolePosition1 = _endHolePosition2 = CGPointZero;
    _reverse1 = _reverse2 = false;
    _overlayMax = 0.705f;

    const float height = CCDirector::sharedDirector()->winSize().height;
    _pathCount = file["path_count"].intValue();
    const Value& anchors1 = file["anchor_points1"];
    const Value& anchors2 = file["anchor_points2"];
    // Both counts are checked before either list is read, so one oversized path leaves both empty.
    // Reading goes on after the failure, and the other places are still filled in.
    if (anchors1.size() > kMaxAnchorPoints || anchors2.size() > kMaxAnchorPoints) {
        fail("a path has more anchor points than a path may have");
    } else {
        readPoints(anchors1, _anchorPoints1, height);
        readPoints(anchors2, _anchorPoints2, height);
    }
    _obelPosition = mapDesignPoint(readPoint(file["obel_pos"]), height);
    _bossPos_ = mapDesignPoint(readPoint(file["boss_pos"]), height);
    _basePos_ = mapDesignPoint(readPoint(file["base_pos"]), height);
    _endHolePosition1 = mapDesignPoint(readPoint(file["end_pos1"]), height);
    if (_pathCount == 2) _endHolePosition2 = mapDesignPoint(readPoint(file["end_pos2"]), height);
    for (const Value& v : file["gift_points"].asArray())
        _gifts->addObject(NSValue::valueWithCGPoint(mapDesignPoint(readPoint(v), height)));
    readPoints(file["shadow_points"], _shadowPicPositions, height);
    // A picture count beyond the positions given would place pictures nowhere (and without bound).
    const int32_t pictures = file["shadow_count"].intValue();
    // With 3 positions, a count of 5 becomes 3 and a count of -1 becomes 0.
    _shadowPicCount = pictures < 0 ? 0 : std::min<int32_t>(pictures, static_cast<int32_t>(_shadowPicPositions->count()));
    const Value& ends1 = file["shadow_start_end_points"];
    const Value& ends2 = file["shadow2_start_end_points"];
    if (ends1.size() > kMaxTunnelEndsPerPath || ends2.size() > kMaxTunnelEndsPerPath) {
        fail("a path has more tunnel ends than a path may have");
    } else {
        // Each end starts without a sample; computPath offers it the samples later.
        for (const Value& v : ends1.asArray())
            _shadowStartEndPositions1->addObject(ShadowPointInfo::infoWithPosition(mapDesignPoint(readPoint(v), height)));
        for (const Value& v : ends2.asArray())
            _shadowStartEndPositions2->addObject(ShadowPointInfo::infoWithPosition(mapDesignPoint(readPoint(v), height)));
    }
    _reverse1 = _mapDiffcultyInfo->path1Reverse();
    // A level without a second path keeps _reverse2 false and its second end hole at (0, 0).
    if (_pathCount == 2) _reverse2 = _mapDiffcultyInfo->path2Reverse();
    return true;
}

bool MapReader::fail(const std::string& why) {
    // Only the first reason is kept and logged, since later failures usually follow from it. The
    // answer is false so that callers can write "return fail(...)".
    if (_loadError.empty()) {
        _loadError = why;
        platform::systemLogf("MapReader: level %d-%d cannot be played: %s", static_cast<int>(_packNumber),
                     static_cast<int>(_levelNumber), why.c_str());
    }
    return false;
}

bool MapReader::comput() {
    // An error from init or from an earlier run blocks sampling until the reader is replaced.
    if (!_loadError.empty()) return false;
    if (!computPath1()) return false;
    if (_pathCount == 2 && !computPath2()) return false;
    return true;
}

bool MapReader::computPath1() { return computPath(1); }
bool MapReader::computPath2() { return computPath(2); }

bool MapReader::computPath(int path) {
    PathFields f = fieldsOf(path);
    const char* name = path == 1 ? "path 1" : "path 2";
    const std::vector<CGPoint>& A = f.anchors->controlPoints();
    const long n = static_cast<long>(A.size());
    // Anchor 0 is not used; segments start at anchor 1 and share end points. Five anchors give one
    // segment (1 to 4), eight give two (1 to 4, 4 to 7), and leftovers that do not complete a
    // segment are ignored.
    if (n < 5) return fail(std::string(name) + " has fewer than five anchor points");

    // The turn from tangent to sample angle depends on whether the first segment ends higher than
    // it starts. The first kept sample fixes its sign for the whole path: with base -90, a first
    // tangent of 80 gives 80 - 90 = -10, and the opposite reading, -100, gives -100 + 90 = -10
    // too.
    const float base = f.anchors->getControlPointAtIndex(1).y < f.anchors->getControlPointAtIndex(4).y ? -90.0f : 90.0f;
    float offset = 0.0f;  // 0: not chosen yet (the base is ±90)
    float previous = 0.0f;
    for (long o = 1; o < n - 3; o += 3) {
        const float x0 = A[o].x, y0 = A[o].y, x1 = A[o + 1].x, y1 = A[o + 1].y;
        const float x2 = A[o + 2].x, y2 = A[o + 2].y, x3 = A[o + 3].x, y3 = A[o + 3].y;
        const double arc = bezierArcLength(x0, y0, x1, y1, x2, y2, x3, y3, 1.0f);
        // A NaN length would pass the comparison below, so it is refused first.
        if (!std::isfinite(arc)) return fail(std::string(name) + " has a segment of no finite length");
        // Checked before the length becomes a float and the step count an integer.
        if (arc > kMaxSamplesPerPath * 0.2 * 2) return fail(std::string(name) + " is longer than a path may be");
        const float L = static_cast<float>(arc);
        const float steps = L / 0.2f;
        // A length of 10.1 gives 50.5 steps, cut to 50, so samples lie about 0.202 apart.
        const int count = static_cast<int>(std::floor(steps));
        // Seeds the comparison angle with the tangent at the first step, so the path's first
        // sample is not mistaken for a flip.
        if (o == 1 && count >= 1) previous = readerDegrees(bezierTangentAngle(x0, y0, x1, y1, x2, y2, x3, y3, 1.0f / static_cast<float>(count)));
        // Only interior steps are sampled, so a segment shorter than two steps (0.4 points) adds
        // nothing.
        if (count < 2) continue;
        // Tests the most this segment could add, before any of it is stored.
        if (f.samples->count() + static_cast<uint32_t>(count - 1) > kMaxSamplesPerPath)
            return fail(std::string(name) + " is longer than a path may be");

        CGPoint lastKept = CGPointZero;  // (0, 0): none kept yet in this segment
        for (int i = 1; i < count; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(count);
            const CGPoint p = bezierPointAtLength(x0, y0, x1, y1, x2, y2, x3, y3, u, L);
            if (!finitePoint(p)) return fail(std::string(name) + " samples to a point that is not finite");
            // Drops a sample that lies more than a point from the last kept one, where neighbours
            // should be about 0.2 apart. A dropped sample does not move lastKept, and each new
            // segment starts without one.
            if (!(lastKept.x == 0.0f && lastKept.y == 0.0f) && ccPointDistance(lastKept, p) > 1.0f) continue;
            lastKept = p;
            float angle = readerDegrees(bezierTangentAngle(x0, y0, x1, y1, x2, y2, x3, y3, u));
            if (!std::isfinite(angle)) return fail(std::string(name) + " has a still point where it is sampled");
            const float diff = angle - previous;
            // Undoes half-turn jumps in the tangent angle: after 85, a reading of -89 differs by
            // -174 and becomes 91. Differences near a full turn fall outside the bands and stay,
            // as they mean the same direction.
            if (100.0f < diff && diff < 210.0f) angle -= 180.0f;
            else if (-210.0f < diff && diff < -100.0f) angle += 180.0f;
            if (offset == 0.0f) offset = angle >= 0.0f ? base : -base;
            float sampleAngle = angle + offset;
            if (f.reverse) sampleAngle += 180.0f;
            f.samples->addObject(ObelPointInfo::infoWithPosition(p, sampleAngle));
            const int32_t index = static_cast<int32_t>(f.samples->count()) - 1;
            // Every tunnel end sees every kept sample of its path, with the index that sample was
            // stored under.
            for (NSObject* end : *f.ends) static_cast<ShadowPointInfo*>(end)->offerSample(index, p);
            // Keeps the corrected tangent without offset or reversal, because the next raw tangent
            // is compared with it.
            previous = angle;
        }
    }
    // Tunnel ends in pairs: entrance, exit; an odd last end is ignored.
    const uint32_t m = f.ends->count();
    // Runs after all segments, when the ends have been offered every sample. Writing i + 1 < m
    // avoids the unsigned wrap that m - 1 would give for no ends.
    for (uint32_t i = 0; i + 1 < m; i += 2) {
        auto* entrance = static_cast<ShadowPointInfo*>(f.ends->objectAtIndex(i));
        auto* exit = static_cast<ShadowPointInfo*>(f.ends->objectAtIndex(i + 1));
        f.tunnels->addObject(Shadow::shadowStart(entrance->index(), exit->index()));
    }
    // Must come before the borders are taken from the first and last samples. Those are copies,
    // and adopt takes over the reference that copy returns.
    if (f.samples->count() == 0) return fail(std::string(name) + " gives no samples");
    *f.borderStart = Ref<ObelPointInfo>::adopt(static_cast<ObelPointInfo*>(f.samples->objectAtIndex(0)->copy()));
    *f.borderEnd = Ref<ObelPointInfo>::adopt(static_cast<ObelPointInfo*>(f.samples->lastObject()->copy()));
    return true;
}

ObelPointInfo* MapReader::infoOf(int32_t index, int32_t path) const {
    const bool first = path == 1;
    CCArray* samples = first ? _nodeInfos1 : _nodeInfos2;
    ObelPointInfo* start = first ? _borderStart1 : _borderStart2;
    ObelPointInfo* end = first ? _borderEnd1 : _borderEnd2;
    // Covers calls before comput and a path whose sampling failed midway: that one may hold
    // samples, but its borders were not set.
    if (!samples || samples->count() == 0 || !start || !end) return _nowhere;
    if (index < 0) return start;
    // The cast to unsigned is sound only because negative indices have already returned.
    if (static_cast<uint32_t>(index) >= samples->count()) return end;
    return static_cast<ObelPointInfo*>(samples->objectAtIndex(static_cast<uint32_t>(index)));
}

int32_t MapReader::lengthOfPath(int32_t path) const {
    CCArray* samples = path == 1 ? _nodeInfos1 : _nodeInfos2;
    return samples ? static_cast<int32_t>(samples->count()) : 0;
}

CCArray* MapReader::shadowOfPath(int32_t path) const { return path == 1 ? _shadow1 : _shadow2; }

bool MapReader::inShadow(int32_t path, int32_t index) const {
    CCArray* tunnels = shadowOfPath(path);
    // The array is null before init; after init but before comput it is empty, which also answers
    // false.
    if (!tunnels) return false;
    for (NSObject* s : *tunnels)
        if (static_cast<Shadow*>(s)->needLockTouch(index)) return true;
    return false;
}

void MapReader::draw() {
    // Drawing may happen before init has made the samples.
    if (!_nodeInfos1) return;
    CGPoint from = CGPointZero;
    for (uint32_t i = 0; i < _nodeInfos1->count(); i += 10) {
        const CGPoint to = static_cast<ObelPointInfo*>(_nodeInfos1->objectAtIndex(i))->position();
        ccStrokeSegment(from, to);
        from = to;
    }
}

// A level's paths and places, read from its path file "P-L/P-L.txt" in "map.ar" (JSON, authored in a
// 768 × 1024 design space) and sampled into path points about 0.2 points apart. A ball's place on a path
// is an index into its samples.
//
// Usage:
//   MapReader* map = obelCreate<MapReader>([&](MapReader* m) { return m->initWithPack(0, 1); });
//   if (!map->comput()) { /* the level cannot be played: map->loadError() says why */ }
//   ObelPointInfo* p = map->infoOf(index, 1);   // clamped to the path's first and last sample
//   map->inShadow(1, index);                   // inside a tunnel: cannot be hit
//
// Design points map to the window by x × 0.47 − 20.48 and y × 0.47 − 0.64 (y × 0.47 + 43.36 on a window
// 568 points high). Path samples are saved in level files as indices, so sampling is deterministic: the
// arithmetic is fixed in the Bezier functions and here. A path file is outside data: its size, its anchor,
// sample and tunnel-end counts are capped, and a level whose sampled path has fewer than five anchor
// points or gives no samples cannot be played (`comput` answers false).
#pragma once

#include <cstdint>
#include <string>

#include "nodes/CCNode.h"

class CCArray;
class CCPointArray;
class MapDiffcultyInfo;
class NSData;
class NewGameModeInfo;
class ObelPointInfo;
class Value;

class MapReader : public CCNode {
public:
    static constexpr uint64_t kMaxPathFileBytes = 4u << 20;
    static constexpr uint32_t kMaxAnchorPoints = 3002;      // 1000 segments; levels use a few dozen
    static constexpr uint32_t kMaxSamplesPerPath = 100000;  // levels use up to about 10,000
    static constexpr uint32_t kMaxTunnelEndsPerPath = 64;   // levels use a few

    MapReader();
    ~MapReader() override;

    // Reads the level's path file and its mode and difficulty records; does not sample. Always succeeds:
    // what cannot be read shows in `comput`.
    bool initWithPack(int32_t pack, int32_t level);
    // The same with the path file's bytes given (nil: no file).
    bool initWithPathFileData(int32_t pack, int32_t level, const NSData* data);

    // Samples path 1 and, on a two-path level, path 2, and keeps each one's first and last sample as its
    // borders. False when a sampled path cannot be played.
    bool comput();
    bool computPath1();
    bool computPath2();
    // Why the level cannot be played ("" while nothing failed).
    const std::string& loadError() const { return _loadError; }

    // The sample at the index of path 1 (path 1) or path 2 (any other value); the path's first sample below
    // 0, its last at or beyond its length. A path without samples answers a point at (0, 0), angle 0.
    ObelPointInfo* infoOf(int32_t index, int32_t path) const;
    int32_t lengthOfPath(int32_t path) const;
    // The tunnels (`Shadow`) of path 1 (path 1) or path 2 (any other value).
    CCArray* shadowOfPath(int32_t path) const;
    // Some tunnel of the path holds the index strictly inside.
    bool inShadow(int32_t path, int32_t index) const;

    int32_t pathCount() const { return _pathCount; }
    CCArray* gifts() const { return _gifts; }  // NSValue points
    CGPoint obelPosition() const { return _obelPosition; }
    int32_t shadowPicCount() const { return _shadowPicCount; }
    CCPointArray* shadowPicPositions() const { return _shadowPicPositions; }
    int32_t packNumber() const { return _packNumber; }
    int32_t levelNumber() const { return _levelNumber; }
    CGPoint endHolePosition1() const { return _endHolePosition1; }
    CGPoint endHolePosition2() const { return _endHolePosition2; }
    CGPoint bossPos() const { return _bossPos_; }
    CGPoint basePos() const { return _basePos_; }
    float overlayMax() const { return _overlayMax; }
    MapDiffcultyInfo* mapDiffcultyInfo() const { return _mapDiffcultyInfo; }
    NewGameModeInfo* newGameModeInfo() const { return _newGameModeInfo; }
    bool reverse1() const { return _reverse1; }
    bool reverse2() const { return _reverse2; }

    // The mapped anchor points and tunnel ends (`ShadowPointInfo`) of each path, for tools and tests.
    CCPointArray* anchorPoints1() const { return _anchorPoints1; }
    CCPointArray* anchorPoints2() const { return _anchorPoints2; }
    CCArray* shadowStartEndPositions1() const { return _shadowStartEndPositions1; }
    CCArray* shadowStartEndPositions2() const { return _shadowStartEndPositions2; }

    // A design-space point on a window of the given height.
    static CGPoint mapDesignPoint(CGPoint design, float windowHeight);

    // Debugging aid: joins sample 0 of path 1 and every tenth sample after it, from the screen origin.
    void draw() override;

private:
    struct PathFields;
    PathFields fieldsOf(int path);
    bool computPath(int path);
    bool fail(const std::string& why);
    void readPoints(const Value& list, CCPointArray* into, float windowHeight) const;

    Ref<CCPointArray> _anchorPoints1, _anchorPoints2;
    Ref<CCArray> _nodeInfos1, _nodeInfos2;
    Ref<CCArray> _shadow1, _shadow2;
    Ref<CCArray> _gifts;
    CGPoint _obelPosition;
    CGPoint _basePos_;
    CGPoint _endHolePosition1, _endHolePosition2;
    CGPoint _bossPos_;
    int32_t _pathCount = 0;
    int32_t _shadowPicCount = 0;
    Ref<CCPointArray> _shadowPicPositions;
    Ref<CCArray> _shadowStartEndPositions1, _shadowStartEndPositions2;
    Ref<ObelPointInfo> _borderStart1, _borderEnd1, _borderStart2, _borderEnd2;
    int32_t _packNumber = 0, _levelNumber = 0;
    bool _reverse1 = false, _reverse2 = false;
    float _overlayMax = 0.705f;
    Ref<MapDiffcultyInfo> _mapDiffcultyInfo;
    Ref<NewGameModeInfo> _newGameModeInfo;

    Ref<ObelPointInfo> _nowhere;  // answered for a path without samples
    std::string _loadError;
};

// The member name of a level's path file: "P-L/P-L.txt".
std::string levelPathFileName(int32_t pack, int32_t level);

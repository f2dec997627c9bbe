// Tile effects: they break the picture into the separate quads of a CCTiledGrid3D and move, shake,
// shrink or hide them. Random draws (shakes, shuffled orders) come from the engine's random source
// (support/ccRandom.h); the shuffling effects seed it from their seed when they start, unless the seed
// is 0xFFFFFFFF, so a seed gives the same order every run.
//
//   node->runAction(CCTurnOffTiles::actionWithDuration(1, CGSizeMake(18, 12), 7));
//   node->runAction(CCSplitRows::actionWithDuration(0.5f, 3));
#pragma once

#include <vector>

#include "actions/CCActionGrid3D.h"

// Shakes every tile's corners by random offsets each frame.
class CCShakyTiles3D : public CCGridShakeEffect<CCShakyTiles3D, CCTiledGrid3DAction> {
public:
    CC_ACTION_CLASS(CCShakyTiles3D)
    void update(float t) override;
};

// Shakes every tile once, on the first update of the action object, and leaves them there.
class CCShatteredTiles3D : public CCGridShakeEffect<CCShatteredTiles3D, CCTiledGrid3DAction> {
public:
    CC_ACTION_CLASS(CCShatteredTiles3D)
    using CCGridShakeEffect::initWithDuration;
    bool initWithDuration(float d, CGSize size, int range, bool shatterZ) {
        _once = false;
        return CCGridShakeEffect::initWithDuration(d, size, range, shatterZ);
    }
    void update(float t) override;

private:
    bool _once = false;
};

// The effects that order the tiles by a seeded shuffle: creation, copy and the order they share.
template <class Self>
class CCGridShuffleEffect : public CCTiledGrid3DAction {
public:
    template <class T = Self>
    static T* actionWithDuration(float d, CGSize size, unsigned int seed) {
        return obelCreate<T>([&](T* o) { return o->initWithDuration(d, size, seed); });
    }
    template <class T = Self>
    static T* actionWithSeed(int seed, CGSize size, float d) {
        return actionWithDuration<T>(d, size, static_cast<unsigned int>(seed));
    }
    using CCGridAction::initWithDuration;
    bool initWithDuration(float d, CGSize size, unsigned int seed) {
        if (!CCGridAction::initWithDuration(d, size)) return false;
        _seed = seed;
        _tilesOrder.clear();
        return true;
    }
    bool initWithSeed(int seed, CGSize size, float d) { return initWithDuration(d, size, static_cast<unsigned int>(seed)); }
    CCGridAction* copy() const override {
        Self* c = ccNewOfSameClass(static_cast<const Self*>(this));
        c->initWithDuration(_duration, _gridSize, _seed);
        return c;
    }
    const std::vector<unsigned int>& tilesOrder() const { return _tilesOrder; }

protected:
    // The order 0 … count-1 shuffled, after seeding the random source from the seed unless it is
    // 0xFFFFFFFF (which continues the sequence).
    void makeOrder();

    unsigned int _seed = 0;
    unsigned int _tilesCount = 0;
    std::vector<unsigned int> _tilesOrder;
};

// Where one tile of CCShuffleTiles is and is going, in cells.
struct ccTilePlacement {
    CGPoint offset;
    CGPoint cell;
    CGSize travel;
};

// Every tile slides in a straight line to the cell of its shuffled partner.
class CCShuffleTiles : public CCGridShuffleEffect<CCShuffleTiles> {
public:
    CC_ACTION_CLASS(CCShuffleTiles)
    // Fisher–Yates from the last element down, drawing from the engine's random source.
    static void shuffle(unsigned int* array, unsigned int count);
    // Destination cell minus own cell of tile (i, j).
    CGSize getDelta(CGSize pos) const;
    void placeTile(CGPoint pos, const ccTilePlacement& t);
    void startWithTarget(NSObject* target) override;
    void update(float t) override;

    const std::vector<ccTilePlacement>& tiles() const { return _tiles; }

private:
    std::vector<ccTilePlacement> _tiles;
};

// Tiles vanish from the bottom-left corner towards the top-right, shrinking as they go.
class CCFadeOutTRTiles : public CCTiledGrid3DAction {
public:
    CC_ACTION_CLASS(CCFadeOutTRTiles)
    template <class T = CCFadeOutTRTiles>
    static T* actionWithDuration(float d, CGSize size) { return CCGridAction::actionWithDuration<T>(d, size); }
    // How whole tile (i, j) is at progress t: 0 off, 1 or more whole, between shrunk.
    virtual float testFunc(CGSize pos, float time) const;
    void turnOnTile(CGPoint pos);
    void turnOffTile(CGPoint pos);
    virtual void transformTile(CGPoint pos, float distance);
    void update(float t) override;
};

// From the top-right corner towards the bottom-left.
class CCFadeOutBLTiles : public CCFadeOutTRTiles {
public:
    CC_ACTION_CLASS(CCFadeOutBLTiles)
    template <class T = CCFadeOutBLTiles>
    static T* actionWithDuration(float d, CGSize size) { return CCGridAction::actionWithDuration<T>(d, size); }
    float testFunc(CGSize pos, float time) const override;
};

// From the bottom row upwards, shrinking vertically.
class CCFadeOutUpTiles : public CCFadeOutTRTiles {
public:
    CC_ACTION_CLASS(CCFadeOutUpTiles)
    template <class T = CCFadeOutUpTiles>
    static T* actionWithDuration(float d, CGSize size) { return CCGridAction::actionWithDuration<T>(d, size); }
    float testFunc(CGSize pos, float time) const override;
    void transformTile(CGPoint pos, float distance) override;
};

// From the top row downwards.
class CCFadeOutDownTiles : public CCFadeOutUpTiles {
public:
    CC_ACTION_CLASS(CCFadeOutDownTiles)
    template <class T = CCFadeOutDownTiles>
    static T* actionWithDuration(float d, CGSize size) { return CCGridAction::actionWithDuration<T>(d, size); }
    float testFunc(CGSize pos, float time) const override;
};

// Turns tiles off one by one in a shuffled order.
class CCTurnOffTiles : public CCGridShuffleEffect<CCTurnOffTiles> {
public:
    CC_ACTION_CLASS(CCTurnOffTiles)
    using CCGridShuffleEffect::actionWithDuration;
    // The grid-action form: seed 0.
    template <class T = CCTurnOffTiles>
    static T* actionWithDuration(float d, CGSize size) { return actionWithDuration<T>(d, size, 0u); }
    using CCGridShuffleEffect::initWithDuration;
    bool initWithDuration(float d, CGSize size) override { return initWithDuration(d, size, 0u); }
    void turnOnTile(CGPoint pos);
    void turnOffTile(CGPoint pos);
    void startWithTarget(NSObject* target) override;
    void update(float t) override;
};

// Tiles bob up and down as flat plates.
class CCWavesTiles3D : public CCGridWaveEffect<CCWavesTiles3D, CCTiledGrid3DAction> {
public:
    CC_ACTION_CLASS(CCWavesTiles3D)
    template <class T = CCWavesTiles3D>
    static T* actionWithWaves(int waves, float amplitude, CGSize size, float d) {
        return actionWithDuration<T>(d, size, static_cast<unsigned int>(waves), amplitude);
    }
    bool initWithWaves(int waves, float amplitude, CGSize size, float d) {
        return initWithDuration(d, size, static_cast<unsigned int>(waves), amplitude);
    }
    void update(float t) override;
};

// Tiles jump in two phases, neighbours opposite.
class CCJumpTiles3D : public CCGridWaveEffect<CCJumpTiles3D, CCTiledGrid3DAction> {
public:
    CC_ACTION_CLASS(CCJumpTiles3D)
    template <class T = CCJumpTiles3D>
    static T* actionWithJumps(int jumps, float amplitude, CGSize size, float d) {
        return actionWithDuration<T>(d, size, static_cast<unsigned int>(jumps), amplitude);
    }
    bool initWithJumps(int jumps, float amplitude, CGSize size, float d) {
        return initWithDuration(d, size, static_cast<unsigned int>(jumps), amplitude);
    }
    void update(float t) override;
};

// The split effects: one column of `count` rows (Rows) or one row of `count` columns that slide out
// alternately by the window size in pixels.
template <class Self, bool Rows>
class CCGridSplitEffect : public CCTiledGrid3DAction {
public:
    template <class T = Self>
    static T* actionWithDuration(float d, unsigned int count) {
        return obelCreate<T>([&](T* o) { return o->initWithDuration(d, count); });
    }
    using CCGridAction::initWithDuration;
    bool initWithDuration(float d, unsigned int count) {
        _count = count;
        const float n = static_cast<float>(count);
        return CCGridAction::initWithDuration(d, Rows ? CGSize(1, n) : CGSize(n, 1));
    }
    // The count is copied, not the grid size.
    CCGridAction* copy() const override {
        Self* c = ccNewOfSameClass(static_cast<const Self*>(this));
        c->initWithDuration(_duration, _count);
        return c;
    }
    // Records the window size in pixels.
    void startWithTarget(NSObject* target) override;
    // Even rows go left (even columns down), odd ones right (up), by t × the window's width (height).
    void update(float t) override;

protected:
    unsigned int _count = 0;
    CGSize _winSize;
};

class CCSplitRows : public CCGridSplitEffect<CCSplitRows, true> {
public:
    CC_ACTION_CLASS(CCSplitRows)
    template <class T = CCSplitRows>
    static T* actionWithRows(int rows, float d) { return actionWithDuration<T>(d, static_cast<unsigned int>(rows)); }
    bool initWithRows(int rows, float d) { return initWithDuration(d, static_cast<unsigned int>(rows)); }
};

class CCSplitCols : public CCGridSplitEffect<CCSplitCols, false> {
public:
    CC_ACTION_CLASS(CCSplitCols)
    template <class T = CCSplitCols>
    static T* actionWithCols(int cols, float d) { return actionWithDuration<T>(d, static_cast<unsigned int>(cols)); }
    bool initWithCols(int cols, float d) { return initWithDuration(d, static_cast<unsigned int>(cols)); }
};

/*
 * Rewrites the quads of a tiled grid on each update to shake, slide, shrink, hide or lift its
 * tiles. Moved and reshaped tiles are computed from their original quad, not from the last
 * frame's, so offsets do not add up. The shuffling and splitting effects prepare their tile order
 * or window size in startWithTarget, which has to run before update. Tile numbers run up each
 * column in turn: tile (i, j) is i × height + j.
 */
#include "actions/CCActionTiledGrid.h"

#include <cmath>
#include <utility>

#include "director/CCDirector.h"
#include "effects/CCGrid.h"
#include "support/ccRandom.h"
#include "math/ccAngles.h"

namespace {

constexpr unsigned int kNoReseed = 0xFFFFFFFFu;

// Every tile (i, j), i outer.
template <class F>
void forEachTile(CGSize size, F f) {
    // On a 2 × 3 grid the order is (0,0), (0,1), (0,2), (1,0) and so on. CCShuffleTiles pairs its
    // stored placements with tiles by this order alone.
    const int W = static_cast<int>(size.width), H = static_cast<int>(size.height);
    for (int i = 0; i < W; ++i)
        for (int j = 0; j < H; ++j) f(i, j, CGPoint(static_cast<float>(i), static_cast<float>(j)));
}

// Shakes x of the four corners, then y, then (when asked) z.
void shakeQuad(ccQuad3& q, int range, bool z) {
    ccVertex3F* c[4] = {&q.bl, &q.br, &q.tl, &q.tr};
    for (auto* v : c) v->x += ccGridShakeOffset(range);
    for (auto* v : c) v->y += ccGridShakeOffset(range);
    if (z)
        for (auto* v : c) v->z += ccGridShakeOffset(range);
}

void addToCorners(ccQuad3& q, float dx, float dy, float dz) {
    for (ccVertex3F* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
        v->x += dx;
        v->y += dy;
        v->z += dz;
    }
}

}  // namespace

template <class Self>
void CCGridShuffleEffect<Self>::makeOrder() {
    if (_seed != kNoReseed) ccSeedRandom(_seed);
    _tilesCount = static_cast<unsigned int>(_gridSize.width * _gridSize.height);
    _tilesOrder.resize(_tilesCount);
    // Rebuilt from the identity on each start; shuffling the previous order again would give a
    // different result for the same seed.
    for (unsigned int k = 0; k < _tilesCount; ++k) _tilesOrder[k] = k;
    CCShuffleTiles::shuffle(_tilesOrder.data(), _tilesCount);
}
// The body of makeOrder is visible only here, so each effect built on the template needs its own
// instantiation line.
template class CCGridShuffleEffect<CCShuffleTiles>;
template class CCGridShuffleEffect<CCTurnOffTiles>;

// ---- CCShakyTiles3D --------------------------------------------------------------------------------

void CCShakyTiles3D::update(float) {
    CCTiledGrid3D* g = tiledGrid();
    if (!g) return;
    forEachTile(_gridSize, [&](int, int, CGPoint pos) {
        ccQuad3 q = g->originalTile(pos);
        shakeQuad(q, _randrange, _shakeZ);
        g->setTile(pos, q);
    });
}

// ---- CCShatteredTiles3D ----------------------------------------------------------------------------

void CCShatteredTiles3D::update(float) {
    if (_once) return;
    CCTiledGrid3D* g = tiledGrid();
    if (!g) return;
    forEachTile(_gridSize, [&](int, int, CGPoint pos) {
        ccQuad3 q = g->originalTile(pos);
        shakeQuad(q, _randrange, _shakeZ);
        g->setTile(pos, q);
    });
    // Set only after the tiles were shaken, so an update that finds no grid does not use up the
    // one shake.
    _once = true;
}

// ---- CCShuffleTiles --------------------------------------------------------------------------------

void CCShuffleTiles::shuffle(unsigned int* array, unsigned int count) {
    // The signed counter lets the loop end below 0, and a count of 0 starts at -1 and does
    // nothing. The pass for k = 0 swaps an element with itself but still takes a draw, so dropping
    // it would shift later random numbers.
    for (long k = static_cast<long>(count) - 1; k >= 0; --k) {
        const long r = ccRandom() % (k + 1);
        std::swap(array[k], array[r]);
    }
}

// Needs the order from makeOrder. On a 4 × 3 grid, tile (1,2) has index 1 × 3 + 2 = 5; if entry 5
// holds 7, the destination is (7 / 3, 7 % 3) = (2,1) and the delta is (1,-1).
CGSize CCShuffleTiles::getDelta(CGSize pos) const {
    const unsigned int H = static_cast<unsigned int>(_gridSize.height);
    const auto idx = static_cast<unsigned int>(pos.width * _gridSize.height + pos.height);
    const unsigned int n = _tilesOrder[idx];
    const float destX = static_cast<float>(n / H), destY = static_cast<float>(n % H);
    return CGSize(destX - pos.width, destY - pos.height);
}

void CCShuffleTiles::placeTile(CGPoint pos, const ccTilePlacement& t) {
    CCTiledGrid3D* g = tiledGrid();
    if (!g) return;
    ccQuad3 q = g->originalTile(pos);
    const CGPoint step = g->step();
    // Offsets are in cells and step converts them to grid units, cut to whole numbers towards
    // zero: half a cell of 25 moves the tile by 12, not 12.5.
    const float dx = static_cast<float>(static_cast<int>(t.offset.x * step.x));
    const float dy = static_cast<float>(static_cast<int>(t.offset.y * step.y));
    addToCorners(q, dx, dy, 0);
    g->setTile(pos, q);
}

void CCShuffleTiles::startWithTarget(NSObject* target) {
    CCTiledGrid3DAction::startWithTarget(target);
    // getDelta reads the shuffled order, so it has to exist before the placements are built.
    makeOrder();
    _tiles.clear();
    _tiles.reserve(_tilesCount);
    forEachTile(_gridSize, [&](int i, int j, CGPoint pos) {
        (void)i, (void)j;
        ccTilePlacement p;
        p.offset = pos;
        p.cell = pos;
        p.travel = getDelta(CGSize(pos.x, pos.y));
        _tiles.push_back(p);
    });
}

void CCShuffleTiles::update(float t) {
    size_t k = 0;
    forEachTile(_gridSize, [&](int, int, CGPoint pos) {
        // Before the first start there are no placements, and the tiles are left untouched.
        if (k >= _tiles.size()) return;
        ccTilePlacement& p = _tiles[k++];
        p.offset = CGPoint(p.travel.width * t, p.travel.height * t);
        placeTile(pos, p);
    });
}

// ---- Fading tiles ----------------------------------------------------------------------------------

float CCFadeOutTRTiles::testFunc(CGSize pos, float time) const {
    const float nx = _gridSize.width * time, ny = _gridSize.height * time;
    // Avoids dividing by zero at time 0, when the whole picture is still shown.
    if (nx + ny == 0.0f) return 1.0f;
    // The sixth power keeps the shrinking band narrow. On a 10 × 10 grid at time 0.5 the limit is
    // 10: tile (4,5) gives 0.9^6, about 0.53, tile (2,3) about 0.02, and tiles whose sum is 10 or
    // more stay whole.
    return powf((pos.width + pos.height) / (nx + ny), 6);
}

void CCFadeOutTRTiles::turnOnTile(CGPoint pos) { setTile(pos, originalTile(pos)); }
void CCFadeOutTRTiles::turnOffTile(CGPoint pos) { setTile(pos, ccQuad3{}); }

void CCFadeOutTRTiles::transformTile(CGPoint pos, float distance) {
    ccQuad3 q = originalTile(pos);
    CCTiledGrid3D* g = tiledGrid();
    const CGPoint step = g ? g->step() : CGPoint();
    // Each corner moves inwards, so the tile shrinks about its centre: with a step of 20 and
    // distance 0.5 both sides move by 5, leaving a width of 10.
    const float dx = step.x * 0.5f * (1.0f - distance);
    const float dy = step.y * 0.5f * (1.0f - distance);
    q.bl.x += dx, q.bl.y += dy;
    q.br.x -= dx, q.br.y += dy;
    q.tl.x += dx, q.tl.y -= dy;
    q.tr.x -= dx, q.tr.y -= dy;
    setTile(pos, q);
}

void CCFadeOutTRTiles::update(float t) {
    if (!tiledGrid()) return;
    forEachTile(_gridSize, [&](int i, int j, CGPoint pos) {
        // testFunc and transformTile are virtual: subclasses change the direction and the shape of
        // the fade and share this loop.
        const float d = testFunc(CGSize(static_cast<float>(i), static_cast<float>(j)), t);
        if (d == 0)
            turnOffTile(pos);
        else if (d < 1)
            transformTile(pos, d);
        else
            turnOnTile(pos);
    });
}

float CCFadeOutBLTiles::testFunc(CGSize pos, float time) const {
    const float nx = _gridSize.width * (1.0f - time), ny = _gridSize.height * (1.0f - time);
    if (pos.width + pos.height == 0) return 1.0f;
    // The ratio is inverted, so tiles with the largest sum fall below 1 first. On a 10 × 10 grid
    // at time 0.5, tile (9,9) gives (10/18)^6, about 0.03, while (5,5) is still whole.
    return powf((nx + ny) / (pos.width + pos.height), 6);
}

float CCFadeOutUpTiles::testFunc(CGSize pos, float time) const {
    const float ny = _gridSize.height * time;
    if (ny == 0.0f) return 1.0f;
    return powf(pos.height / ny, 6);
}

// Only y changes, so a tile flattens towards its horizontal middle line and keeps its full width.
void CCFadeOutUpTiles::transformTile(CGPoint pos, float distance) {
    ccQuad3 q = originalTile(pos);
    CCTiledGrid3D* g = tiledGrid();
    const CGPoint step = g ? g->step() : CGPoint();
    const float dy = step.y * 0.5f * (1.0f - distance);
    q.bl.y += dy;
    q.br.y += dy;
    q.tl.y -= dy;
    q.tr.y -= dy;
    setTile(pos, q);
}

float CCFadeOutDownTiles::testFunc(CGSize pos, float time) const {
    const float ny = _gridSize.height * (1.0f - time);
    if (pos.height == 0) return 1.0f;
    return powf(ny / pos.height, 6);
}

// ---- CCTurnOffTiles --------------------------------------------------------------------------------

void CCTurnOffTiles::turnOnTile(CGPoint pos) { setTile(pos, originalTile(pos)); }
void CCTurnOffTiles::turnOffTile(CGPoint pos) { setTile(pos, ccQuad3{}); }

void CCTurnOffTiles::startWithTarget(NSObject* target) {
    CCTiledGrid3DAction::startWithTarget(target);
    makeOrder();
}

void CCTurnOffTiles::update(float t) {
    // initWithDuration empties the order but keeps the old count, so both are checked before the
    // order is indexed.
    if (_tilesCount == 0 || _tilesOrder.size() < _tilesCount) return;
    // The first l entries of the order are off: with 216 tiles at t = 0.25, that is 54. Every tile
    // is set again each time, so a falling t brings tiles back.
    const auto l = static_cast<unsigned int>(static_cast<float>(_tilesCount) * t);
    const auto H = static_cast<unsigned int>(_gridSize.height);
    for (unsigned int k = 0; k < _tilesCount; ++k) {
        const unsigned int n = _tilesOrder[k];
        // Turns a tile number back into column and row: with a height of 12, number 29 is tile
        // (2,5).
        const CGPoint pos(static_cast<float>(static_cast<unsigned int>(static_cast<float>(n) / _gridSize.height)),
                          static_cast<float>(n % H));
        if (k < l)
            turnOffTile(pos);
        else
            turnOnTile(pos);
    }
}

// ---- CCWavesTiles3D, CCJumpTiles3D -----------------------------------------------------------------

void CCWavesTiles3D::update(float t) {
    CCTiledGrid3D* g = tiledGrid();
    if (!g) return;
    forEachTile(_gridSize, [&](int, int, CGPoint pos) {
        ccQuad3 q = g->originalTile(pos);
        // The position shifts the phase, so the wave runs diagonally and repeats about every 628
        // units of x + y. Over the whole action each tile goes through _count full cycles.
        const float h = sinf((q.bl.x + q.bl.y) * 0.01f + t * kCCPi * static_cast<float>(_count) * 2) * _amplitude *
                        _amplitudeRate;
        q.bl.z = q.br.z = q.tl.z = q.tr.z = h;
        g->setTile(pos, q);
    });
}

void CCJumpTiles3D::update(float t) {
    CCTiledGrid3D* g = tiledGrid();
    if (!g) return;
    const float jumps = static_cast<float>(_count);
    const float sinz = sinf(t * kCCPi * jumps * 2) * _amplitude * _amplitudeRate;
    // Adding half a cycle makes this the negative of sinz, so tiles with an odd i + j go down
    // while the even ones go up.
    const float sinz2 = sinf((t * jumps * 2 + 1) * kCCPi) * _amplitude * _amplitudeRate;
    forEachTile(_gridSize, [&](int i, int j, CGPoint pos) {
        ccQuad3 q = g->originalTile(pos);
        addToCorners(q, 0, 0, ((i + j) % 2 == 0) ? sinz : sinz2);
        g->setTile(pos, q);
    });
}

// ---- CCSplitRows, CCSplitCols ----------------------------------------------------------------------

template <class Self, bool Rows>
void CCGridSplitEffect<Self, Rows>::startWithTarget(NSObject* target) {
    CCTiledGrid3DAction::startWithTarget(target);
    // Read once per start, so the sliding distance stays fixed for the whole run.
    _winSize = CCDirector::sharedDirector()->winSizeInPixels();
}

template <class Self, bool Rows>
void CCGridSplitEffect<Self, Rows>::update(float t) {
    CCTiledGrid3D* g = tiledGrid();
    if (!g) return;
    const auto n = static_cast<unsigned int>(Rows ? _gridSize.height : _gridSize.width);
    for (unsigned int k = 0; k < n; ++k) {
        const CGPoint pos = Rows ? CGPoint(0, static_cast<float>(k)) : CGPoint(static_cast<float>(k), 0);
        ccQuad3 q = g->originalTile(pos);
        // With a window 480 wide and t = 0.5, rows 0, 1 and 2 are shifted by -240, +240 and -240.
        const float direction = (k % 2 == 0) ? -1.f : 1.f;
        if (Rows)
            addToCorners(q, direction * _winSize.width * t, 0, 0);
        else
            addToCorners(q, 0, direction * _winSize.height * t, 0);
        g->setTile(pos, q);
    }
}

template class CCGridSplitEffect<CCSplitRows, true>;
template class CCGridSplitEffect<CCSplitCols, false>;

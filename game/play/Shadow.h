// Tunnels of a level path. The path file gives each tunnel as two points (entrance and exit) near the
// path; while the path is sampled each end snaps to its nearest sample (`ShadowPointInfo`), and each pair
// of ends becomes a range of path indices (`Shadow`). Balls near a tunnel are drawn beneath its picture
// (`needHide`), balls inside it cannot be hit (`needLockTouch`).
//
//   Shadow* s = Shadow::shadowStart(1000, 2000);
//   s->needHide(741);       // YES: within two balls (260 path points) of the tunnel
//   s->needLockTouch(1000); // NO: strictly inside only
#pragma once

#include <cstdint>
#include <string>

#include "support/NSObject.h"
#include "support/ccTypes.h"

// Path points one ball takes along a path.
constexpr int32_t kBallIndexSize = 130;

// One tunnel end of one path, snapping to the nearest sample offered.
class ShadowPointInfo : public NSObject {
public:
    static ShadowPointInfo* infoWithPosition(CGPoint position);
    // The starting distance is the window height × 100, farther than any point of the screen.
    bool initWithPosition(CGPoint position);

    int32_t index() const { return _index; }
    void setIndex(int32_t i) { _index = i; }
    CGPoint position() const { return _position; }
    void setPosition(CGPoint p) { _position = p; }
    float distance() const { return _distance; }
    void setDistance(float d) { _distance = d; }

    // Takes the sample when it is at least as near as the nearest so far (so on a tie the later sample,
    // offered later, wins).
    void offerSample(int32_t sampleIndex, CGPoint samplePosition);

private:
    int32_t _index = 0;
    CGPoint _position;
    float _distance = 0;
};

// A tunnel as a range of path indices. It runs along the path when start < end; one whose exit lies
// before its entrance protects nothing but still hides balls near it.
class Shadow : public NSObject {
public:
    static Shadow* shadowStart(int32_t start, int32_t end);
    bool initWithStart(int32_t start, int32_t end);

    int32_t start() const { return _start; }
    int32_t end() const { return _end; }

    // start − 260 < index < end + 260, compared as floats.
    bool needHide(int32_t index) const;
    // start < index < end.
    bool needLockTouch(int32_t index) const;
    // "[start end]".
    std::string description() const override;

private:
    int32_t _start = 0, _end = 0;
};

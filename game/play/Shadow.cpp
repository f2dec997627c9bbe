/*
 * Snaps a tunnel's ends to path samples by a running minimum, then tells by index comparisons
 * alone whether a ball is hidden or shielded.
 */
#include "play/Shadow.h"

#include <cstdio>

#include "director/CCDirector.h"
#include "math/CGPointExtension.h"

ShadowPointInfo* ShadowPointInfo::infoWithPosition(CGPoint position) {
    return obelCreate<ShadowPointInfo>([&](ShadowPointInfo* p) { return p->initWithPosition(position); });
}

bool ShadowPointInfo::initWithPosition(CGPoint position) {
    _position = position;
    // Also a cutoff: while every sample offered lies farther than this, the index stays 0.
    _distance = CCDirector::sharedDirector()->winSize().height * 100;
    _index = 0;
    return true;
}

void ShadowPointInfo::offerSample(int32_t sampleIndex, CGPoint samplePosition) {
    const float d = ccPointDistance(_position, samplePosition);
    if (d <= _distance) {
        _index = sampleIndex;
        _distance = d;
    }
}

Shadow* Shadow::shadowStart(int32_t start, int32_t end) {
    return obelCreate<Shadow>([&](Shadow* s) { return s->initWithStart(start, end); });
}

bool Shadow::initWithStart(int32_t start, int32_t end) {
    _start = start;
    _end = end;
    return true;
}

bool Shadow::needHide(int32_t index) const {
    const float i = static_cast<float>(index);
    // A reversed range narrows the window: 1100 to 1000 still matches 841 to 1259, but a start 520
    // or more past the end matches nothing.
    return static_cast<float>(_start) - 2.0f * kBallIndexSize < i && i < static_cast<float>(_end) + 2.0f * kBallIndexSize;
}

bool Shadow::needLockTouch(int32_t index) const { return _start < index && index < _end; }

std::string Shadow::description() const {
    // Two int32 values need at most 11 characters each, so the text is never cut.
    char buf[48];
    std::snprintf(buf, sizeof buf, "[%d %d]", static_cast<int>(_start), static_cast<int>(_end));
    return buf;
}

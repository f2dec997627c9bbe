/*
 * Moves a balloon at a constant velocity once its waiting time has passed. The state comes from
 * random draws or from a saved dictionary, and both ways end by scheduling updateMove, which
 * advances the timer and the position. The velocity is worked out once for a fresh balloon and
 * saved with the rest, so a restored one goes on from where it was. At the end of the rise the
 * balloon leaves its parent and tells its delegate.
 */
#include "play/Balloon.h"

#include <algorithm>
#include <cmath>

#include "director/CCDirector.h"
#include "math/CGGeometry.h"
#include "math/CGPointExtension.h"
#include "play/PlayRandom.h"
#include "support/NSDictionary.h"
#include "support/NSNumber.h"
#include "support/NSString.h"

namespace {
std::string frameName(int32_t color) { return "balloon" + std::to_string(color) + ".png"; }

bool readNumber(NSDictionary* d, const char* key, double* out) {
    // The cast yields null for a missing key as well as for a value of another type, so one test
    // covers both.
    auto* n = dynamic_cast<NSNumber*>(d->objectForKey(key));
    if (!n || !std::isfinite(n->doubleValue())) return false;
    *out = n->doubleValue();
    return true;
}

bool readPoint(NSDictionary* d, const char* key, CGPoint* out) {
    auto* s = dynamic_cast<NSString*>(d->objectForKey(key));
    if (!s || !CGPointReadFromString(s->str(), out)) return false;
    const float m = Balloon::kMaxSavedCoordinate;
    return savedNumbers::within(out->x, -m, m) && savedNumbers::within(out->y, -m, m);
}

bool readSeconds(NSDictionary* d, const char* key, float* out) {
    double v = 0;
    const double m = Balloon::kMaxSavedSeconds;
    if (!readNumber(d, key, &v) || !savedNumbers::within(v, -m, m)) return false;
    *out = static_cast<float>(v);
    return true;
}
}  // namespace

Balloon::~Balloon() { delegate_ = nullptr; }

bool Balloon::initNormal() {
    balloonColor_ = playRand() % 7;
    if (!initWithSpriteFrameName(frameName(balloonColor_))) return false;
    opacity_ = playUniform() > 0.3f ? 255.0f : 204.0f;
    setOpacity(static_cast<uint8_t>(opacity_));
    const CGSize win = CCDirector::sharedDirector()->winSize();
    const float h = contentSize().height;
    const CGPoint start = ccp(playUniform() * win.width, -h);
    setPosition(start);
    // The added h cancels the start at −h, so the rise ends at the window height: −40 + 320 + 40 =
    // 320.
    moveEndPosition_ = ccp(start.x + playUniform() * 5, start.y + win.height + h);
    delayTimer_ = playUniform() * 20;
    moveTimer_ = 30 + playUniform() * 5;
    timer_ = 0;
    // Needs the position, end point and moveTimer_ set above.
    computerSpeed();
    schedule(schedule_selector(Balloon::updateMove));
    return true;
}

bool Balloon::initwithSaveDic(NSDictionary* dic) {
    if (!dic) return false;
    // Values are read into locals and checked first, so a dictionary refused by these checks
    // leaves the members unchanged.
    double color = 0, opacity = 0;
    CGPoint position, end, speed;
    float timer = 0, delay = 0, move = 0;
    if (!readNumber(dic, "key_color", &color) || !savedNumbers::within(color, 0.0, 6.0)) return false;
    if (!readNumber(dic, "key_opacity", &opacity)) return false;
    if (!readPoint(dic, "key_position", &position) || !readPoint(dic, "key_moveEndPosition", &end) ||
        !readPoint(dic, "key_Speed", &speed))
        return false;
    if (!readSeconds(dic, "key_timer", &timer) || !readSeconds(dic, "key_delayTimer", &delay) ||
        !readSeconds(dic, "key_moveTimer", &move))
        return false;
    balloonColor_ = static_cast<int32_t>(color);
    if (!initWithSpriteFrameName(frameName(balloonColor_))) return false;
    opacity_ = static_cast<float>(std::clamp(opacity, 0.0, 255.0));
    setOpacity(static_cast<uint8_t>(opacity_));
    setPosition(position);
    moveEndPosition_ = end;
    // Taken as saved: computerSpeed would spread the distance still left over the full moveTimer_,
    // so a balloon saved halfway up would go on at half speed.
    speed_ = speed;
    timer_ = timer;
    delayTimer_ = delay;
    moveTimer_ = move;
    schedule(schedule_selector(Balloon::updateMove));
    return true;
}

NSMutableDictionary* Balloon::saveDic() {
    NSMutableDictionary* d = NSMutableDictionary::dictionaryWithCapacity(10);
    d->setObject(NSNumber::numberWithInt(balloonColor_), "key_color");
    d->setObject(NSNumber::numberWithFloat(opacity_), "key_opacity");
    d->setObject(NSString::stringWithString(NSStringFromCGPoint(position())), "key_position");
    d->setObject(NSString::stringWithString(NSStringFromCGPoint(moveEndPosition_)), "key_moveEndPosition");
    d->setObject(NSString::stringWithString(NSStringFromCGPoint(speed_)), "key_Speed");
    d->setObject(NSNumber::numberWithFloat(timer_), "key_timer");
    d->setObject(NSNumber::numberWithFloat(delayTimer_), "key_delayTimer");
    d->setObject(NSNumber::numberWithFloat(moveTimer_), "key_moveTimer");
    return d;
}

void Balloon::computerSpeed() {
    const CGPoint way = ccpSub(moveEndPosition_, position());
    const float d = ccVectorLength(way);
    const float theta = ccSignedAngleBetween(ccp(10, 0), way);
    // Rising 360 points in 30 s gives v = 12; straight up, theta is π/2 and the speed (0, 12). A
    // duration of zero or less gives no movement.
    const float v = moveTimer_ > 0 ? d / moveTimer_ : 0;
    speed_ = ccp(v * cosf(theta), v * sinf(theta));
}

void Balloon::updateMove(float dt) {
    timer_ += dt;
    if (timer_ <= delayTimer_) return;
    setPosition(ccpAdd(position(), ccpMult(speed_, dt)));
    if (position().y >= moveEndPosition_.y) {
        retain();  // the parent may hold the last reference
        removeFromParentAndCleanup(true);
        // Called after the removal; the retain above keeps the balloon valid here, and autorelease
        // balances it without freeing the object while its own method still runs.
        if (delegate_) delegate_->didBalloonRemove(this);
        autorelease();
    }
}

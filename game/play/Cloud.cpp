/*
 * Moves a cloud sprite to and fro across the screen, tints it by a colour code and fades it with
 * each counted hit until it removes its parent node from the scene. An optional second sprite,
 * topCloud_, shares the drift and the fading but not the tint. The fading rests on one counter,
 * which minusCloundDisappearTimes lowers and changeOpacity turns into an opacity or the removal. A
 * cloud can also be archived and rebuilt with its file, colour and counter. Butterfly is a plain
 * sprite chosen by colour.
 */
#include "play/Cloud.h"

#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "director/CCDirector.h"
#include "play/BallColor.h"
#include "play/PlayRandom.h"
#include "play/SavedNumbers.h"
#include "support/CCFileUtils.h"
#include "support/NSKeyedArchiver.h"
#include "support/NSString.h"

namespace {
// Runs at program start, so the archiver knows the class name before a record is decoded.
const bool g_cloudRegistered = [] {
    NSKeyedArchiver::registerClass<Cloud>("Cloud");
    return true;
}();

// The turning points lie half a cloud beyond the edges: a width of 320 and a cloud of 100 give x =
// 370 and x = -50. Each call builds a new action, since one action cannot run on two sprites.
CCAction* drift(float width, float y, float w) {
    return CCRepeatForever::actionWithAction(static_cast<CCActionInterval*>(
        CCSequence::actions(CCMoveTo::actionWithDuration(Cloud::kLegSeconds, ccp(width + w / 2, y)),
                            CCMoveTo::actionWithDuration(Cloud::kLegSeconds, ccp(-w / 2, y)))));
}
}  // namespace

bool Cloud::initwithFile(const std::string& file, int32_t color) {
    if (!initWithFile(file)) return false;
    fileName_ = file;
    isMutable_ = false;
    changeColor(color);
    disappear_Need_Times_ = kDisappearTimes;
    return true;
}

bool Cloud::initWithCoder(NSCoder* c) {
    if (!c) return false;
    auto* file = c->decodeObjectOfClass<NSString>("key_FileName");
    if (!file || !CCFileUtils::isSafeDataName(file->str()) || !initwithFile(file->str(), 1)) return false;
    // The hits left count down to the cloud's end: only a count a cloud can have is restored.
    int32_t left = 0;
    if (!savedNumbers::intInRange(c, "key_disappear_Need_Times", 1, kDisappearTimes, &left)) return false;
    // Set after initwithFile, which resets the flag, the colour and the counter. Only the flag is
    // restored here; the colour timer is started by setMutable.
    isMutable_ = c->decodeBoolForKey("key_isMutable");
    cloudColor_ = c->decodeInt32ForKey("key_color");  // a colour code: outside 1 … 8 it draws white
    disappear_Need_Times_ = left;
    changeColor(cloudColor_);
    changeOpacity();
    return true;
}

void Cloud::encodeWithCoder(NSCoder* c) {
    if (!c) return;
    c->encodeObject(NSString::stringWithString(fileName_), "key_FileName");
    c->encodeBool(isMutable_, "key_isMutable");
    c->encodeInt32(cloudColor_, "key_color");
    c->encodeInt32(disappear_Need_Times_, "key_disappear_Need_Times");
}

void Cloud::changeColor(int32_t color) {
    cloudColor_ = color;
    setColor(color >= 1 && color <= 8 ? ballColor3B(color) : ccc3(255, 255, 255));
}

// topCloud_ must be set before this call to drift along. It gets the cloud's own y and width, so
// both share the same turning points.
void Cloud::letCloudMove() {
    const float width = CCDirector::sharedDirector()->winSize().width;
    const float w = contentSize().width, y = position().y;
    runAction(drift(width, y, w));
    if (topCloud_) topCloud_->runAction(drift(width, y, w));
}

void Cloud::setMutable() {
    isMutable_ = true;
    schedule(schedule_selector(Cloud::updateCloudColor), kColorPeriod);
}

void Cloud::updateCloudColor(float) { changeColor(playRand() % 7 + 1); }

bool Cloud::minusCloundDisappearTimes() {
    --disappear_Need_Times_;
    return changeOpacity();
}

// Counting down from 3, the hits give 220, 180 and then the removal, the one case that answers
// true. At 3 the opacity is left alone.
bool Cloud::changeOpacity() {
    switch (disappear_Need_Times_) {
    case 2:
    case 1: {
        const uint8_t o = disappear_Need_Times_ == 2 ? 220 : 180;
        setOpacity(o);
        if (topCloud_) topCloud_->setOpacity(o);
        return false;
    }
    case 0:
        topCloud_ = nullptr;  // goes with the holder
        if (CCNode* holder = parent()) {
            retain();  // the holder may keep the last reference to this cloud
            holder->removeFromParentAndCleanup(true);
            // Balances the retain only when the pool drains, so the caller can still use the cloud
            // after the true.
            autorelease();
        }
        return true;
    default:
        return false;
    }
}

bool Butterfly::initWithColor(int32_t color) {
    if (!initWithFile("hd" + std::to_string(color) + "_1.png")) return false;
    butterflyColor_ = color;
    return true;
}

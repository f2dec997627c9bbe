/*
 * Keeps the six start-prop choices and moves them to and from a keyed archive. Two choices have no
 * flag of their own: slower balls are known by the speed factor and the extra eruption by the
 * eruption count. The array and the count both derive from these queries and the four flags, so a
 * new choice has to be added to both.
 */
#include "GamePropInfo.h"

#include <cmath>

#include "support/NSArray.h"
#include "support/NSNumber.h"

bool GamePropInfo::init() {
    _unlockNumber = 1;
    setInfoNormal();
    return true;
}

void GamePropInfo::setInfoNormal() {
    _speedScale = 1.0f;
    _isMoreSame = _isOnlyUp = _isBigBomb = _isAddExistTime = false;
    _eruptTimes = 3;
}

void GamePropInfo::setBallSlow(bool slow) { _speedScale = slow ? 0.8f : 1.0f; }
// The exact compare works because the setter stores the same float constant; a double 0.8 here
// would never match.
bool GamePropInfo::isBallSlow() const { return _speedScale == 0.8f; }
void GamePropInfo::setAddEruptOneTimes(bool add) { _eruptTimes = add ? 4 : 3; }

NSArray* GamePropInfo::getSelectArray() const {
    return NSArray::arrayWithObjects({NSNumber::numberWithBool(_isAddExistTime), NSNumber::numberWithBool(isAddEruptOneTimes()),
                                      NSNumber::numberWithBool(isBallSlow()), NSNumber::numberWithBool(_isBigBomb),
                                      NSNumber::numberWithBool(_isOnlyUp), NSNumber::numberWithBool(_isMoreSame)});
}

int GamePropInfo::getSelectCount() const {
    // Each choice adds 0 or 1: slower balls with the big bomb give 2.
    return int(_isAddExistTime) + int(isAddEruptOneTimes()) + int(isBallSlow()) + int(_isBigBomb) + int(_isOnlyUp) +
           int(_isMoreSame);
}

void GamePropInfo::encodeWithCoder(NSCoder* c) {
    c->encodeFloat(_speedScale, "key_BallSpeed");
    c->encodeInt32(_eruptTimes, "key_EruptTimes");
    c->encodeBool(_isMoreSame, "key_isMoreSame_");
    c->encodeBool(_isOnlyUp, "key_isOnlyUp_");
    c->encodeBool(_isBigBomb, "key_isBigBomb_");
    c->encodeBool(_isAddExistTime, "key_isAddExistTime_");
    c->encodeInt32(_unlockNumber, "key_Unlock_Number");
}

bool GamePropInfo::initWithCoder(NSCoder* c) {
    _speedScale = c->decodeFloatForKey("key_BallSpeed");
    // NaN needs the finite test, since NaN <= 0.0f is false and would let it through.
    if (!std::isfinite(_speedScale) || _speedScale <= 0.0f) _speedScale = 1.0f;
    _eruptTimes = c->decodeInt32ForKey("key_EruptTimes");
    _isMoreSame = c->decodeBoolForKey("key_isMoreSame_");
    _isOnlyUp = c->decodeBoolForKey("key_isOnlyUp_");
    _isBigBomb = c->decodeBoolForKey("key_isBigBomb_");
    _isAddExistTime = c->decodeBoolForKey("key_isAddExistTime_");
    _unlockNumber = c->decodeInt32ForKey("key_Unlock_Number");
    return true;
}

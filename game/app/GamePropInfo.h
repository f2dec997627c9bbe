// The start props chosen for the next level: slower balls, an extra cannon charge, longer magic, the big
// bomb, only-up and more balls of one colour, and how many of them the player may choose from. Kept by
// the settings engine in the user defaults ("START_PROP_INFO") as a keyed archive.
//
//   GamePropInfo* p = MorvantSettingEngine::sharedEngine()->gamePropInfo();
//   p->setBallSlow(true);  p->speedScale();   // 0.8
//   p->getMagicEffectTime();                  // 25 with the longer-magic prop, else 20
//   MorvantSettingEngine::sharedEngine()->savePropInfo();
#pragma once

#include <cstdint>

#include "support/NSCoder.h"
#include "support/NSObject.h"

class NSArray;

class GamePropInfo : public NSObject, public NSCoding {
public:
    static GamePropInfo* create() { return obelCreate<GamePropInfo>(); }

    // unlockNumber 1, then the normal (no prop) values.
    bool init() override;
    // speedScale 1.0, the four flags NO, eruptTimes 3; unlockNumber stays.
    void setInfoNormal();

    void setBallSlow(bool slow);  // speedScale 0.8 for YES, 1.0 for NO
    bool isBallSlow() const;      // speedScale is exactly 0.8f
    void setAddEruptOneTimes(bool add);  // eruptTimes 4 for YES, 3 for NO
    bool isAddEruptOneTimes() const { return _eruptTimes == 4; }

    // Seconds before the magic bonus appears: 8 with the longer-magic choice, 12 without.
    float getFirstExistTime() const { return _isAddExistTime ? 8.0f : 12.0f; }
    // Seconds a ball's magic effect lasts: 25 with the longer-magic choice, 20 without.
    float getMagicEffectTime() const { return _isAddExistTime ? 25.0f : 20.0f; }

    // Six boolean numbers: isAddExistTime, isAddEruptOneTimes, isBallSlow, isBigBomb, isOnlyUp, isMoreSame.
    NSArray* getSelectArray() const;
    int getSelectCount() const;

    float speedScale() const { return _speedScale; }
    int32_t eruptTimes() const { return _eruptTimes; }
    bool isMoreSame() const { return _isMoreSame; }
    void setIsMoreSame(bool v) { _isMoreSame = v; }
    bool isOnlyUp() const { return _isOnlyUp; }
    void setIsOnlyUp(bool v) { _isOnlyUp = v; }
    bool isBigBomb() const { return _isBigBomb; }
    void setIsBigBomb(bool v) { _isBigBomb = v; }
    bool isAddExistTime() const { return _isAddExistTime; }
    void setIsAddExistTime(bool v) { _isAddExistTime = v; }
    int32_t unlockNumber() const { return _unlockNumber; }
    void setUnlockNumber(int32_t v) { _unlockNumber = v; }

    void encodeWithCoder(NSCoder* coder) override;
    // A speed factor that is no finite positive number reads as 1.0.
    bool initWithCoder(NSCoder* coder) override;

private:
    float _speedScale = 1.0f;
    int32_t _eruptTimes = 3;
    bool _isMoreSame = false, _isOnlyUp = false, _isBigBomb = false, _isAddExistTime = false;
    int32_t _unlockNumber = 1;
};

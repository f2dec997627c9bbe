// The game's settings in the user defaults: the last failed level (easy mode), the daily login count, the
// start props chosen for the next level, the friends given a life today, the highest tutorial reached and
// the lives-full notification switch. Records are stored as keyed archives in data values; a stored
// record that does not decode reads as no record.
//
//   MorvantSettingEngine* s = MorvantSettingEngine::sharedEngine();
//   int days = s->getLoginTimes();          // 1 … 8, or 0 when today was counted already
//   s->gamePropInfo()->setIsBigBomb(true);  s->savePropInfo();
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "DefaultDataEngine.h"
#include "GamePropInfo.h"
#include "LastFailedInfo.h"
#include "LoginInfo.h"

class NSArray;

class MorvantSettingEngine : public DefaultDataEngine {
public:
    static MorvantSettingEngine* sharedEngine();

    // The base init (first-run defaults), the start props, and once per installation the notification
    // switch on.
    bool init() override;
    // First run: the empty failure record (pack −1, level −1, count 1).
    void setOriginValue() override;

    void setLastFailedInfo(LastFailedInfo* info);
    LastFailedInfo* getLastFailedInfo();  // autoreleased; nil when missing or undecodable
    // After a win: the empty failure record again (the arguments are not used).
    void setLastfailedinfoOriginalWithPack(int32_t pack, int32_t level);

    bool getisFullPush() const { return boolForKey("is_Full_Push"); }
    void setIsFullPushReverse() { setBOOL(!getisFullPush(), "is_Full_Push"); }

    void setLastLoginInfo(LoginInfo* info);
    LoginInfo* getLastLoginInfo();
    // The daily login count (see LoginInfo::computTimes); the first login ever answers 1.
    int getLoginTimes();

    void setPropInfo(GamePropInfo* info);
    // Loads "START_PROP_INFO" into gamePropInfo, storing a new record when none can be read.
    GamePropInfo* getPropInfo();
    void savePropInfo() { setPropInfo(_gamePropInfo); }
    GamePropInfo* gamePropInfo() const { return _gamePropInfo; }

    // The friend ids given a life today (an autoreleased array of texts; nil when none stored).
    NSArray* getSendFriendsArray() const;
    void setSendFriendsArray(const NSArray* ids);  // nil removes
    void addSendFriendArray(std::string_view friendId);
    bool isHavedGiveLife(std::string_view friendId) const;

    long getReachGuideType() const { return integerForKey("REACH_GUIDE_TYPE"); }
    // Keeps the larger of the stored and the given type.
    void setReachGuideType(long type);

private:
    Ref<GamePropInfo> _gamePropInfo;
};

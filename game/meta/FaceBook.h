// Least form: the game's friends wrapper. It holds the player's own record (`myFbInfo`, whose `fBId` is the
// player's user id, empty until the store channel's login sets it); asking for the friends does nothing.
// The friends issue replaces this class in place.
//
//   FaceBook::getSingleton()->myFbInfo()->fBId();
#pragma once

#include <string>

#include "support/NSObject.h"

// A player's record in the friends list.
class FBInfo : public NSObject {
public:
    const std::string& fBId() const { return _fBId; }
    void setFBId(const std::string& id) { _fBId = id; }

private:
    std::string _fBId;
};

class FaceBook : public NSObject {
public:
    static FaceBook* getSingleton();
    bool init() override;

    FBInfo* myFbInfo() const { return _myFbInfo.get(); }
    // Does nothing in this system.
    void getAppFriend() {}

private:
    Ref<FBInfo> _myFbInfo;
};

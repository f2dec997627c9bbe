// The leaderboard of one world-map level: a board ("phb.json", its picture "paihangbang_ban.png") holding a
// horizontal strip of the friends ranked by their score on that level, highest first. Each entry
// ("paihangbang.json", 85 points wide) shows the rank, the framed picture, the name, the score and a
// give-a-life button. No screen of the game opens it.
//
//   PaihangbangLayer* board = PaihangbangLayer::layerWithLevel(pack * 25 + level + 1);
//   screen->addChild(board);
//
// The scores come from the friends wrapper's rankInfo when it holds entries for the level (kept there for
// the life of the process), otherwise from the score database (method 3, {"l": "<level>", "s": the friend
// id list}); the answer is validated by FaceBook::rankEntriesOfAnswer and stored in rankInfo. A rank
// request that gets no answer, or a malformed one, leaves the strip empty: no retry, no message.
//
// When the strip is built it posts "notification_facebook_get_friend_Score" with getPassMeInfo as object.
// It listens, depending on the wrapper's state when built, to the login, the friends' info, the friends'
// pictures and the connecting time-out. Destroying it stops listening and clears its client's delegate,
// so an answer arriving later calls nobody.
#pragma once

#include <string>

#include "meta/FaceBook.h"
#include "app/KXScoredb.h"
#include "meta/MyKXCScrollLayer.h"
#include "nodes/CCLayer.h"
#include "support/NSArray.h"
#include "support/NSDictionary.h"

class AeAnimation;
class BubbleMenuItem;
class CCSprite;
class NSData;

class PaihangbangLayer : public CCLayer, public KXScoredbDelegate {
public:
    static constexpr const char* kNotificationGetFriendScore = "notification_facebook_get_friend_Score";
    // The width of one entry of the strip, and the first entry's left margin.
    static constexpr float kEntryWidth = 85;
    static constexpr float kEntryMargin = 10;
    // The scroll layer's z on the board, the connecting spinner's tag, a replaced picture's z.
    static constexpr int kStripZ = 999;
    static constexpr int kConnectTag = 99;
    static constexpr int kReplacedPhotoZ = FaceBook::kReplacedPhotoZ;

    static PaihangbangLayer* layerWithLevel(int level);
    // Builds the board and starts getting the ranking.
    bool initWithLevel(int level);
    ~PaihangbangLayer() override;

    // The ranking from the wrapper, or a method-3 request to the score database.
    void getRankArray();
    void didReciveScores(NSData* reply) override;
    // The strip (nothing while no ranking is set), and one entry of it.
    void initInterface();
    void initSubInterfaceWith(PassFriendInfo* info, int index);
    // The ranking's entry just above the player; the player's own when first; nil when the player (or a
    // player without an id) is not in the ranking.
    PassFriendInfo* getPassMeInfo() const;
    // Notification "notification_facebook_get_friend_photo" (object: a friend id): every entry of that
    // friend gets a new framed picture in place of the old one.
    void replacePhotoWithNof(NSObject* notification);
    // The give-a-life button: the request record {"to": the friend id, "data": "addlife"}; nothing is
    // sent (the social network's request operation is empty here).
    NSDictionary* requestForGiveLife(NSObject* sender);
    // Notification "notification_facebook_login": the login button goes and so does the spinner.
    void faceBookLogin(NSObject* notification);
    // Notification "notification_connect_timeout": the login button works again.
    void faceBookTimeOut(NSObject* notification);
    // Rank entries ({"i", "c"}) by "c", highest first (equal scores keep their order).
    static void sortRankArray(NSMutableArray* entries);

    int level() const { return level_; }
    NSArray* rankArray() const { return rankArray_.get(); }
    KXScoredb* scoreRequest() const { return getScore_.get(); }
    MyKXCScrollLayer* scrollLayer() const { return scrollLayer_.get(); }
    CCLayerColor* contentLayer() const { return contentLayer_; }
    CCSprite* bg() const { return bg_; }
    NSArray* photoArray() const { return photoArray_.get(); }
    BubbleMenuItem* loginButton() const { return itemFaceBook_; }
    AeAnimation* ae() const { return ae_.get(); }

private:
    // The login button's action.
    void faceBookButton(NSObject* sender);
    // Notification "notification_facebook_get_friend_info".
    void friendInfoArrived(NSObject* notification);
    void releaseScoreRequest();

    int level_ = 0;
    Ref<NSArray> rankArray_;
    Ref<FaceBook> fb_;  // the shared wrapper, held while the leaderboard lives
    Ref<KXScoredb> getScore_;
    Ref<MyKXCScrollLayer> scrollLayer_;
    CCLayerColor* contentLayer_ = nullptr;  // the strip's child
    CCSprite* bg_ = nullptr;                // a node of ae_
    Ref<NSMutableArray> photoArray_;
    BubbleMenuItem* itemFaceBook_ = nullptr;  // in a menu on bg_
    Ref<AeAnimation> ae_;
};

// The game's friends wrapper: the player's own record, the friends with their pictures and how far each has
// come on the world map, and per world-map level the friends' scores for the leaderboards. Screens ask it for
// records, framed pictures and rankings and listen to its notifications.
//
//   FaceBook* fb = FaceBook::getSingleton();
//   fb->myFbInfo()->setFBId(userId);                       // the store front, after the store channel's login
//   fb->addFriend(FBInfo::infoWithId("f1", "Ann"));         // nothing on this platform fills the list itself
//   fb->getFriendReachIndex();                             // score-database method 2; the answer comes back
//                                                          // to didReciveScores, then the pictures are fetched
//   NSArray* passed = fb->updateRankInfoWithLevel(12, 900); // who the new best score just overtook (or nil)
//
// The social network's own operations (login, friend list, requests, sharing …) are empty: the login never
// completes and the state stays 0 unless a caller fills the records. The state only rises: 5 once the friends'
// reach arrived, 6 once every friend has a picture.
//
// Pictures come from the picture host set by OBEL_GRAPH_HOST ("https://host[:port]"; platform/HTTP.h): the
// address is "<host>/<friend id, percent-encoded>/picture?width=100&height=100". With no host set no picture
// is fetched. The fetches run one after another on the main thread, each bounded by the HTTP layer's time-outs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "app/KXScoredb.h"
#include "support/NSArray.h"
#include "support/NSDictionary.h"
#include "support/NSObject.h"
#include "support/WeakDelegate.h"

class CCNode;
class KXScoredb;
class NSData;
class UIImage;

// A person's record: the player's own or a friend's.
class FBInfo : public NSObject {
public:
    static FBInfo* infoWithId(std::string_view id, std::string_view name = {});

    const std::string& fBId() const { return _fBId; }
    void setFBId(const std::string& id) { _fBId = id; }
    const std::string& fBName() const { return _fBName; }
    void setFBName(const std::string& name) { _fBName = name; }
    // How far the person has come on the world map; -1 until known.
    int reachIndex() const { return _reachIndex; }
    void setReachIndex(int index) { _reachIndex = index; }
    UIImage* photo() const { return _photo.get(); }
    void setPhoto(UIImage* photo);

private:
    std::string _fBId;
    std::string _fBName;
    int _reachIndex = -1;
    Ref<UIImage> _photo;
};

// One line of a ranking (rank 1 is the best).
class PassFriendInfo : public NSObject {
public:
    static PassFriendInfo* infoWithId(const std::string& id, const std::string& name, UIImage* photo, int score,
                                      int rank);
    bool initWithId(const std::string& id, const std::string& name, UIImage* photo, int score, int rank);

    const std::string& fBId() const { return _fBId; }
    const std::string& fBName() const { return _fBName; }
    UIImage* photo() const { return _photo.get(); }
    int score() const { return _score; }
    int rank() const { return _rank; }

private:
    std::string _fBId;
    std::string _fBName;
    Ref<UIImage> _photo;
    int _score = 0;
    int _rank = 0;
};

class ImageFetcher;

// Told on the main thread. Not retained; one that is an NSObject is held weakly (never called once freed).
class ImageFetcherDelegate {
public:
    virtual ~ImageFetcherDelegate() = default;
    // `image` is nil when the answer was no picture.
    virtual void imageFetcherDidFetch(ImageFetcher* fetcher, UIImage* image) {
        (void)fetcher;
        (void)image;
    }
    virtual void imageFetcherDidFailToFetch(ImageFetcher* fetcher, const std::string& url) {
        (void)fetcher;
        (void)url;
    }
};

// Fetches pictures by address. A fetch is a plain GET; it succeeds when the exchange completed with status 200
// and a body that is not empty. The body is decoded by the engine's image decoders (which refuse absurd sizes).
//
//   ImageFetcher* f = obelCreate<ImageFetcher>();
//   f->fetchImageWithUrl(url, [](UIImage* image) { … });   // on this thread; no call when the fetch failed
//   f->fetchImageInBackground(url, [](UIImage* image) { … });  // queued, off the main thread; the block on it
//   f->setDelegate(d);  f->fetchImageWithUrl(url);          // queued: at most 5 run at once, off the main thread
class ImageFetcher : public NSObject {
public:
    static constexpr std::size_t kMaxConcurrentOperations = 5;

    bool init() override;
    ~ImageFetcher() override;

    ImageFetcherDelegate* delegate() const;
    void setDelegate(ImageFetcherDelegate* delegate);

    // Fetches on the calling thread. On success calls `completion` at once with the decoded picture (nil when
    // the body is no picture); on failure queues reportError with the address on the main thread instead.
    void fetchImageWithUrl(const std::string& url, const std::function<void(UIImage*)>& completion);
    // Queues an operation that runs fetchImageSyncWithString on a worker (main thread only).
    void fetchImageWithUrl(const std::string& url);
    // The first form's fetch queued the same way (main thread only): the exchange and the decoding run on a
    // worker, and on the main thread afterwards `completion` is called with the picture (nil when the body is
    // no picture), or reportError with the address when the fetch failed.
    void fetchImageInBackground(const std::string& url, std::function<void(UIImage*)> completion);
    // The same fetch; the result goes to reportSuccess (the picture) or reportError (the address), both
    // queued on the main thread without waiting.
    void fetchImageSyncWithString(const std::string& url);

    void reportSuccess(UIImage* image);
    void reportError(const std::string& url);

    // The operation queue: running and waiting operations (main thread).
    std::size_t runningOperations() const { return _running; }
    std::size_t waitingOperations() const { return _waiting.size(); }

private:
    void startWaiting();

    WeakDelegate<ImageFetcherDelegate> _delegate;
    struct Operation {
        std::string url;
        std::function<void(UIImage*)> completion;  // empty: the delegate hears the result
    };
    std::deque<Operation> _waiting;
    // The blocks of the running operations by number: kept (and run, and freed) on the main thread only,
    // never handed to a worker.
    std::map<uint64_t, std::function<void(UIImage*)>> _completions;
    uint64_t _lastOperation = 0;
    std::size_t _running = 0;
};

class FaceBook : public NSObject, public KXScoredbDelegate {
public:
    static FaceBook* getSingleton();
    bool init() override;
    ~FaceBook() override;

    // Notifications it posts.
    static constexpr const char* kNotificationGetFriendReach = "notification_facebook_Get_Friend_Reach";
    static constexpr const char* kNotificationGetFriendPhoto = "notification_facebook_get_friend_photo";  // object: the id
    static constexpr const char* kNotificationLogin = "notification_facebook_login";               // never posted
    static constexpr const char* kNotificationGetFriendInfo = "notification_facebook_get_friend_info";  // never posted

    // The picture address of a friend id; empty when no picture host is set or the id is empty.
    static std::string pictureURL(std::string_view friendId);

    FBInfo* myFbInfo() const { return _myFbInfo.get(); }
    NSArray* friendsInfo() const { return _friendsInfo.get(); }
    int state() const { return _state; }
    NSMutableDictionary* rankInfo() const { return _rankInfo.get(); }
    void setRankInfo(NSDictionary* rankInfo);
    const std::string& fbAppId() const { return _fbAppId; }

    // Filling the friend list (the social network's friend list is empty on this platform): later screens,
    // tests and the play harness add records here. A nil record or one without an id is refused.
    bool addFriend(FBInfo* info);
    void removeAllFriends();

    FBInfo* getInfoWithId(std::string_view id) const;
    void setFbId(std::string_view id, int reachIndex);
    // One {"i": id} per friend, in list order.
    NSArray* getFrindIdList() const;
    // Score-database method 2 with {"s": the id list}; the answer comes to didReciveScores.
    void getFriendReachIndex();
    // The request of the last getFriendReachIndex (tests read what it would send).
    KXScoredb* reachRequest() const { return _reachRequest.get(); }
    void didReciveScores(NSData* reply) override;

    void getAllPhoto();
    void getImageWithFriendArrayIndex(std::size_t index);
    bool isAllPhotoDownLoad() const;
    // A friend's framed picture. Type 2: the picture alone, 56 × 57; types 1 and 3: in the frame scaled by 1.1
    // and 1.4; other types: in the frame at scale 1. An id that is no friend's gives the placeholder picture.
    CCNode* getPhotoSprite(std::string_view id, int photoType);
    static constexpr int kReplacedPhotoZ = 9999;
    // A friend's picture arrived: every shown photo of that friend (`photos[i]` shows `people[i]`, whose id
    // `idOf` reads) is replaced by a fresh `getPhotoSprite` of the type, at the old one's place in its parent
    // at z kReplacedPhotoZ. Photos no longer on screen are left alone.
    void replacePhotos(std::string_view id, NSArray* people, NSMutableArray* photos,
                       const std::function<std::string_view(NSObject*)>& idOf, int photoType);

    // Rank entries are dictionaries {"i": id (text), "c": score (number)}.
    static void sortRankArray(NSMutableArray* entries);
    // The validated entries of a method-3 answer (the leaderboard's scores), sorted by "c" highest first;
    // nil when the answer is not a method-3 answer with an array "r". Entries that are not a dictionary with a
    // text "i" and an integer "c" in the int range are skipped.
    static NSMutableArray* rankEntriesOfAnswer(NSData* reply);
    // The ranking of a level as PassFriendInfo records (empty when there is no entry).
    NSArray* getRankArrayWithLevel(int level);
    // Stores the player's new score on the level and answers the player and at most four friends just
    // overtaken, or nil.
    NSArray* updateRankInfoWithLevel(int level, int score);

    // The social network's operations: empty.
    void postMyReachIndex(int) {}
    void faceBook() {}
    void login() {}
    void logOut() {}
    void CreateNewSession() {}
    void clearActiveSession() {}
    void getMyFbId() {}
    void getAppFriend() {}
    void getFriendInfo() {}
    void getMyLevelScore() {}
    void requestread_requests() {}
    void requestedPublishPermissions() {}
    void shareWithScore(int, const std::string&) {}
    void deleteAppRequestWithId(const std::string&) {}
    void FB_ProcessIncomingURL(const std::string&) {}

private:
    Ref<FBInfo> _myFbInfo;
    std::string _fbAppId;
    Ref<NSMutableArray> _friendsInfo;
    Ref<NSMutableDictionary> _rankInfo;
    int _state = 0;
    Ref<KXScoredb> _reachRequest;
    // Fetches the friends' pictures off the main thread, at most five at once.
    Ref<ImageFetcher> _pictureFetcher;
};

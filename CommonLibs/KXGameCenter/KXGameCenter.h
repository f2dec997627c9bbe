// The library's Game Center service over a backend (GameKit.h): availability, the local player's
// authentication, loads with caches of players, achievements and leaderboards, achievement and score
// reports, and queued slide-in notices on the overlay.
//
//   if (KXGameCenter::isGameCenterAvailable()) KXGameCenter::sharedInstance()->submitHighScore(1200, "survival");
//   else /* the screens' "sorry" alert */;
//   KXGameCenter::sharedInstance()->showFloatBoxWithTitle("Achievement", "First win", 0, 0.5f, 2.0f);
//
// Every completion of the backend hops to the main queue, runs the service's handler (caches updated only
// without an error), then the delegate's operation. The service's own errors in "GKErrorDomain": 2000 an
// achievement already complete (nothing sent), 1000 a score accepted that is not a new record. Notices: a
// 1.0 s repeating timer on the overlay's clock takes the oldest queued notice when none shows; it slides in
// over its move duration (ease out), rests for its idle time, slides out (ease in) and goes.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GameKit.h"
#include "overlay/OverlayRoot.h"
#include "support/NSObject.h"

class KXGameCenterFloatBox;
class NSError;
class UIView;

// Optional operations: the defaults do nothing. Always called on the main thread.
class KXGameCenterDelegate {
public:
    virtual ~KXGameCenterDelegate() = default;
    virtual void didAuthenticateLocalUser(NSError* error) { (void)error; }
    virtual void didLoadPlayers(NSArray* players, NSError* error) { (void)players, (void)error; }
    virtual void didResetAchievements(NSError* error) { (void)error; }
    virtual void didLoadAchievements(NSArray* achievements, NSError* error) { (void)achievements, (void)error; }
    virtual void didSumbitAchievement(GKAchievement* achievement, NSError* error) { (void)achievement, (void)error; }
    virtual void didLoadLeaderboardCategories(NSArray* categories, NSError* error) { (void)categories, (void)error; }
    virtual void didLoadLeaderboard(GKLeaderboard* leaderboard, NSError* error) { (void)leaderboard, (void)error; }
    virtual void didSubmitHighScore(GKScore* score, NSError* error) { (void)score, (void)error; }
};

class KXGameCenter : public NSObject {
public:
    static KXGameCenter* sharedInstance();
    // Forgets the service (stops its timer); the next sharedInstance makes a new one.
    static void purgeSharedInstance();
    // The backend every service uses (default: the Linux backend). nullptr restores the default.
    static void setBackend(std::shared_ptr<GameCenterBackend> backend);
    static GameCenterBackend& backend();

    bool init() override;
    ~KXGameCenter() override;

    // The local-player class exists and the system version is at least 4.1.0.
    static bool isGameCenterAvailable();
    bool isLocalUserAuthenticated() const;
    std::string localPlayer() const;
    void authenticateLocalUser();

    void loadPlayerWithIdentifiers(const std::vector<std::string>& identifiers);
    GKPlayer* playerWithIdentifier(const std::string& identifier) const;

    void loadAchievements();
    void resetAchievements();
    GKAchievement* achievementWithIdentifier(const std::string& identifier) const;
    bool hadAwardedAchievement(const std::string& identifier) const;
    void submitAchievement(const std::string& identifier, double percentComplete);

    void loadLeaderboardCategories();
    void loadLeaderboardWithCategory(const std::string& category, GKRange range, int32_t timeScope);
    GKLeaderboard* leaderboardWithCategory(const std::string& category) const;
    bool isNewRecord(int64_t score, const std::string& category) const;
    void submitHighScore(int64_t score, const std::string& category);

    void showFloatBoxWithTitle(const std::string& title, const std::string& message, int32_t icon, float moveDuration,
                               float idle);
    void showFloatBoxInView(UIView* view, const std::string& title, const std::string& message, int32_t icon,
                            float moveDuration, float idle);
    // Does nothing.
    void showFloatBoxWithTitle(const std::string& title, const std::string& message) { (void)title, (void)message; }

    KXGameCenterDelegate* delegate() const { return _delegate; }
    void setDelegate(KXGameCenterDelegate* delegate) { _delegate = delegate; }

    // The timer's step: shows the oldest queued notice when none shows.
    void showNextFloatBox();
    bool floatBoxShowing() const { return _floatBoxShowing; }
    std::size_t queuedFloatBoxes() const { return _boxQueue.size(); }
    // The notice on screen (nullptr: none).
    KXGameCenterFloatBox* showingFloatBox() const { return _showing.get(); }

private:
    // The main-thread hand-over of a completion.
    void callOnMainThread(std::function<void(KXGameCenter*)> handler);
    static void hop(WeakRef<KXGameCenter> weak, std::function<void(KXGameCenter*)> handler);
    void handleAuthenticate(NSError* error);
    void handleLoadPlayers(NSArray* players, NSError* error);
    void handleResetAchievements(NSError* error);
    void handleLoadAchievements(NSArray* achievements, NSError* error);
    void handleLoadLeaderboard(GKLeaderboard* leaderboard, NSError* error);
    void ensureTimer();
    void moveIn(KXGameCenterFloatBox* box, CGPoint from, CGPoint to);
    void moveOut(KXGameCenterFloatBox* box, CGPoint to);

    std::map<std::string, Ref<GKPlayer>> _playersCache;
    std::map<std::string, Ref<GKAchievement>> _achievementsCache;
    std::map<std::string, Ref<GKLeaderboard>> _leaderboardsCache;
    std::deque<Ref<KXGameCenterFloatBox>> _boxQueue;
    KXGameCenterDelegate* _delegate = nullptr;
    bool _floatBoxShowing = false;
    WeakRef<KXGameCenterFloatBox> _showing;
    WeakRef<OverlayRoot> _timerOverlay;
    double _timerElapsed = 0;
};

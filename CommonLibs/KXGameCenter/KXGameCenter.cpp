#include "KXGameCenter.h"

#include "KXGameCenterFloatBox.h"
#include "KXUtility/KXDevice.h"
#include "KXUtility/KXLog.h"
#include "KXUtility/KXVersion.h"
#include "KXUtility/NSError.h"
#include "support/MainQueue.h"
#include "support/NSString.h"
#include "support/SharedSlot.h"

namespace {

SharedSlot<KXGameCenter> g_shared("KXGameCenter", 100);

std::shared_ptr<GameCenterBackend>& backendSlot() {
    static std::shared_ptr<GameCenterBackend> b = std::make_shared<LinuxGameCenterBackend>();
    return b;
}

bool isComplete(double percent) { return percent >= 99.9999 && percent <= 100.0001; }

}  // namespace

KXGameCenter* KXGameCenter::sharedInstance() { return g_shared.get(); }

void KXGameCenter::purgeSharedInstance() { g_shared.purge(); }

void KXGameCenter::setBackend(std::shared_ptr<GameCenterBackend> backend) {
    backendSlot() = backend ? std::move(backend) : std::make_shared<LinuxGameCenterBackend>();
}

GameCenterBackend& KXGameCenter::backend() { return *backendSlot(); }

bool KXGameCenter::init() {
    if (!NSObject::init()) return false;
    ensureTimer();
    return true;
}

KXGameCenter::~KXGameCenter() {
    if (OverlayRoot* o = _timerOverlay.get()) o->cancelAll(this);
}

// A 1.0 s repeating timer on the overlay's clock (started again when the overlay was replaced).
void KXGameCenter::ensureTimer() {
    OverlayRoot* overlay = OverlayRoot::sharedOverlay();
    if (!overlay || overlay == _timerOverlay.get()) return;
    _timerOverlay = overlay;
    _timerElapsed = 0;
    overlay->addTicker(this, [this](double dt) {
        _timerElapsed += dt;
        while (_timerElapsed >= 1.0) {
            _timerElapsed -= 1.0;
            showNextFloatBox();
        }
    });
}

bool KXGameCenter::isGameCenterAvailable() {
    if (!backend().hasLocalPlayerClass()) return false;
    KXVersion* system = KXDevice::systemVersion();
    KXVersion* needed = KXVersion::versionWithGunVersion("4.1.0");
    return system && needed && KXVersion::version(system, needed) >= 0;
}

bool KXGameCenter::isLocalUserAuthenticated() const { return backend().isLocalPlayerAuthenticated(); }

std::string KXGameCenter::localPlayer() const { return backend().localPlayerID(); }

void KXGameCenter::callOnMainThread(std::function<void(KXGameCenter*)> handler) {
    hop(WeakRef<KXGameCenter>(this), std::move(handler));
}

// Completions name the service weakly: an answer that arrives after the service went is dropped.
void KXGameCenter::hop(WeakRef<KXGameCenter> weak, std::function<void(KXGameCenter*)> handler) {
    MainQueue::post([weak, handler = std::move(handler)] {
        if (KXGameCenter* self = weak.get()) handler(self);
    });
}

void KXGameCenter::authenticateLocalUser() {
    if (isLocalUserAuthenticated()) return;
    backend().authenticateLocalPlayer([weak = WeakRef<KXGameCenter>(this)](NSError* error) {
        Ref<NSError> e(error);
        hop(weak, [e](KXGameCenter* s) { s->handleAuthenticate(e.get()); });
    });
}

void KXGameCenter::handleAuthenticate(NSError* error) {
    if (error)
        KXLOG(KXLogSwitchGC, "KXGC", 2, "本地用户认证失败(%ld):%s", error->code(), error->localizedDescription().c_str());
    if (_delegate) _delegate->didAuthenticateLocalUser(error);
}

void KXGameCenter::loadPlayerWithIdentifiers(const std::vector<std::string>& identifiers) {
    backend().loadPlayers(identifiers, [weak = WeakRef<KXGameCenter>(this)](NSArray* players, NSError* error) {
        Ref<NSArray> p(players);
        Ref<NSError> e(error);
        hop(weak, [p, e](KXGameCenter* s) { s->handleLoadPlayers(p.get(), e.get()); });
    });
}

void KXGameCenter::handleLoadPlayers(NSArray* players, NSError* error) {
    if (!error && players)
        for (std::size_t i = 0; i < players->count(); ++i)
            if (auto* p = dynamic_cast<GKPlayer*>(players->objectAtIndex(i))) _playersCache[p->playerID] = p;
    if (_delegate) _delegate->didLoadPlayers(players, error);
}

GKPlayer* KXGameCenter::playerWithIdentifier(const std::string& identifier) const {
    auto it = _playersCache.find(identifier);
    return it == _playersCache.end() ? nullptr : it->second.get();
}

void KXGameCenter::loadAchievements() {
    backend().loadAchievements([weak = WeakRef<KXGameCenter>(this)](NSArray* list, NSError* error) {
        Ref<NSArray> l(list);
        Ref<NSError> e(error);
        hop(weak, [l, e](KXGameCenter* s) { s->handleLoadAchievements(l.get(), e.get()); });
    });
}

void KXGameCenter::handleLoadAchievements(NSArray* achievements, NSError* error) {
    if (!error && achievements)
        for (std::size_t i = 0; i < achievements->count(); ++i)
            if (auto* a = dynamic_cast<GKAchievement*>(achievements->objectAtIndex(i))) _achievementsCache[a->identifier] = a;
    if (_delegate) _delegate->didLoadAchievements(achievements, error);
}

void KXGameCenter::resetAchievements() {
    backend().resetAchievements([weak = WeakRef<KXGameCenter>(this)](NSError* error) {
        Ref<NSError> e(error);
        hop(weak, [e](KXGameCenter* s) { s->handleResetAchievements(e.get()); });
    });
}

void KXGameCenter::handleResetAchievements(NSError* error) {
    if (!error) {
        KXLOG(KXLogSwitchGC, "KXGC", 8, "重置成就成功");
        _achievementsCache.clear();
    }
    if (_delegate) _delegate->didResetAchievements(error);
}

GKAchievement* KXGameCenter::achievementWithIdentifier(const std::string& identifier) const {
    auto it = _achievementsCache.find(identifier);
    return it == _achievementsCache.end() ? nullptr : it->second.get();
}

bool KXGameCenter::hadAwardedAchievement(const std::string& identifier) const {
    GKAchievement* a = achievementWithIdentifier(identifier);
    if (!a) return false;
    // Compared in single precision.
    const float p = static_cast<float>(a->percentComplete);
    return p >= 99.9999f && p <= 100.0001f;
}

void KXGameCenter::submitAchievement(const std::string& identifier, double percentComplete) {
    if (hadAwardedAchievement(identifier)) {
        Ref<GKAchievement> cached(achievementWithIdentifier(identifier));
        Ref<NSError> e(NSError::errorWithDomain(kGKErrorDomain, 2000));
        callOnMainThread([cached, e](KXGameCenter* s) {
            if (s->_delegate) s->_delegate->didSumbitAchievement(cached.get(), e.get());
        });
        return;
    }
    GKAchievement* a = achievementWithIdentifier(identifier);
    if (!a) a = GKAchievement::achievementWithIdentifier(identifier);
    a->percentComplete = percentComplete;
    if (isComplete(percentComplete)) _achievementsCache[identifier] = a;
    Ref<GKAchievement> reported(a);
    backend().reportAchievement(a, [weak = WeakRef<KXGameCenter>(this), reported](NSError* error) {
        Ref<NSError> e(error);
        hop(weak, [reported, e](KXGameCenter* s) {
            if (s->_delegate) s->_delegate->didSumbitAchievement(reported.get(), e.get());
        });
    });
}

void KXGameCenter::loadLeaderboardCategories() {
    backend().loadCategories([weak = WeakRef<KXGameCenter>(this)](NSArray* categories, NSArray*, NSError* error) {
        Ref<NSArray> c(categories);
        Ref<NSError> e(error);
        hop(weak, [c, e](KXGameCenter* s) {
            if (s->_delegate) s->_delegate->didLoadLeaderboardCategories(c.get(), e.get());
        });
    });
}

void KXGameCenter::loadLeaderboardWithCategory(const std::string& category, GKRange range, int32_t timeScope) {
    Ref<GKLeaderboard> board(GKLeaderboard::leaderboard());
    board->category = category;
    board->timeScope = timeScope;
    board->range = range;
    backend().loadScores(board.get(), [weak = WeakRef<KXGameCenter>(this), board](NSError* error) {
        Ref<NSError> e(error);
        hop(weak, [board, e](KXGameCenter* s) { s->handleLoadLeaderboard(board.get(), e.get()); });
    });
}

void KXGameCenter::handleLoadLeaderboard(GKLeaderboard* leaderboard, NSError* error) {
    if (!error && leaderboard) _leaderboardsCache[leaderboard->category] = leaderboard;
    if (_delegate) _delegate->didLoadLeaderboard(leaderboard, error);
}

GKLeaderboard* KXGameCenter::leaderboardWithCategory(const std::string& category) const {
    auto it = _leaderboardsCache.find(category);
    return it == _leaderboardsCache.end() ? nullptr : it->second.get();
}

bool KXGameCenter::isNewRecord(int64_t score, const std::string& category) const {
    GKLeaderboard* board = leaderboardWithCategory(category);
    if (!board || !board->localPlayerScore) return true;
    return score > board->localPlayerScore->value;
}

void KXGameCenter::submitHighScore(int64_t score, const std::string& category) {
    const bool newRecord = isNewRecord(score, category);
    GKLeaderboard* board = leaderboardWithCategory(category);
    if (newRecord && board && board->localPlayerScore) board->localPlayerScore->value = score;
    Ref<GKScore> s(GKScore::scoreWithCategory(category));
    s->value = score;
    s->category = category;
    backend().reportScore(s.get(), [weak = WeakRef<KXGameCenter>(this), s, newRecord](NSError* error) {
        Ref<NSError> e(error);
        if (!e && !newRecord) e = NSError::errorWithDomain(kGKErrorDomain, 1000);
        hop(weak, [s, e](KXGameCenter* self) {
            if (self->_delegate) self->_delegate->didSubmitHighScore(s.get(), e.get());
        });
    });
}

// ---- Notices ------------------------------------------------------------------------------------------------

void KXGameCenter::showFloatBoxWithTitle(const std::string& title, const std::string& message, int32_t icon,
                                         float moveDuration, float idle) {
    showFloatBoxInView(nullptr, title, message, icon, moveDuration, idle);
}

void KXGameCenter::showFloatBoxInView(UIView* view, const std::string& title, const std::string& message, int32_t icon,
                                      float moveDuration, float idle) {
    KXGameCenterFloatBox* box = KXGameCenterFloatBox::floatBoxWithTitle(title, message, icon);
    if (!box) return;
    box->setMoveDuration(moveDuration);
    box->setIdle(idle);
    box->setParent(view);
    _boxQueue.emplace_back(box);
    ensureTimer();
}

void KXGameCenter::showNextFloatBox() {
    if (_floatBoxShowing || _boxQueue.empty()) return;
    Ref<KXGameCenterFloatBox> box = _boxQueue.front();
    _boxQueue.pop_front();
    OverlayRoot* overlay = OverlayRoot::sharedOverlay();
    if (!overlay) return;
    // Without a parent view the notice goes on the overlay itself, over the whole game view.
    UIView* parent = box->parent();
    const float width = parent ? parent->bounds().size.width : overlay->viewSize().width;
    const float x = width / 2;
    if (parent) parent->addSubview(box.get());
    else overlay->addSubview(box.get());
    moveIn(box.get(), CGPointMake(x, -KXGameCenterFloatBox::kHeight / 2), CGPointMake(x, KXGameCenterFloatBox::kHeight / 2));
}

void KXGameCenter::moveIn(KXGameCenterFloatBox* box, CGPoint from, CGPoint to) {
    box->setCenter(from);
    _floatBoxShowing = true;
    _showing = box;
    OverlayRoot* overlay = OverlayRoot::sharedOverlay();
    WeakRef<KXGameCenter> weak(this);
    overlay->tween(box, box->moveDuration(), OverlayCurve::EaseOut,
                   [box, from, to](float v) { box->setCenter(CGPointMake(from.x + (to.x - from.x) * v, from.y + (to.y - from.y) * v)); },
                   [weak, box, from](bool) {
                       if (KXGameCenter* self = weak.get()) self->moveOut(box, from);
                       else box->removeFromSuperview();
                   });
}

void KXGameCenter::moveOut(KXGameCenterFloatBox* box, CGPoint to) {
    OverlayRoot* overlay = OverlayRoot::sharedOverlay();
    const CGPoint from = box->center();
    // The rest, then the slide out; when done (finished or not) the notice goes.
    WeakRef<KXGameCenter> weak(this);
    auto finish = [weak, box](bool) {
        box->removeFromSuperview();
        if (KXGameCenter* self = weak.get()) {
            self->_floatBoxShowing = false;
            self->_showing = nullptr;
        }
    };
    overlay->tween(box, box->idle(), OverlayCurve::Linear, [](float) {},
                   [box, from, to, finish](bool finished) {
                       if (!finished) {
                           finish(false);
                           return;
                       }
                       OverlayRoot::sharedOverlay()->tween(
                           box, box->moveDuration(), OverlayCurve::EaseIn,
                           [box, from, to](float v) {
                               box->setCenter(CGPointMake(from.x + (to.x - from.x) * v, from.y + (to.y - from.y) * v));
                           },
                           finish);
                   });
}

#include "GameKit.h"

#include <cstdio>

#include "KXUtility/NSError.h"
#include "support/NSString.h"

GKPlayer* GKPlayer::playerWithIdentifier(const std::string& playerID, const std::string& alias) {
    GKPlayer* p = obelCreate<GKPlayer>();
    p->playerID = playerID;
    p->alias = alias;
    return p;
}

GKAchievement* GKAchievement::achievementWithIdentifier(const std::string& identifier) {
    GKAchievement* a = obelCreate<GKAchievement>();
    a->identifier = identifier;
    return a;
}

GKScore* GKScore::scoreWithCategory(const std::string& category) {
    GKScore* s = obelCreate<GKScore>();
    s->category = category;
    return s;
}

GKLeaderboard* GKLeaderboard::leaderboard() { return obelCreate<GKLeaderboard>(); }

// ---- Linux ------------------------------------------------------------------------------------------------

namespace {
NSError* notSupported() { return NSError::errorWithDomain(kGKErrorDomain, 15, "Game Center is not available on this system"); }
}  // namespace

void LinuxGameCenterBackend::authenticateLocalPlayer(std::function<void(NSError*)> done) { done(notSupported()); }
void LinuxGameCenterBackend::loadPlayers(const std::vector<std::string>&, std::function<void(NSArray*, NSError*)> done) {
    done(nullptr, notSupported());
}
void LinuxGameCenterBackend::loadAchievements(std::function<void(NSArray*, NSError*)> done) { done(nullptr, notSupported()); }
void LinuxGameCenterBackend::resetAchievements(std::function<void(NSError*)> done) { done(notSupported()); }
void LinuxGameCenterBackend::reportAchievement(GKAchievement*, std::function<void(NSError*)> done) { done(notSupported()); }
void LinuxGameCenterBackend::loadCategories(std::function<void(NSArray*, NSArray*, NSError*)> done) {
    done(nullptr, nullptr, notSupported());
}
void LinuxGameCenterBackend::loadScores(GKLeaderboard*, std::function<void(NSError*)> done) { done(notSupported()); }
void LinuxGameCenterBackend::reportScore(GKScore*, std::function<void(NSError*)> done) { done(notSupported()); }

// ---- Fake -------------------------------------------------------------------------------------------------

NSError* FakeGameCenterBackend::scriptedError() const {
    return failWithCode ? NSError::errorWithDomain(kGKErrorDomain, failWithCode) : nullptr;
}

void FakeGameCenterBackend::answer(std::function<void()> fn) {
    if (holdAnswers) _held.push_back(std::move(fn));
    else fn();
}

std::size_t FakeGameCenterBackend::releaseAnswers() {
    std::vector<std::function<void()>> held;
    held.swap(_held);
    AutoreleasePool pool;
    for (auto& fn : held) fn();
    return held.size();
}

void FakeGameCenterBackend::authenticateLocalPlayer(std::function<void(NSError*)> done) {
    calls.push_back("authenticate");
    answer([this, done] {
        NSError* e = scriptedError();
        if (!e) authenticated = true;
        done(e);
    });
}

void FakeGameCenterBackend::loadPlayers(const std::vector<std::string>& identifiers,
                                        std::function<void(NSArray*, NSError*)> done) {
    calls.push_back("loadPlayers");
    answer([this, identifiers, done] {
        NSError* e = scriptedError();
        NSMutableArray* players = NSMutableArray::array();
        for (const auto& id : identifiers) players->addObject(GKPlayer::playerWithIdentifier(id, "alias " + id));
        done(e ? nullptr : players, e);
    });
}

void FakeGameCenterBackend::loadAchievements(std::function<void(NSArray*, NSError*)> done) {
    calls.push_back("loadAchievements");
    answer([this, done] {
        NSError* e = scriptedError();
        NSMutableArray* list = NSMutableArray::array();
        for (const auto& [id, pct] : achievements) {
            GKAchievement* a = GKAchievement::achievementWithIdentifier(id);
            a->percentComplete = pct;
            list->addObject(a);
        }
        done(e ? nullptr : list, e);
    });
}

void FakeGameCenterBackend::resetAchievements(std::function<void(NSError*)> done) {
    calls.push_back("resetAchievements");
    answer([this, done] { done(scriptedError()); });
}

void FakeGameCenterBackend::reportAchievement(GKAchievement* achievement, std::function<void(NSError*)> done) {
    char pct[32];
    std::snprintf(pct, sizeof pct, "%g", achievement->percentComplete);
    calls.push_back("reportAchievement:" + achievement->identifier + ":" + pct);
    answer([this, done] { done(scriptedError()); });
}

void FakeGameCenterBackend::loadCategories(std::function<void(NSArray*, NSArray*, NSError*)> done) {
    calls.push_back("loadCategories");
    answer([this, done] {
        NSError* e = scriptedError();
        NSMutableArray* ids = NSMutableArray::array();
        NSMutableArray* titles = NSMutableArray::array();
        for (const auto& c : categories) {
            ids->addObject(NSString::stringWithUTF8String(c));
            titles->addObject(NSString::stringWithUTF8String("Title of " + c));
        }
        done(e ? nullptr : ids, e ? nullptr : titles, e);
    });
}

void FakeGameCenterBackend::loadScores(GKLeaderboard* leaderboard, std::function<void(NSError*)> done) {
    calls.push_back("loadScores:" + leaderboard->category);
    Ref<GKLeaderboard> board(leaderboard);
    answer([this, board, done] {
        NSError* e = scriptedError();
        if (!e) {
            NSMutableArray* list = NSMutableArray::array();
            for (int64_t v : boardScores) {
                GKScore* s = GKScore::scoreWithCategory(board->category);
                s->value = v;
                list->addObject(s);
            }
            board->scores = list;
            if (localScore) {
                GKScore* mine = GKScore::scoreWithCategory(board->category);
                mine->value = *localScore;
                board->localPlayerScore = mine;
            }
        }
        done(e);
    });
}

void FakeGameCenterBackend::reportScore(GKScore* score, std::function<void(NSError*)> done) {
    calls.push_back("reportScore:" + score->category + ":" + std::to_string(score->value));
    answer([this, done] { done(scriptedError()); });
}

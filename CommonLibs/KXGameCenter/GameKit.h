// Game Center's objects and the backend the service talks to. A desktop has no Game Center: the Linux
// backend reports no local-player service, so the service is unavailable and the screens take their
// "sorry" path. Tests use FakeGameCenterBackend (scripted answers, held until released).
//
//   KXGameCenter::setBackend(std::make_shared<FakeGameCenterBackend>());
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/NSArray.h"
#include "support/NSObject.h"

class NSError;

constexpr const char* kGKErrorDomain = "GKErrorDomain";

class GKPlayer : public NSObject {
public:
    static GKPlayer* playerWithIdentifier(const std::string& playerID, const std::string& alias = {});
    std::string playerID;
    std::string alias;
};

class GKAchievement : public NSObject {
public:
    static GKAchievement* achievementWithIdentifier(const std::string& identifier);
    std::string identifier;
    double percentComplete = 0;
};

class GKScore : public NSObject {
public:
    static GKScore* scoreWithCategory(const std::string& category);
    std::string category;
    int64_t value = 0;
};

struct GKRange {
    uint64_t location = 1;
    uint64_t length = 25;
};

enum GKLeaderboardTimeScope : int32_t { GKLeaderboardTimeScopeToday = 0, GKLeaderboardTimeScopeWeek = 1, GKLeaderboardTimeScopeAllTime = 2 };

class GKLeaderboard : public NSObject {
public:
    static GKLeaderboard* leaderboard();
    std::string category;
    int32_t timeScope = GKLeaderboardTimeScopeAllTime;
    GKRange range;
    // Filled by a load.
    Ref<NSArray> scores;
    Ref<GKScore> localPlayerScore;
};

// What the service asks of Game Center. Completions may be called on any thread; objects handed to them
// are retained by the caller for the call.
class GameCenterBackend {
public:
    virtual ~GameCenterBackend() = default;
    // The platform offers the local-player class ("GKLocalPlayer").
    virtual bool hasLocalPlayerClass() const = 0;
    virtual bool isLocalPlayerAuthenticated() const = 0;
    virtual std::string localPlayerID() const = 0;
    virtual void authenticateLocalPlayer(std::function<void(NSError*)> done) = 0;
    virtual void loadPlayers(const std::vector<std::string>& identifiers, std::function<void(NSArray*, NSError*)> done) = 0;
    virtual void loadAchievements(std::function<void(NSArray*, NSError*)> done) = 0;
    virtual void resetAchievements(std::function<void(NSError*)> done) = 0;
    virtual void reportAchievement(GKAchievement* achievement, std::function<void(NSError*)> done) = 0;
    // Category identifiers and their titles.
    virtual void loadCategories(std::function<void(NSArray* categories, NSArray* titles, NSError*)> done) = 0;
    // Fills the leaderboard's scores and local player's score.
    virtual void loadScores(GKLeaderboard* leaderboard, std::function<void(NSError*)> done) = 0;
    virtual void reportScore(GKScore* score, std::function<void(NSError*)> done) = 0;
};

// Linux: no Game Center. Every request ends with GKErrorDomain error 3 (not supported).
class LinuxGameCenterBackend : public GameCenterBackend {
public:
    bool hasLocalPlayerClass() const override { return false; }
    bool isLocalPlayerAuthenticated() const override { return false; }
    std::string localPlayerID() const override { return {}; }
    void authenticateLocalPlayer(std::function<void(NSError*)> done) override;
    void loadPlayers(const std::vector<std::string>&, std::function<void(NSArray*, NSError*)> done) override;
    void loadAchievements(std::function<void(NSArray*, NSError*)> done) override;
    void resetAchievements(std::function<void(NSError*)> done) override;
    void reportAchievement(GKAchievement*, std::function<void(NSError*)> done) override;
    void loadCategories(std::function<void(NSArray*, NSArray*, NSError*)> done) override;
    void loadScores(GKLeaderboard*, std::function<void(NSError*)> done) override;
    void reportScore(GKScore*, std::function<void(NSError*)> done) override;
};

// Scripted Game Center for tests: records every request and answers it with the scripted outcome, at once
// or (with `holdAnswers`) when the test calls `releaseAnswers` — a delay under the test's control.
class FakeGameCenterBackend : public GameCenterBackend {
public:
    bool hasLocalPlayerClass() const override { return available; }
    bool isLocalPlayerAuthenticated() const override { return authenticated; }
    std::string localPlayerID() const override { return playerID; }
    void authenticateLocalPlayer(std::function<void(NSError*)> done) override;
    void loadPlayers(const std::vector<std::string>& identifiers, std::function<void(NSArray*, NSError*)> done) override;
    void loadAchievements(std::function<void(NSArray*, NSError*)> done) override;
    void resetAchievements(std::function<void(NSError*)> done) override;
    void reportAchievement(GKAchievement* achievement, std::function<void(NSError*)> done) override;
    void loadCategories(std::function<void(NSArray*, NSArray*, NSError*)> done) override;
    void loadScores(GKLeaderboard* leaderboard, std::function<void(NSError*)> done) override;
    void reportScore(GKScore* score, std::function<void(NSError*)> done) override;

    // Runs the held answers in order; answers how many ran.
    std::size_t releaseAnswers();

    // The script.
    bool available = true;
    bool authenticated = false;
    std::string playerID = "G:1";
    long failWithCode = 0;          // non-zero: every answer carries GKErrorDomain error of this code
    bool holdAnswers = false;
    std::vector<std::pair<std::string, double>> achievements;           // loadAchievements answers these
    std::vector<std::string> categories = {"survival"};
    std::vector<int64_t> boardScores;                                    // loadScores: these values
    std::optional<int64_t> localScore;                                   // loadScores: the local score
    // The record.
    std::vector<std::string> calls;  // "authenticate", "loadPlayers", "reportAchievement:<id>:<pct>", "reportScore:<cat>:<v>" …

private:
    NSError* scriptedError() const;
    void answer(std::function<void()> fn);
    std::vector<std::function<void()>> _held;
};

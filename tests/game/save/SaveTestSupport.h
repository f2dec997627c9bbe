// Shared fixture of the saved-state tests: a temporary home (documents, keychain, user defaults), a
// manual wall clock in a fixed time zone, and a recording analytics sink.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "TempAppHome.h"
#include "app/GameDataManager.h"
#include "platform/Analytics.h"
#include "platform/WallClock.h"
#include "support/NSUserDefaults.h"
#include "support/SharedInstances.h"

// 2026-03-10 04:00:00 UTC, noon in UTC+8.
constexpr double kTestEpoch = 1773115200.0;

// The saved-state manager started again: it reads the save file as the game does when it starts.
inline GameDataManager* restartedDataManager() {
    GameDataManager::end();
    GameDataManager* m = GameDataManager::singleton();
    m->loadAll();
    return m;
}

class SaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        _home.emplace();
        _clock.emplace(kTestEpoch);
        _zone.emplace(8 * 3600);
        analytics = std::make_shared<platform::RecordingAnalyticsSink>();
        platform::Analytics::setSink(analytics);
    }
    void TearDown() override {
        SharedInstances::resetAll();
        platform::Analytics::setSink(nullptr);
        _zone.reset();
        _clock.reset();
        _home.reset();
    }
    platform::ScopedWallClock& clock() { return *_clock; }
    TempAppHome& home() { return *_home; }

    std::shared_ptr<platform::RecordingAnalyticsSink> analytics;

private:
    std::optional<TempAppHome> _home;
    std::optional<platform::ScopedWallClock> _clock;
    std::optional<platform::ScopedTimeZoneOffset> _zone;
};

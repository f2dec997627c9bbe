// Shared by the purchase-delivery and score-merge tests: a temporary application home with a fresh save,
// a fixed clock, the director running an empty scene (no view), no game-server address, and an
// application delegate that counts its friend-list requests. Also a counter of finished save writes and a
// log of the notifications heard.
//
//   class T : public deliveryfixture::AppDelegateFixture {};
//   TEST_F(T, X) { deliveryfixture::SaveWrites writes;  app->sales(nullptr, "…");  EXPECT_EQ(writes.count(), 1); }
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TempAppHome.h"
#include "app/GameDataManager.h"
#include "app/GameSaveInfos.h"
#include "app/SaveFile.h"
#include "director/CCDirector.h"
#include "nodes/CCScene.h"
#include "platform/SafeFile.h"
#include "platform/WallClock.h"
#include "program/AppDelegate.h"
#include "support/NSNotificationCenter.h"
#include "support/NSString.h"
#include "support/SharedInstances.h"

namespace deliveryfixture {

// The application delegate with its friend-list requests counted (the request itself still runs).
class CountingAppDelegate : public AppDelegate {
public:
    int friendListRequests = 0;
    void getFriendList() override {
        ++friendListRequests;
        AppDelegate::getFriendList();
    }
};

// Counts the atomic writes that finished (the rename into place) while it lives.
class SaveWrites {
public:
    SaveWrites() {
        platform::testing::setAtomicWriteHook([this](const char* stage) {
            if (std::strcmp(stage, "renamed") == 0) ++_count;
        });
    }
    ~SaveWrites() { platform::testing::setAtomicWriteHook({}); }
    SaveWrites(const SaveWrites&) = delete;
    SaveWrites& operator=(const SaveWrites&) = delete;
    int count() const { return _count; }

private:
    int _count = 0;
};

// The notifications of the given names, in order, each with its object's text ("" for another object).
class HeardNotifications : public NSObject {
public:
    std::vector<std::pair<std::string, std::string>> heard;
    void listen(const char* name) {
        NSNotificationCenter::defaultCenter()->addObserver(this, notification_selector(HeardNotifications::onHeard),
                                                            name, nullptr);
    }
    void onHeard(NSObject* n) {
        auto* note = static_cast<NSNotification*>(n);
        auto* text = dynamic_cast<NSString*>(note->object());
        heard.emplace_back(note->name(), text ? text->UTF8String() : std::string());
    }
    ~HeardNotifications() override { NSNotificationCenter::defaultCenter()->removeObserver(this); }
};

class AppDelegateFixture : public ::testing::Test {
protected:
    void SetUp() override {
        _home.emplace();
        _clock.emplace(1773115200.0);
        GameDataManager::singleton()->loadAll();  // a fresh record, written once
        ASSERT_NE(save(), nullptr);
        CCDirector::sharedDirector()->runWithScene(CCScene::node());
        app = obelCreate<CountingAppDelegate>();
        notes = obelCreate<HeardNotifications>();
        notes->listen(AppDelegate::kPurchaseNotification);
        notes->listen(GameDataManager::kBuyLifeNotification);
    }
    void TearDown() override {
        notes.reset();
        app.reset();
        SharedInstances::resetAll();
        _clock.reset();
        _home.reset();
    }

    static GameSaveInfos* save() { return GameDataManager::singleton()->saveInfo(); }
    static std::string savePath() { return GameDataManager::savePath(GameDataManager::kSaveFileName); }
    // The record as the save file holds it now (nil when it cannot be read).
    static Ref<GameSaveInfos> savedRecord() {
        SaveFile::Read r = SaveFile::readCurrent(savePath());
        return r.status == SaveFile::Read::Status::Ok ? r.record : Ref<GameSaveInfos>();
    }
    static CCScene* runningScene() { return CCDirector::sharedDirector()->runningScene(); }

    Ref<CountingAppDelegate> app;
    Ref<HeardNotifications> notes;

private:
    // No game server: an upload builds its request and sends nothing.
    ScopedEnv _noServer{"OBEL_GAME_SERVER", std::nullopt};
    std::optional<TempAppHome> _home;
    std::optional<platform::ScopedWallClock> _clock;
};

}  // namespace deliveryfixture

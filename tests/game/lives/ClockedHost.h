// A fixture for the lives screens: a plain host scene on the content bundle, the wall clock and the frame
// clock stepped together (a fixed date, 2026-06-13 12:00:00 UTC; frames of 1/64 s), a store channel that
// never answers a login (a purchase ends at the login and no panel of the stand-in covers the screen for
// the next tap), and taps through the real touch path.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "MenuTouches.h"
#include "SceneFixture.h"
#include "app/LifeInfo.h"
#include "app/PropInfo.h"
#include "labels/CCLabelBMFont.h"
#include "platform/StoreChannel.h"
#include "platform/WallClock.h"
#include "support/NSDate.h"

namespace livestest {

constexpr double kDate = 1781352000.0;
constexpr double kFrame = 1.0 / 64;

class ClockedHost : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        auto channel = std::make_shared<platform::TestStoreChannel>();
        channel->loginOutcome = platform::TestStoreChannel::LoginOutcome::NoAnswer;
        platform::setStoreChannel(channel);
        host = CCScene::node();
        start(host);
    }
    void TearDown() override {
        platform::setStoreChannel(nullptr);
        SceneFixture::TearDown();
    }

    // The lives record: a count whose refill clock started now, or an unlimited period that started now
    // (and no refill clock).
    void setLives(int32_t count, bool unlimited = false) {
        LifeInfo* l = obelCreate<LifeInfo>([&](LifeInfo* x) {
            const bool clock = count < LifeInfo::kRefillCeiling && !unlimited;
            return x->initWithValue(count, clock ? NSDate::date() : nullptr, false, nullptr);
        });
        if (unlimited) l->setUnlimited();
        save()->propInfo()->setLifeInfo(l);
    }

    // Frames and the wall clock together.
    void step(int frames) {
        for (int i = 0; i < frames; ++i) {
            clock.advance(kFrame);
            frame(kFrame);
        }
    }
    void stepSeconds(double seconds) { step(static_cast<int>(seconds * 64 + 0.5)); }

    // A tap on a node's middle through the real touch path.
    void tapNode(CCNode* node) {
        if (!touches) touches = std::make_unique<menutest::TouchPlayer>(view->view);
        const CGSize s = node->contentSize();
        const CGPoint p = node->convertToWorldSpace(CGPoint(s.width / 2, s.height / 2));
        touches->play(menutest::tap(p.x, windowHeight() - p.y));
    }

    static bool shown(CCNode* n) { return n && n->visible(); }
    static std::string text(CCLabelBMFont* l) { return l ? l->string() : "<none>"; }

    platform::ScopedWallClock clock{kDate};
    CCScene* host = nullptr;
    std::unique_ptr<menutest::TouchPlayer> touches;
};

}  // namespace livestest

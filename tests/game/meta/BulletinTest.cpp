// The bulletin service against the loopback stand-in: the request's fields per method, the records shown
// one panel at a time with each OK applying only its own gift (read back from the save file), plain notices,
// the line-break rule, the redeem permission of method 5, the daily reward offered after an empty bulletin
// answer once a day, two panels open at once, amounts out of range, transport failures and garbage
// answers; and the answer checks themselves on fixed inputs.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <functional>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameServerStandin.h"
#include "KXUtility/KXDevice.h"
#include "MenuTouches.h"
#include "SceneFixture.h"
#include "app/MorvantSettingEngine.h"
#include "app/PropInfo.h"
#include "app/LifeInfo.h"
#include "labels/CCLabelTTF.h"
#include "menus/CCMenuItem.h"
#include "meta/BulletinLayer.h"
#include "meta/BulletinLoadingLayer.h"
#include "meta/LogInLayer.h"
#include "platform/HTTP.h"
#include "platform/WallClock.h"
#include "support/CCFileUtils.h"
#include "support/MainQueue.h"
#include "support/NSNotificationCenter.h"
#include "support/NSNumber.h"
#include "support/NSString.h"

namespace bulletintest {

constexpr const char* kBulletinPrefixForTest = "TESTBULLETINPFX018";
constexpr const char* kPath = "/bulletin/api.php";
// 2026-06-13 12:00:00 UTC.
constexpr double kNoon = 1781352000.0;

// What a gift can change, as the save file holds it.
struct Goods {
    // The defaulted comparison covers all four counts, so a test that expects one gift to land
    // also proves that the other three counts did not move.
    int32_t gold = 0, lives = 0, bombs = 0, eaters = 0;
    bool operator==(const Goods&) const = default;
};
// GoogleTest finds this operator through the namespace of Goods and uses it to print both sides
// when a comparison fails.
std::ostream& operator<<(std::ostream& o, const Goods& g) {
    return o << "{gold " << g.gold << ", lives " << g.lives << ", bombs " << g.bombs << ", eaters " << g.eaters << "}";
}

// A null p leaves the key out altogether, which is how a record without goods is written. A braced
// {{"1", 200}} arrives as the JSON object {"1": 200}, because a list of pairs that start with a
// string becomes an object.
nlohmann::json record(const std::string& title, const std::string& content, int m, int t, int id,
                      nlohmann::json p = nullptr) {
    nlohmann::json r = {{"title", title}, {"content", content}, {"m", m}, {"t", t}, {"id", id}};
    if (!p.is_null()) r["p"] = std::move(p);
    return r;
}

// Each test gets its own server, HTTP settings and save data. Tests prepare an answer per method
// number, run a loading layer to its end with start(), then look for panels and rewards in the
// running scene and for goods in the save file.
class BulletinFixture : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the failure has to
        // be checked here before going on.
        if (HasFatalFailure()) return;
        // The engine carries the last login info, which decides whether today already had its
        // daily reward. It is ended before and after each test so that one test's day does not
        // reach the next.
        MorvantSettingEngine::end();
        // The server has to run before its base address is read into the settings below.
        ASSERT_TRUE(server.start());
        platform::HttpSettings s;
        s.gameServerBase = server.base();
        s.bulletinKeyPrefix = kBulletinPrefixForTest;
        s.scoreKeyPrefix = "TESTPFX09";
        s.connectTimeoutMs = 2000;
        s.totalTimeoutMs = 3000;
        // The settings sit in an optional so that TearDown can end them at a chosen moment, and so
        // that a test can replace them midway with settings that have no server address.
        http.emplace(s);
        uuid = KXDevice::uuidForVelmora().value_or("");
        // A missing id becomes the empty string through value_or and fails here, instead of making
        // later comparisons pass on two empty strings.
        ASSERT_EQ(uuid.size(), 32u);
        // Several tests expect absolute sums built on these 500 coins, such as 600 after a gift of
        // 100.
        save()->setTotalGoldCount(500);
    }
    void TearDown() override {
        // Running exchanges end first, while the server can still answer them. Only then are the
        // server and the HTTP settings taken away.
        settle();
        server.stop();
        http.reset();
        MorvantSettingEngine::end();
        SceneFixture::TearDown();
    }

    // Frames until every exchange has ended and its main-thread half has run (bounded, not timed).
    bool settle(int maxFrames = 4000) {
        // Each round that is not idle sleeps 2 ms, so 4000 rounds wait at least 8 seconds. That is
        // longer than the total timeout of 3 seconds set in SetUp, so even an exchange that times
        // out ends within the bound.
        for (int i = 0; i < maxFrames; ++i) {
            // Both counts must be zero: a worker may be finished while its result still waits in
            // the main queue.
            if (platform::runningWorkers() == 0 && MainQueue::pendingCount() == 0) {
                frame();
                return true;
            }
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // A loading layer of a method added to the running scene, its exchange settled and the panel's entry
    // played.
    BulletinLoadingLayer* start(BulletinLoadingLayer* layer) {
        // ASSERT macros cannot be used in a function that returns a value, so the null case is
        // recorded with EXPECT and then left by hand. Callers get null and check it themselves
        // where they need to.
        EXPECT_NE(layer, nullptr);
        if (!layer) return nullptr;
        running()->addChild(layer, BulletinLoadingLayer::kPanelZ);
        EXPECT_TRUE(settle());
        advance(1.0);
        return layer;
    }

    // Walks the tree depth first, a node before its children, and includes the root itself. The
    // pointers are plain ones, so a test that goes on using a panel after it leaves the scene
    // holds it in a Ref.
    template <class T>
    std::vector<T*> all(CCNode* root) {
        std::vector<T*> out;
        collect(root, out);
        return out;
    }
    template <class T>
    void collect(CCNode* n, std::vector<T*>& out) {
        if (!n) return;
        // The cast also accepts classes derived from T, and a match does not stop the walk below
        // that node.
        if (auto* t = dynamic_cast<T*>(n)) out.push_back(t);
        if (CCArray* children = n->children())
            for (NSObject* o : *children) collect(static_cast<CCNode*>(o), out);
    }

    void tap(CCMenuItem* item) {
        // On a null item this returns from tap() only; the calling test carries on with the
        // failure recorded.
        ASSERT_NE(item, nullptr);
        // An item's position is given in its parent's space, so the parent does the conversion.
        const CGPoint at = item->parent()->convertToWorldSpace(item->position());
        menutest::TouchPlayer touches(view->view);
        // World coordinates count up from the bottom and touches count down from the top. In a
        // window 480 high, a button at y 100 is touched at 380.
        touches.play(menutest::tap(at.x, windowHeight() - at.y));
        advance(0.2);
    }

    static std::string labelText(AeAnimation* ae, const char* holder) {
        // A missing animation, a missing holder or a sprite that is no label all end in the marker
        // text, so the comparison fails with a readable message instead of a crash.
        auto* l = ae ? dynamic_cast<CCLabelTTF*>(ae->getSpriteWithFilename(holder)) : nullptr;
        return l ? l->string() : "<no label>";
    }

    // The goods as the save file holds them: the record is read again from disk.
    Goods onDisk() {
        // The manager is ended and loaded again, so a value that was changed in memory but not
        // written is not seen. The save object must be fetched after this step, since one taken
        // earlier belongs to the ended manager.
        GameDataManager::end();
        GameDataManager::singleton()->loadAll();
        GameSaveInfos* s = save();
        PropInfo* p = s->propInfo();
        // The values fill Goods by position: gold, lives, bombs, eaters. Reordering the fields
        // there without reordering them here would mix up the counts without any compile error.
        return {s->totalGoldCount(), p->lifeInfo()->value(), p->zhadanCount(), p->chidouqiuCount()};
    }
    std::vector<std::string> giftIdsOnDisk() {
        // Called only for its reload; the goods it returns are dropped.
        onDisk();
        std::vector<std::string> ids;
        // A save without a list gives an empty vector, and an entry that is no string is passed
        // over.
        if (NSMutableArray* a = save()->lastSysGiftId())
            for (NSObject* o : *a)
                if (auto* s = dynamic_cast<NSString*>(o)) ids.push_back(s->str());
        return ids;
    }

    standin::GameServerStandin server{{"TESTPFX09", kBulletinPrefixForTest}};
    std::optional<platform::ScopedHttpSettings> http;
    std::string uuid;
};

// ---- the request ----

TEST_F(BulletinFixture, EachMethodSendsItsFieldsUnderTheStrictCheck) {
    // A gift received before: its id goes out in "i".
    save()->setLastSysGiftId(NSMutableArray::arrayWithObject(NSString::stringWithUTF8String("77")));
    struct Case {
        int method;
        std::function<BulletinLoadingLayer*()> make;
        std::string d;
        std::optional<std::string> r;  // none: no "r" key
    };
    // What identifies the request differs by method: the condition goes out in "d" for method 2,
    // the device id in "d" for 3 and 5, and the code in "r" for 4, whose "d" stays empty.
    const std::vector<Case> cases = {
        {1, [] { return BulletinLoadingLayer::layerWithBulletin(); }, "", std::nullopt},
        {2, [] { return BulletinLoadingLayer::layerWithConditionGift("level12"); }, "level12", std::nullopt},
        {3, [] { return BulletinLoadingLayer::layerWithPersonalGift(); }, uuid, std::nullopt},
        {4, [] { return BulletinLoadingLayer::layerWithRedeemCode("GOLD-2026"); }, "", std::string("GOLD-2026")},
        {5, [] { return BulletinLoadingLayer::layerWithCanShowRedeem(); }, uuid, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // Hits add up over the loop, so each pass compares with the count before it and demands
        // exactly one new request.
        const std::size_t before = server.hits(kPath);
        BulletinLoadingLayer* layer = start(c.make());
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->requestMethod(), c.method);
        const auto sent = server.requests(kPath);
        ASSERT_EQ(sent.size(), before + 1);
        const standin::Recorded& rq = sent.back();
        EXPECT_TRUE(rq.checkPassed);
        EXPECT_EQ(rq.query.at("u"), uuid);
        const nlohmann::json& j = rq.json;
        EXPECT_EQ(j["m"], c.method);
        EXPECT_EQ(j["a"], 100);
        EXPECT_EQ(j["s"], uuid);
        EXPECT_EQ(j["d"], c.d);
        // The key must be absent for the other methods, not merely empty or null.
        EXPECT_EQ(j.contains("r"), c.r.has_value());
        if (c.r) {
            EXPECT_EQ(j["r"], *c.r);
        }
        EXPECT_EQ(j["i"], nlohmann::json::array({"77"}));
        for (const char* key : {"lang", "bundle", "os", "ver"}) EXPECT_TRUE(j[key].is_string()) << key;
        EXPECT_FALSE(j.contains("p")) << "the score database's fixed \"p\" is not sent here";
        // The nine keys are m, a, s, d, i, lang, bundle, os and ver; method 4 adds "r" as the
        // tenth. Checking the total makes any extra key fail, even one that is not named here.
        EXPECT_EQ(j.size(), c.r ? 10u : 9u);
    }
}

// A long-time player's received ids: the request names the newest window of them, oldest first, so the
// server knows every recent gift arrived and does not grant it a second time, and new gifts keep coming.
TEST_F(BulletinFixture, TheRequestNamesTheNewestWindowOfReceivedGiftIds) {
    NSMutableArray* ids = NSMutableArray::array();
    // The list is filled to its limit with 5000, 5001 and so on, so that the next gift has to push
    // one out.
    for (std::size_t i = 0; i < GameSaveInfos::kMaxGiftIds; ++i) ids->addObject(NSString::stringWithFormat("%zu", 5000 + i));
    save()->setLastSysGiftId(ids);
    GameDataManager::singleton()->recvSystemGifts(Value::dictionary({{"id", 42}, {"p", Value::dictionary({{"1", 1}})}}));
    // The request is built directly and not sent, so the ids can be read without an exchange.
    NSMutableDictionary* request = BulletinLoadingLayer::requestObject("", 1);
    auto* sent = dynamic_cast<NSArray*>(request->objectForKey("i"));
    ASSERT_NE(sent, nullptr);
    ASSERT_EQ(sent->count(), GameSaveInfos::kMaxGiftIds);
    auto text = [&](std::size_t i) {
        auto* s = dynamic_cast<NSString*>(sent->objectAtIndex(i));
        return s ? s->str() : std::string("?");
    };
    // With a limit of 3, the list 5000, 5001, 5002 would become 5001, 5002, 42. The old ids move
    // down by one, the last of them lands at index limit - 2 and the new id at limit - 1.
    EXPECT_EQ(text(0), "5001") << "the oldest made room";
    EXPECT_EQ(text(GameSaveInfos::kMaxGiftIds - 2), std::to_string(5000 + GameSaveInfos::kMaxGiftIds - 1));
    EXPECT_EQ(text(GameSaveInfos::kMaxGiftIds - 1), "42") << "the new gift's id, last";
}

// ---- records, panels and gifts ----

TEST_F(BulletinFixture, ThreeRecordsShowThreePanelsInTurnEachApplyingOnlyItsOwnGift) {
    // Each record touches a different count, so a gift applied at the wrong page shows up. In the
    // steps below, key "1" adds gold, "5" bombs and "2" lives.
    server.setEncipheredAnswer(kPath, 3,
                               nlohmann::json::array({record("Gold", "For you", 2, 2, 11, {{"1", 200}}),
                                                      record("Bombs", "Boom", 2, 2, 12, {{"5", 3}}),
                                                      record("Lives", "Hearts", 2, 2, 13, {{"2", 2}})}));
    const Goods start0 = onDisk();
    BulletinLoadingLayer* loader = start(BulletinLoadingLayer::layerWithPersonalGift());
    ASSERT_NE(loader, nullptr);
    auto panels = all<BulletinLayer>(running());
    // Three records share one panel, which turns pages; they do not open three panels.
    ASSERT_EQ(panels.size(), 1u);
    BulletinLayer* panel = panels[0];
    // The panel leaves the scene at the last OK but is still questioned afterwards.
    Ref<BulletinLayer> keep(panel);
    EXPECT_EQ(panel->parent(), loader);
    EXPECT_EQ(labelText(panel->currentAe(), BulletinLayer::kTitleHolder), "Gold");
    EXPECT_EQ(onDisk(), start0) << "nothing is applied before OK";
    EXPECT_EQ(sounds->effectCount("startpopup.mp3"), 1) << "each page plays the panel's sound track";

    struct Step {
        const char* nextTitle;
        Goods after;
        std::vector<std::string> ids;
    };
    Goods g = start0;
    std::vector<Step> steps;
    // The steps are cumulative because g is copied after each change. Starting at 500 gold, all
    // three steps expect 700, and the later ones add the bombs and then the lives on top.
    g.gold += 200;
    steps.push_back({"Bombs", g, {"11"}});
    g.bombs += 3;
    steps.push_back({"Lives", g, {"11", "12"}});
    g.lives += 2;
    // A null title marks the last record, after which no further page is expected.
    steps.push_back({nullptr, g, {"11", "12", "13"}});
    int page = 1;
    for (const Step& s : steps) {
        SCOPED_TRACE(page);
        ASSERT_EQ(panel->pagesShown(), page);
        // The button is asked of the panel again on every page, never kept from the page before.
        tap(panel->okItem());
        EXPECT_EQ(onDisk(), s.after);
        EXPECT_EQ(giftIdsOnDisk(), s.ids);
        if (s.nextTitle) {
            EXPECT_EQ(panel->pagesShown(), page + 1);
            EXPECT_EQ(sounds->effectCount("startpopup.mp3"), page + 1);
            EXPECT_EQ(labelText(panel->currentAe(), BulletinLayer::kTitleHolder), s.nextTitle);
            EXPECT_EQ(panel->parent(), loader);
        }
        ++page;
    }
    EXPECT_EQ(panel->parent(), nullptr) << "the panel leaves after its last record";
    // Today was not counted yet: the daily reward comes on the loader after the last record (method 3 too).
    auto rewards = all<LogInLayer>(running());
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ(rewards[0]->times(), 1);
    EXPECT_EQ(rewards[0]->parent(), loader);
}

TEST_F(BulletinFixture, APlainNoticeAppliesNothingAndATypeTwoRecordAppliesItsGift) {
    struct Case {
        int m, t;
        int goldAdded;
    };
    // Either number being 2 is enough to apply the goods; only 1/1 ignores the p it was sent. The
    // ids come out as 41, 42 and 41, so a plain notice shown under id 41 must not block a later
    // gift with the same id.
    for (const Case c : {Case{1, 1, 0}, Case{1, 2, 50}, Case{2, 1, 50}}) {
        SCOPED_TRACE(std::to_string(c.m) + "/" + std::to_string(c.t));
        server.setEncipheredAnswer(kPath, 2, nlohmann::json::array({record("N", "x", c.m, c.t, 40 + c.t, {{"1", 50}})}));
        // Read anew on each pass, because the gold of earlier passes stays: 500, 500, then 550.
        const int32_t before = onDisk().gold;
        start(BulletinLoadingLayer::layerWithConditionGift("chong600"));
        auto panels = all<BulletinLayer>(running());
        ASSERT_EQ(panels.size(), 1u);
        tap(panels[0]->okItem());
        EXPECT_EQ(onDisk().gold, before + c.goldAdded);
        // A reward left in the scene could take the tap meant for the next pass's panel.
        for (LogInLayer* l : all<LogInLayer>(running())) l->removeFromParentAndCleanup(true);
    }
}

TEST_F(BulletinFixture, ADoubleTapOnOkAppliesTheGiftOnce) {
    server.setEncipheredAnswer(kPath, 2,
                               nlohmann::json::array({record("A", "a", 2, 2, 21, {{"1", 100}}),
                                                      record("B", "b", 1, 1, 22)}));
    start(BulletinLoadingLayer::layerWithConditionGift("chong600"));
    auto panels = all<BulletinLayer>(running());
    ASSERT_EQ(panels.size(), 1u);
    Ref<BulletinLayer> panel(panels[0]);
    // Held because the second activation is meant to hit this page's button, even after the page
    // has turned.
    Ref<CCMenuItem> first(panel->okItem());
    // The two calls come with no frame between them, closer together than played touches could be.
    // The sum must be 500 + 100 = 600; a second application would give 700.
    first->activate();
    first->activate();
    EXPECT_EQ(onDisk().gold, 600);
    EXPECT_EQ(panel->pagesShown(), 2) << "one page turned, not two";
    EXPECT_FALSE(first->isEnabled());
}

TEST_F(BulletinFixture, ABackslashNBetweenTwoWordsShowsTwoLines) {
    // In the source "\\n" stands for two characters, a backslash and an n, which is what the rule
    // turns into one line break.
    EXPECT_EQ(BulletinLayer::withLineBreaks("first\\nsecond"), "first\nsecond");
    EXPECT_EQ(BulletinLayer::withLineBreaks("a\\n\\nb"), "a\n\nb");
    EXPECT_EQ(BulletinLayer::withLineBreaks("ends\\"), "ends\\") << "a lone backslash stays";
    // A backslash before another letter stays as it is, and so does an n without a backslash.
    EXPECT_EQ(BulletinLayer::withLineBreaks("\\t and n"), "\\t and n");
    // Through the wire: the JSON text holds a backslash and an n.
    server.setEncipheredAnswer(kPath, 2, nlohmann::json::array({record("T", "first\\nsecond", 1, 1, 5)}));
    start(BulletinLoadingLayer::layerWithConditionGift("c"));
    auto panels = all<BulletinLayer>(running());
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(labelText(panels[0]->currentAe(), BulletinLayer::kTextHolder), "first\nsecond");
    // The flag picks the title's box and font size when true and the text's when false.
    CCLabelTTF* title = BulletinLayer::getALabel("x", true);
    CCLabelTTF* text = BulletinLayer::getALabel("x", false);
    ASSERT_NE(title, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_FLOAT_EQ(title->dimensions().width, 213.5f);
    EXPECT_FLOAT_EQ(title->dimensions().height, 41);
    EXPECT_FLOAT_EQ(text->dimensions().height, 151);
    EXPECT_FLOAT_EQ(title->fontSize(), 14);
    EXPECT_FLOAT_EQ(text->fontSize(), 12);
}

// ---- method 5 ----

TEST_F(BulletinFixture, RedeemPermissionFollowsTheFirstRecordsContent) {
    struct Case {
        nlohmann::json answer;
        bool before, after;
    };
    // The first six cases start from the opposite of what they expect, so a permission that was
    // never written fails. The two empty answers run from both states, which shows that the old
    // value is kept and not set to a fixed one. "2 codes" counts by its leading number.
    const std::vector<Case> cases = {
        {nlohmann::json::array({{{"content", "0"}}}), true, false},
        {nlohmann::json::array({{{"content", "-1"}}}), true, false},
        {nlohmann::json::array({{{"content", "1"}}}), false, true},
        {nlohmann::json::array({{{"content", "3"}}}), false, true},
        {nlohmann::json::array({{{"content", "2 codes"}}}), false, true},
        {nlohmann::json::array({{{"content", 4}}}), false, true},
        {nlohmann::json::array(), true, true},
        {nlohmann::json::array(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.dump() + (c.before ? " from shown" : " from hidden"));
        save()->setIsCanShowRedeem(c.before);
        server.setEncipheredAnswer(kPath, 5, c.answer);
        BulletinLoadingLayer* layer = start(BulletinLoadingLayer::layerWithCanShowRedeem());
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(save()->isCanShowRedeem(), c.after);
        // No panel is shown for this method, so the loader has nothing to wait for and must leave
        // on its own.
        EXPECT_EQ(layer->parent(), nullptr) << "the layer ends itself";
        EXPECT_TRUE(all<BulletinLayer>(running()).empty());
        EXPECT_TRUE(all<LogInLayer>(running()).empty()) << "method 5 never offers the daily reward";
    }
}

// ---- the daily reward after an empty bulletin answer ----

TEST_F(BulletinFixture, AnEmptyBulletinAnswerOffersTheDailyRewardOncePerDay) {
    // The clock is fixed so that the steps below do not depend on when the test runs: 12:00, then
    // 15:00 the same day, then 15:00 the day after.
    platform::ScopedWallClock clock(kNoon);
    server.setEncipheredAnswer(kPath, 1, nlohmann::json::array());
    server.setEncipheredAnswer(kPath, 3, nlohmann::json::array());
    // Another method with nothing to show offers nothing (and does not count the day).
    BulletinLoadingLayer* personal = start(BulletinLoadingLayer::layerWithPersonalGift());
    // This has to come before the first bulletin. If an empty method 3 answer counted the day, the
    // bulletin below would find the reward already given.
    EXPECT_EQ(personal->parent(), nullptr);
    EXPECT_TRUE(all<LogInLayer>(running()).empty());

    BulletinLoadingLayer* first = start(BulletinLoadingLayer::layerWithBulletin());
    EXPECT_EQ(first->parent(), nullptr) << "the loading layer leaves";
    auto rewards = all<LogInLayer>(running());
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ(rewards[0]->times(), 1);
    EXPECT_EQ(rewards[0]->parent(), running()) << "on the loading layer's parent";
    EXPECT_EQ(rewards[0]->zOrder(), 99);
    // Taken out so that the next search finds only a newly offered reward.
    rewards[0]->removeFromParentAndCleanup(true);

    clock.advance(3 * 3600);  // later the same day
    start(BulletinLoadingLayer::layerWithBulletin());
    EXPECT_TRUE(all<LogInLayer>(running()).empty()) << "once a day";

    clock.advance(24 * 3600);  // the next day: day 2
    start(BulletinLoadingLayer::layerWithBulletin());
    rewards = all<LogInLayer>(running());
    ASSERT_EQ(rewards.size(), 1u);
    // The count goes from 1 to 2 because the second reward falls on the following day.
    EXPECT_EQ(rewards[0]->times(), 2);
}

// ---- two panels at once ----

TEST_F(BulletinFixture, TwoPanelsOpenAtOnceKeepTheirOwnRecords) {
    server.setEncipheredAnswer(kPath, 2,
                               nlohmann::json::array({record("A1", "a", 2, 2, 31, {{"1", 10}}),
                                                      record("A2", "a", 2, 2, 32, {{"1", 20}})}));
    server.setEncipheredAnswer(kPath, 3,
                               nlohmann::json::array({record("B1", "b", 2, 2, 41, {{"5", 1}}),
                                                      record("B2", "b", 2, 2, 42, {{"7", 1}})}));
    // Both loaders are added before anything settles. start() would finish the first exchange
    // before the second one began.
    BulletinLoadingLayer* a = BulletinLoadingLayer::layerWithConditionGift("chong600");
    BulletinLoadingLayer* b = BulletinLoadingLayer::layerWithPersonalGift();
    running()->addChild(a, 99);
    running()->addChild(b, 99);
    ASSERT_TRUE(settle());
    advance(1.0);
    auto panels = all<BulletinLayer>(running());
    ASSERT_EQ(panels.size(), 2u);
    // The search order does not say whose panel is whose, so they are matched by parent. If
    // neither belonged to its loader, both names would point at the same panel and the check below
    // would stop the test.
    BulletinLayer* pa = panels[0]->parent() == a ? panels[0] : panels[1];
    BulletinLayer* pb = panels[0]->parent() == b ? panels[0] : panels[1];
    ASSERT_NE(pa, pb);
    Ref<BulletinLayer> ka(pa), kb(pb);
    const Goods before = onDisk();
    // The two panels cover each other: their buttons are pressed directly.
    auto press = [&](BulletinLayer* p) {
        ASSERT_NE(p->okItem(), nullptr);
        p->okItem()->activate();
        advance(0.2);
    };

    press(pa);
    EXPECT_EQ(labelText(pa->currentAe(), BulletinLayer::kTitleHolder), "A2");
    EXPECT_EQ(labelText(pb->currentAe(), BulletinLayer::kTitleHolder), "B1") << "the other panel did not move";
    EXPECT_EQ(pb->pagesShown(), 1);
    // Of B's two records one is on show and one is left, so the list holds only what is still to
    // come.
    ASSERT_EQ(pb->bulletins()->count(), 1u);

    press(pb);
    EXPECT_EQ(labelText(pb->currentAe(), BulletinLayer::kTitleHolder), "B2");
    EXPECT_EQ(labelText(pa->currentAe(), BulletinLayer::kTitleHolder), "A2");
    // The presses alternate between the panels to the end, so records kept in a shared place would
    // show up as a wrong title or a wrong sum.
    press(pa);
    press(pb);
    const Goods after = onDisk();
    // 10 + 20 from A's two records; B's keys "5" and "7" go to other counts and cannot hide an
    // error here.
    EXPECT_EQ(after.gold, before.gold + 30) << "each of A's gifts once";
    EXPECT_EQ(after.bombs, before.bombs + 1);
    EXPECT_EQ(after.eaters, before.eaters + 1);
    EXPECT_EQ(pa->parent(), nullptr);
    EXPECT_EQ(pb->parent(), nullptr);
    EXPECT_EQ(all<LogInLayer>(running()).size(), 1u) << "today is counted by the first panel to end";
}

// ---- amounts out of range ----

TEST_F(BulletinFixture, NegativeAndHugeAmountsAreNotAppliedAsSuch) {
    server.setEncipheredAnswer(kPath, 2,
                               nlohmann::json::array({record("Neg", "x", 2, 2, 51, {{"1", -500}, {"5", 0}}),
                                                      record("Huge", "x", 2, 2, 52, {{"1", 1LL << 40}}),
                                                      record("Max", "x", 2, 2, 53, {{"1", INT_MAX}})}));
    save()->setTotalGoldCount(500);
    const int32_t bombs = onDisk().bombs;
    start(BulletinLoadingLayer::layerWithConditionGift("chong600"));
    auto panels = all<BulletinLayer>(running());
    ASSERT_EQ(panels.size(), 1u);
    Ref<BulletinLayer> panel(panels[0]);
    tap(panel->okItem());
    // Taken as written, the -500 would have emptied the 500 in hand.
    EXPECT_EQ(onDisk().gold, 500) << "a negative amount takes nothing";
    EXPECT_EQ(onDisk().bombs, bombs) << "nor does a zero";
    tap(panel->okItem());
    // 1 << 40 has only zeros in its low 32 bits, so cutting it to an int32_t would add nothing.
    // The full 1000000 shows that the limit is applied before the value is narrowed.
    EXPECT_EQ(onDisk().gold, 500 + 1000000) << "clamped to the gift cap";
    tap(panel->okItem());
    // INT_MAX added to the 1000500 already held would overflow an int32_t; limited to 1000000 it
    // gives 2000500.
    EXPECT_EQ(onDisk().gold, 500 + 2000000);
    // Id 51 is listed too: a gift counts as received even when none of its amounts could be
    // applied.
    EXPECT_EQ(giftIdsOnDisk(), (std::vector<std::string>{"51", "52", "53"}));
}

// ---- failures and bad answers ----

TEST_F(BulletinFixture, ATransportFailureRemovesTheLoaderAndNothingFollows) {
    // Good answers lie ready for both methods, so a loader that ignored the status would show a
    // panel, add 10 gold or grant the permission.
    server.setEncipheredAnswer(kPath, 1, nlohmann::json::array({record("X", "x", 2, 2, 61, {{"1", 10}})}));
    server.setEncipheredAnswer(kPath, 5, nlohmann::json::array({{{"content", "1"}}}));
    for (int status : {500, 403}) {
        SCOPED_TRACE(status);
        server.pushKnob(kPath, {.status = status});
        BulletinLoadingLayer* layer = start(BulletinLoadingLayer::layerWithBulletin());
        EXPECT_EQ(layer->parent(), nullptr);
        EXPECT_TRUE(all<BulletinLayer>(running()).empty());
        EXPECT_TRUE(all<LogInLayer>(running()).empty()) << "no daily reward after a failure";
    }
    save()->setIsCanShowRedeem(false);
    server.pushKnob(kPath, {.status = 500});
    start(BulletinLoadingLayer::layerWithCanShowRedeem());
    EXPECT_FALSE(save()->isCanShowRedeem());
    EXPECT_EQ(onDisk().gold, 500);
    // Without a server address nothing is sent: the loader its caller added leaves at the next frame.
    http.reset();
    platform::HttpSettings none;
    http.emplace(none);
    // Counted before the loader is created, so a request sent at either creation or adding would
    // be noticed.
    const std::size_t hits = server.hits(kPath);
    BulletinLoadingLayer* offline = BulletinLoadingLayer::layerWithBulletin();
    // start() is not used, because it runs many frames and the loader has to be gone after a
    // single one.
    running()->addChild(offline, 99);
    // Keeps the loader alive so that its parent can be read after it has left.
    Ref<BulletinLoadingLayer> keep(offline);
    frame();
    EXPECT_EQ(offline->parent(), nullptr);
    EXPECT_EQ(server.hits(kPath), hits);
    EXPECT_TRUE(all<LogInLayer>(running()).empty());
}

TEST_F(BulletinFixture, AGarbageAnswerCountsAsAnEmptyList) {
    using Body = standin::Knob::Body;
    for (Body body : {Body::Garbage, Body::CipherOfNonJson, Body::Empty}) {
        SCOPED_TRACE(static_cast<int>(body));
        // Cleared on every pass; otherwise the reward of the first body would count the day and
        // the next two would offer none.
        MorvantSettingEngine::sharedEngine()->setLastLoginInfo(nullptr);  // today not counted
        server.pushKnob(kPath, {.body = body});
        BulletinLoadingLayer* layer = start(BulletinLoadingLayer::layerWithBulletin());
        EXPECT_EQ(layer->parent(), nullptr);
        EXPECT_TRUE(all<BulletinLayer>(running()).empty());
        auto rewards = all<LogInLayer>(running());
        EXPECT_EQ(rewards.size(), 1u) << "method 1 still offers the daily reward";
        for (LogInLayer* l : rewards) l->removeFromParentAndCleanup(true);
    }
    // An answer whose every record is malformed ends like an empty one.
    server.setEncipheredAnswer(kPath, 2, nlohmann::json::array({1, "x", {{"title", 3}, {"m", 1}, {"t", 1}, {"id", 1}}}));
    // The three entries fail in different ways: a number, a string, and an object that is complete
    // except for a title that is not text.
    BulletinLoadingLayer* layer = start(BulletinLoadingLayer::layerWithConditionGift("c"));
    EXPECT_EQ(layer->parent(), nullptr);
    EXPECT_TRUE(all<BulletinLayer>(running()).empty());
}

TEST_F(BulletinFixture, ArtworkWithoutAnOkButtonEndsThePanelInsteadOfHoldingTheScreen) {
    server.setEncipheredAnswer(kPath, 2, nlohmann::json::array({record("G", "x", 2, 2, 71, {{"1", 100}})}));
    // The panel's animation is looked up in the bundle folder: one without it gives a page with no button.
    const std::string bundle = CCFileUtils::sharedFileUtils()->bundlePath();
    CCFileUtils::sharedFileUtils()->setBundlePath(::testing::TempDir() + "/no-bulletin-artwork");
    BulletinLoadingLayer* loader = start(BulletinLoadingLayer::layerWithConditionGift("c"));
    // Put back before the first assertion, so a failure below cannot leave later tests looking in
    // a folder without artwork.
    CCFileUtils::sharedFileUtils()->setBundlePath(bundle);
    ASSERT_NE(loader, nullptr);
    EXPECT_TRUE(all<BulletinLayer>(running()).empty()) << "no veil is left holding every touch";
    EXPECT_EQ(onDisk().gold, 500) << "nothing was confirmed, nothing applied";
    EXPECT_TRUE(giftIdsOnDisk().empty()) << "the record stays unreceived, so the server offers it again";
}

// ---- the answer checks ----

TEST(BulletinAnswer, RecordsAreCheckedFieldByField) {
    // These tests run without the scene fixture, so they bring their own pool for the autoreleased
    // objects they create.
    AutoreleasePool pool;
    const nlohmann::json good = record("T", "C", 1, 2, 3, {{"1", 5}});
    struct Case {
        const char* what;
        nlohmann::json record;
        bool kept;
    };
    // Changes a single field of a good record, so a refusal can only come from that field.
    auto with = [&](const char* key, nlohmann::json v) {
        nlohmann::json r = good;
        // The discarded value means "remove the key". Null would not do as the marker, since it is
        // a JSON value a record could hold.
        if (v.is_discarded()) r.erase(key);
        else r[key] = std::move(v);
        return r;
    };
    const nlohmann::json gone = nlohmann::json::value_t::discarded;
    // Title, content and p may be missing but must have the right type when present. The numbers
    // m, t and id must be there as integers, so neither "1" nor 1.5 will do.
    const std::vector<Case> cases = {
        {"good", good, true},
        {"no title", with("title", gone), true},
        {"no content", with("content", gone), true},
        {"no p", with("p", gone), true},
        {"title a number", with("title", 7), false},
        {"content an array", with("content", nlohmann::json::array()), false},
        {"m a text", with("m", "1"), false},
        {"t a real", with("t", 1.5), false},
        {"id missing", with("id", gone), false},
        {"m missing", with("m", gone), false},
        {"p an array", with("p", nlohmann::json::array({1})), false},
        {"p a number", with("p", 5), false},
        {"not an object", nlohmann::json(3), false},
        {"null", nlohmann::json(nullptr), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts at -1 so that a reader that never writes the count fails even where 0 is
        // expected.
        int skipped = -1;
        NSMutableArray* out = BulletinLoadingLayer::readBulletins(nlohmann::json::array({c.record}).dump(), &skipped);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->count(), c.kept ? 1u : 0u);
        EXPECT_EQ(skipped, c.kept ? 0 : 1);
    }
    // A mixed answer keeps its good records in order.
    NSMutableArray* mixed = BulletinLoadingLayer::readBulletins(
        nlohmann::json::array({record("A", "", 1, 1, 1), 5, record("B", "", 1, 1, 2)}).dump());
    // The 5 in the middle is dropped and the rest closes up, so B moves from index 2 to index 1.
    ASSERT_EQ(mixed->count(), 2u);
    EXPECT_EQ(dynamic_cast<NSString*>(static_cast<NSDictionary*>(mixed->objectAtIndex(1))->objectForKey("title"))->str(), "B");
    // No array: an empty list.
    for (const char* text : {"", "{}", "garbage", "null", "{\"title\": \"x\"}", "[", "3"})
        EXPECT_EQ(BulletinLoadingLayer::readBulletins(text)->count(), 0u) << text;
}

TEST(BulletinAnswer, TextsAreCappedAtACharacterBoundary) {
    AutoreleasePool pool;
    auto titleOf = [](const std::string& title) {
        NSMutableArray* out = BulletinLoadingLayer::readBulletins(nlohmann::json::array({record(title, "", 1, 1, 1)}).dump());
        return dynamic_cast<NSString*>(static_cast<NSDictionary*>(out->objectAtIndex(0))->objectForKey("title"))->str();
    };
    const std::size_t cap = BulletinLoadingLayer::kMaxTitleBytes;
    // One byte on each side of the limit: exactly at the cap stays whole, one over loses one byte,
    // one under is untouched.
    EXPECT_EQ(titleOf(std::string(cap, 'a')).size(), cap);
    EXPECT_EQ(titleOf(std::string(cap + 1, 'a')).size(), cap);
    EXPECT_EQ(titleOf(std::string(cap - 1, 'a')).size(), cap - 1);
    // "é" is two bytes: one that would be cut in half goes whole.
    const std::string t = std::string(cap - 1, 'a') + "\xC3\xA9";
    // The text is cap + 1 bytes long. A plain cut at the cap would leave the lone byte C3, which
    // is not valid UTF-8, so the result stops one byte short of the cap.
    EXPECT_EQ(titleOf(t), std::string(cap - 1, 'a'));
    const std::string content(BulletinLoadingLayer::kMaxContentBytes + 50, 'c');
    NSMutableArray* out = BulletinLoadingLayer::readBulletins(nlohmann::json::array({record("x", content, 1, 1, 1)}).dump());
    EXPECT_EQ(dynamic_cast<NSString*>(static_cast<NSDictionary*>(out->objectAtIndex(0))->objectForKey("content"))->str().size(),
              BulletinLoadingLayer::kMaxContentBytes);
}

TEST(BulletinAnswer, RedeemPermissionReading) {
    struct Case {
        const char* json;
        int permission;
    };
    // 1 shows the redeem entry, 0 hides it, and -1 means the answer gives no usable content, in
    // which case the saved permission stays. Text without a number, such as "x", reads as 0 and so
    // hides it, while a content of the wrong kind, such as [1], gives -1. A fraction counts by its
    // whole part, so 0.5 is 0.
    for (const Case c : {Case{R"([{"content":"0"}])", 0}, {R"([{"content":"-1"}])", 0}, {R"([{"content":"1"}])", 1},
                         {R"([{"content":"3"}])", 1}, {R"([{"content":"x"}])", 0}, {R"([{"content":2}])", 1},
                         {R"([{"content":0.5}])", 0}, {"[]", -1}, {"", -1}, {"{}", -1}, {"[3]", -1},
                         {R"([{"title":"no content"}])", -1}, {R"([{"content":[1]}])", -1}})
        EXPECT_EQ(BulletinLoadingLayer::readRedeemPermission(c.json), c.permission) << c.json;
}

}  // namespace bulletintest

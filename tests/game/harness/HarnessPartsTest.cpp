// The harness's parts in process: its options as rows of the program's option table, the node-tree dump's
// lines and order, the simple player's search for an overlay's OK button, and the JSON lines of the
// recording sinks (and that a run keeps only the kinds it writes), and a run's exit status after a save the
// writer refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "HeadlessView.h"
#include "MenuTouches.h"
#include "TextNode.h"
#include "app/GameSaveInfos.h"
#include "app/SaveFile.h"
#include "app/LevelCounts.h"
#include "app/SoundManager.h"
#include "app/SoundSink.h"
#include "director/CCTouchInput.h"
#include "director/UITouch.h"
#include "harness/DrawCalls.h"
#include "harness/EventLogs.h"
#include "harness/Harness.h"
#include "harness/NodeTreeDump.h"
#include "harness/PlayBot.h"
#include "harness/ScriptedInput.h"
#include "labels/CCLabelProtocol.h"
#include "menus/CCMenu.h"
#include "menus/CCMenuItem.h"
#include "meta/zozedIAPSales.h"
#include "nodes/CCLayer.h"
#include "nodes/CCNode.h"
#include "nodes/CCScene.h"
#include "overlay/UIAlertView.h"
#include "platform/Analytics.h"
#include "platform/RasterImage.h"
#include "platform/SystemAlert.h"
#include "platform/URLOpener.h"
#include "harness/LaunchOptions.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSprite.h"
#include "support/NSNotificationCenter.h"
#include "support/NSNumber.h"

namespace {

LaunchParse parse(std::vector<std::string> args, LaunchOptions& o, std::string* error = nullptr) {
    args.insert(args.begin(), "obel");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return parseLaunchOptions(static_cast<int>(argv.size()), argv.data(), o, error);
}

using harnesstest::TextNode;

// A purchase delegate that counts the purchases it is told of.
class StoreDelegate : public NSObject, public zozedIAPSalesDelegate {
public:
    void sales(zozedIAPSales*, const std::string&) override { ++purchases; }
    int purchases = 0;
};

}  // namespace

TEST(HarnessOptions, EveryOptionIsReadIntoTheRunsOptions) {
    LaunchOptions o;
    std::string error;
    ASSERT_EQ(parse({"--headless", "--data", "/d", "--seed", "42", "--clock", "fixed:0.02", "--touches", "t.txt",
                     "--start", "world:3-14", "--until", "state=9", "--shot-on", "state=8:f.png", "--shot-on",
                     "scene=MenuScene:m.png", "--dump-tree",
                     "2.5s:tree.txt", "--dump-tree=3:b.txt", "--log", "sounds:s.jsonl", "--log", "urls:u.jsonl",
                     "--record", "r.txt", "--states", "--hash", "--frames", "100"},
                    o, &error),
              LaunchParse::Run)
        << error;
    const harness::HarnessOptions& h = o.harness;
    EXPECT_TRUE(h.headless);
    EXPECT_TRUE(h.fixedClock);
    EXPECT_EQ(h.data, "/d");
    EXPECT_EQ(o.home, "/d");
    EXPECT_EQ(h.seed, 42u);
    EXPECT_DOUBLE_EQ(h.clockStep, 0.02);
    EXPECT_EQ(h.touches, "t.txt");
    EXPECT_EQ(h.start.kind, harness::StartKind::World);
    EXPECT_EQ(h.start.pack, 3);
    EXPECT_EQ(h.start.level, 14);
    EXPECT_EQ(h.until.kind, harness::Condition::Kind::State);
    EXPECT_EQ(h.until.state, 9);
    ASSERT_EQ(h.stateShots.size(), 2u);
    EXPECT_EQ(h.stateShots[0].state, 8);
    EXPECT_EQ(h.stateShots[0].file, "f.png");
    EXPECT_EQ(h.stateShots[0].scene, "");
    EXPECT_EQ(h.stateShots[1].scene, "MenuScene");
    EXPECT_EQ(h.stateShots[1].file, "m.png");
    ASSERT_EQ(h.dumps.size(), 2u);
    EXPECT_DOUBLE_EQ(h.dumps[0].time, 2.5);
    EXPECT_EQ(h.dumps[1].file, "b.txt");
    EXPECT_EQ(h.logs.at("sounds"), "s.jsonl");
    EXPECT_EQ(h.logs.at("urls"), "u.jsonl");
    EXPECT_EQ(h.record, "r.txt");
    EXPECT_TRUE(h.states && h.hash);
    EXPECT_EQ(h.frames, 100);
    EXPECT_TRUE(h.drivesRun());

    // A player's session drives nothing: no temporary data folder, the usual first scene.
    LaunchOptions plain;
    ASSERT_EQ(parse({"--headless", "--frames", "70"}, plain), LaunchParse::Run);
    EXPECT_FALSE(plain.harness.drivesRun());
    // --soak plays with the simple player.
    LaunchOptions soak;
    ASSERT_EQ(parse({"--soak", "1.5"}, soak), LaunchParse::Run);
    EXPECT_TRUE(soak.harness.bot);
    EXPECT_DOUBLE_EQ(soak.harness.soakMinutes, 1.5);
}

TEST(HarnessOptions, BulletinStartTargetsTakeAMethodFromOneToFive) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"bulletin:1", 1}, {"bulletin:5", 5}, {"bulletin:3", 3}, {"bulletin:0", 0}, {"bulletin:6", 0},
        {"bulletin:-1", 0}, {"bulletin:", 0}, {"bulletin", 0},   {"bulletin:1x", 0}};
    for (const auto& [text, method] : cases) {
        harness::StartTarget t;
        EXPECT_EQ(harness::parseStartTarget(text, t), method != 0) << text;
        if (method == 0) continue;
        EXPECT_EQ(t.kind, harness::StartKind::Bulletin) << text;
        EXPECT_EQ(t.method, method) << text;
    }
}

TEST(HarnessOptions, StartTargetsAndConditionsAtTheirLimits) {
    struct Case {
        std::string text;
        bool ok;
        harness::StartKind kind;
        int pack, level, street;
    };
    using K = harness::StartKind;
    const std::vector<Case> starts = {
        {"classic:0-1", true, K::Classic, 0, 1, 0},   {"classic:999-999", true, K::Classic, 999, 999, 0},
        {"classic:1000-1", false, K::Default, 0, 0, 0}, {"classic:-1-2", false, K::Default, 0, 0, 0},
        {"classic:1", false, K::Default, 0, 0, 0},    {"classic", false, K::Default, 0, 0, 0},
        {"world:2-3", true, K::World, 2, 3, 0},       {"survival", true, K::Survival, 0, 0, 0},
        {"survival:resume", true, K::SurvivalResume, 0, 0, 0}, {"survival:again", false, K::Default, 0, 0, 0},
        {"survival:2-0", true, K::SurvivalAt, 2, 0, 0}, {"survival:2", false, K::Default, 0, 0, 0},
        {"menu", true, K::Menu, 0, 0, 0},             {"menu:1", false, K::Default, 0, 0, 0},
        {"map", true, K::Map, 0, 0, 0},               {"street:4", true, K::Street, 0, 0, 4},
        {"street:", false, K::Default, 0, 0, 0},      {"endless", false, K::Default, 0, 0, 0},
        {"street-return:/tmp/hand-over.bin", true, K::StreetReturn, 0, 0, 0},
        {"street-return:", false, K::Default, 0, 0, 0}, {"street-return", false, K::Default, 0, 0, 0},
        {"street:0:/tmp/hand-over.bin", true, K::Street, 0, 0, 0}, {"street:0:", false, K::Default, 0, 0, 0},
        {"street:1:/tmp/hand-over.bin", false, K::Default, 0, 0, 0},
        {"street:2:62", true, K::Street, 0, 0, 2},    {"street:2:-1", false, K::Default, 0, 0, 0},
        {"street:2:100001", false, K::Default, 0, 0, 0},
        {"lives", true, K::Lives, 0, 0, 0},           {"lives:1", false, K::Default, 0, 0, 0},
        {"lives:", false, K::Default, 0, 0, 0},
        {"shop", true, K::Shop, 0, 0, 0},             {"shop:4", false, K::Default, 0, 0, 0},
        {"stage:0-3", true, K::Stage, 0, 3, 0},       {"stage:2-24", true, K::Stage, 2, 24, 0},
        {"stage", false, K::Default, 0, 0, 0},        {"stage:3", false, K::Default, 0, 0, 0},
        // The level grid of every classic world, and none past the last.
        {"worlds", true, K::Worlds, 0, 0, 0},         {"worlds:1", false, K::Default, 0, 0, 0},
        {"levels:0", true, K::Levels, 0, 0, 0},
        {"levels:" + std::to_string(kClassicPackCount - 1), true, K::Levels, kClassicPackCount - 1, 0, 0},
        {"levels:" + std::to_string(kClassicPackCount), false, K::Default, 0, 0, 0},
        {"levels:-1", false, K::Default, 0, 0, 0},    {"levels", false, K::Default, 0, 0, 0}};
    for (const Case& c : starts) {
        harness::StartTarget t;
        EXPECT_EQ(harness::parseStartTarget(c.text, t), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(t.kind, c.kind) << c.text;
        EXPECT_EQ(t.pack, c.pack) << c.text;
        EXPECT_EQ(t.level, c.level) << c.text;
        EXPECT_EQ(t.street, c.street) << c.text;
        if (c.kind == K::Street && c.street == 0) {
            EXPECT_EQ(t.file, "/tmp/hand-over.bin") << c.text;
        }
        if (c.kind == K::Street) {
            EXPECT_EQ(t.gate, c.text == "street:2:62" ? 62 : -1) << c.text;
        }
        if (c.kind == K::StreetReturn) {
            EXPECT_EQ(t.file, "/tmp/hand-over.bin");
        }
    }
    const std::vector<std::pair<std::string, bool>> conditions = {
        {"state=0", true},        {"state=11", true},   {"state=12", false},     {"state=-1", false},
        {"state=", false},        {"scene=GameScene", true}, {"scene=a b", false}, {"scene=../x", false},
        {"time=2.5", true},       {"time=2.5s", true},  {"time=0x10", false},    {"time=1e3", false},
        {"level-frames=1", true}, {"level-frames=0", false}, {"frames=3", false}, {"state9", false}};
    for (const auto& [text, ok] : conditions) {
        harness::Condition c;
        EXPECT_EQ(harness::parseCondition(text, c), ok) << text;
    }
    harness::Condition c;
    ASSERT_TRUE(harness::parseCondition("level-frames=600", c));
    EXPECT_EQ(c.kind, harness::Condition::Kind::LevelFrames);
    EXPECT_EQ(c.levelFrames, 600);
}

// The --start refusal names the level grids' range, which follows the pack count.
TEST(HarnessOptions, TheStartRefusalNamesTheWorldsOfTheLevelGrids) {
    LaunchOptions o;
    std::string error;
    EXPECT_EQ(parse({"--start", "levels:" + std::to_string(kClassicPackCount)}, o, &error), LaunchParse::Error);
    EXPECT_NE(error.find("levels:W (W 0-" + std::to_string(kClassicPackCount - 1) + ")"), std::string::npos) << error;
}

TEST(HarnessOptions, BadValuesAndClashesAreRefusedWithAReason) {
    const std::vector<std::vector<std::string>> bad = {
        {"--seed", "-1"},          {"--seed", "1x"},           {"--clock", "real"},     {"--clock", "fixed:0"},
        {"--clock", "fixed:0.0009"}, {"--clock", "fixed:2"},   {"--touches", ""},       {"--start", "classic:x"},
        {"--until", "state=12"},   {"--shot-on", "time=1:a.png"}, {"--shot-on", "state=9"}, {"--shot-on", "scene=:a.png"},
        {"--shot-on", "scene=Menu Scene:a.png"}, {"--dump-tree", "a.txt"},
        {"--dump-tree", "x:a.txt"}, {"--log", "smells:x"},     {"--log", "sounds:"},    {"--soak", "0"},
        {"--record"},              {"--bot=yes"},              {"--touches", "t.txt", "--bot"},
        {"--soak", "5", "--touches", "t.txt"}};
    for (const auto& args : bad) {
        LaunchOptions o;
        std::string error;
        EXPECT_EQ(parse(args, o, &error), LaunchParse::Error) << args[0] << " " << args.back();
        EXPECT_FALSE(error.empty()) << args[0];
    }
    // The usage lists the harness's rows with the program's own.
    const auto& table = launchOptionTable();
    for (const char* name : {"--start", "--until", "--bot", "--dump-tree", "--data", "--headless"})
        EXPECT_TRUE(std::any_of(table.begin(), table.end(), [&](const LaunchOption& r) { return std::string(r.name) == name; }))
            << name;
}

TEST(HarnessDrawCalls, StretchesAreNamedWithTheirSecondsAndRefusedOtherwise) {
    struct Case {
        const char* text;
        bool ok;
        const char* name;
        double from, to;
    };
    const Case cases[] = {
        {"play:2-9.5", true, "play", 2, 9.5},      {"burst:12-", true, "burst", 12, -1},
        {"a_b-1:0-0", true, "a_b-1", 0, 0},        {"rest:3.25-3.25", true, "rest", 3.25, 3.25},
        {"play:9-2", false, "", 0, 0},             {"play:2", false, "", 0, 0},
        {"play:-3", false, "", 0, 0},              {":1-2", false, "", 0, 0},
        {"pla y:1-2", false, "", 0, 0},            {"play:1e2-3", false, "", 0, 0},
        {"play:1-2s", false, "", 0, 0},            {"play", false, "", 0, 0},
        {"play:0x1-2", false, "", 0, 0},           {"play:604801-", false, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        harness::DrawCallWindow w;
        ASSERT_EQ(harness::parseDrawCallWindow(c.text, w), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(w.name, c.name);
        EXPECT_DOUBLE_EQ(w.from, c.from);
        EXPECT_DOUBLE_EQ(w.to, c.to);
    }
    LaunchOptions o;
    std::string error;
    ASSERT_EQ(parse({"--headless", "--draw-calls", "play:2-4", "--draw-calls=end:5-"}, o, &error), LaunchParse::Run) << error;
    ASSERT_EQ(o.harness.drawCallWindows.size(), 2u);
    EXPECT_EQ(o.harness.drawCallWindows[1].name, "end");
    EXPECT_TRUE(o.harness.drivesRun());
    EXPECT_EQ(parse({"--draw-calls", "play:4-2"}, o, &error), LaunchParse::Error);
    EXPECT_NE(error.find("--draw-calls"), std::string::npos) << error;
}

// Frames at 1/60 s: the median of an odd number of frames is the middle count, of an even number the mean
// of the two middle ones; the most is the first frame that had it; a stretch takes the frames on its edges.
TEST(HarnessDrawCalls, AStretchIsSummedUpByItsMedianAndItsMost) {
    harness::DrawCallTally tally;
    const unsigned long counts[] = {3, 9, 4, 9, 2, 7};
    for (long f = 1; f <= 6; ++f) tally.addFrame(f, static_cast<double>(f - 1) / 60.0, counts[f - 1]);
    const harness::DrawCallSummary all = tally.wholeRun();
    EXPECT_EQ(all.frames, 6);
    EXPECT_DOUBLE_EQ(all.median, 5.5);  // 2 3 4 | 7 9 9
    EXPECT_EQ(all.most, 9u);
    EXPECT_EQ(all.mostFrame, 2);
    const harness::DrawCallSummary middle = tally.summary(1.0 / 60.0, 3.0 / 60.0);  // frames 2 to 4
    EXPECT_EQ(middle.frames, 3);
    EXPECT_EQ(middle.firstFrame, 2);
    EXPECT_EQ(middle.lastFrame, 4);
    EXPECT_DOUBLE_EQ(middle.median, 9);  // 4 9 9
    const harness::DrawCallSummary tail = tally.summary(4.0 / 60.0, -1);  // frames 5 and 6
    EXPECT_EQ(tail.frames, 2);
    EXPECT_DOUBLE_EQ(tail.median, 4.5);
    EXPECT_EQ(tail.most, 7u);
    EXPECT_EQ(tail.mostFrame, 6);
    const harness::DrawCallSummary one = tally.summary(0.5 / 60.0, 1.5 / 60.0);  // frame 2 alone
    EXPECT_EQ(one.frames, 1);
    EXPECT_DOUBLE_EQ(one.median, 9);
    EXPECT_EQ(tally.summary(1, 2).frames, 0) << "no frame that late";
    EXPECT_EQ(harness::drawCallLine("play", middle, true),
              "harness: draw calls a frame in play (frames 2-4, 0.017-0.050 s): median 9, most 9 at frame 2");
    EXPECT_EQ(harness::drawCallLine("the run", all, false),
              "harness: draw calls a frame in the run (frames 1-6): median 5.5, most 9 at frame 2");
}

TEST(HarnessNodeTreeDump, NodesAreWrittenInDrawingOrderWithFixedNumbers) {
    EXPECT_EQ(harness::fixed2(-0.004), "0.00");
    EXPECT_EQ(harness::fixed2(-0.006), "-0.01");
    EXPECT_EQ(harness::fixed2(2.345), "2.35");
    AutoreleasePool pool;
    CCNode* root = CCNode::node();
    CCNode* high = CCNode::node();
    high->setTag(7);
    high->setPosition(CGPoint(1.5f, -2.25f));
    high->setScale(2);
    high->setRotation(30);
    CCNode* firstLow = TextNode::withText("a \"quoted\"\nline");
    CCNode* secondLow = CCNode::node();
    secondLow->setVisible(false);
    root->addChild(high, 5);
    root->addChild(firstLow, -1);
    root->addChild(secondLow, -1);
    secondLow->addChild(CCNode::node(), 0, 3);
    const std::string expected =
        "CCNode tag=-1 z=0 pos=(0.00,0.00) anchor=(0.00,0.00) scale=(1.00,1.00) visible\n"
        "  TextNode tag=-1 z=-1 pos=(0.00,0.00) anchor=(0.00,0.00) scale=(1.00,1.00) visible text=\"a \\\"quoted\\\"\\nline\"\n"
        "  CCNode tag=-1 z=-1 pos=(0.00,0.00) anchor=(0.00,0.00) scale=(1.00,1.00) hidden\n"
        "    CCNode tag=3 z=0 pos=(0.00,0.00) anchor=(0.00,0.00) scale=(1.00,1.00) visible\n"
        "  CCNode tag=7 z=5 pos=(1.50,-2.25) anchor=(0.00,0.00) scale=(2.00,2.00) rot=30.00 visible\n";
    EXPECT_EQ(harness::dumpNodeTree(root), expected);
    EXPECT_EQ(harness::dumpNodeTree(nullptr), "");
}

TEST(HarnessPlayBot, TheOkButtonOfAnOverlayIsFoundThroughTheTree) {
    AutoreleasePool pool;
    CCNode* root = CCNode::node();
    CCMenuItem* other = CCMenuItem::itemWithBlock([](NSObject*) {});
    other->addChild(TextNode::withText("Cancel"));
    CCMenuItem* ok = CCMenuItem::itemWithBlock([](NSObject*) {});
    ok->addChild(TextNode::withText("OK"));
    CCNode* overlay = CCNode::node();
    CCMenu* menu = CCMenu::menuWithItems({other, ok});
    overlay->addChild(menu);
    root->addChild(overlay);
    EXPECT_EQ(harness::PlayBot::findOkButton(root), ok);
    ok->setIsEnabled(false);
    EXPECT_EQ(harness::PlayBot::findOkButton(root), nullptr) << "a disabled button is not pressed";
    ok->setIsEnabled(true);
    overlay->setVisible(false);
    EXPECT_EQ(harness::PlayBot::findOkButton(root), nullptr) << "nor one on a hidden overlay";
    overlay->setVisible(true);
    static_cast<TextNode*>(static_cast<CCNode*>(ok->children()->objectAtIndex(0)))->setString("Okay");
    EXPECT_EQ(harness::PlayBot::findOkButton(root), nullptr) << "only the word OK";
    // Outside a level there is nothing to aim at.
    EXPECT_FALSE(harness::PlayBot::chooseAim(nullptr).found);
    EXPECT_EQ(harness::gameLayerOf(root), nullptr);
}

// The simple player on an overlay through the real touch path (bot → touch input → view → dispatcher →
// menu): buttons that log their runs, the OK button placed where a turned-over y would hit another one.
namespace {
class BotOverlay : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(view);
        scene = CCScene::node();
        overlay = CCLayer::node();
        scene->addChild(overlay, 4);
        menu = CCMenu::menuWithItems({});
        menu->setPosition(ccp(0, 0));
        overlay->addChild(menu);
        view.frame(scene);  // running: the menu takes touches
        input = std::make_unique<CCTouchInput>(view.view);
    }
    // A button at a point of the window (from the bottom left) showing a text or a picture.
    menutest::LoggingItem* button(const std::string& name, CGPoint at, CCNode* face) {
        menutest::LoggingItem* item = menutest::LoggingItem::make(name, &log, at);
        item->addChild(face);
        menu->addChild(item);
        return item;
    }
    // A sprite of a small picture kept in the texture cache under `file`.
    CCSprite* picture(const std::string& file) {
        auto image = platform::RasterImage::fromRGBA(4, 4, std::vector<uint8_t>(64, 200));
        CCTexture2D* t = CCTextureCache::sharedTextureCache()->addUIImage(image.get(), file);
        return CCSprite::spriteWithTexture(t);
    }
    // Frames of the bot deciding and the director dispatching, as the harness runs them.
    void run(long frames) {
        for (long i = 0; i < frames; ++i, ++frame) {
            for (const platform::WindowEvent& e : bot.step(CCDirector::sharedDirector()->runningScene(), frame))
                input->handlePointer(e);
            view.frame();
        }
    }
    static menutest::Log pressed(const std::string& name) { return {name + ":selected", name + ":unselected", name + ":run"}; }

    HeadlessView view{320, 480};
    AutoreleasePool pool;
    menutest::Log log;
    CCScene* scene = nullptr;
    CCLayer* overlay = nullptr;
    CCMenu* menu = nullptr;
    std::unique_ptr<CCTouchInput> input;
    harness::PlayBot bot;
    long frame = 0;
};
}  // namespace

TEST_F(BotOverlay, TheOkButtonIsPressedOnceAndNoOtherButton) {
    // Cancel stands where the OK button's y turned over would land; "Later" beside OK.
    button("Cancel", ccp(220, 380), TextNode::withText("Cancel"));
    menutest::LoggingItem* ok = button("OK", ccp(220, 100), TextNode::withText("OK"));
    button("Later", ccp(100, 100), TextNode::withText("Later"));
    ok->setBlock([this](NSObject*) {
        log.push_back("OK:run");
        overlay->removeFromParentAndCleanup(true);  // the overlay goes, as a goal overlay does
    });
    run(2);
    EXPECT_EQ(log, pressed("OK"));
    EXPECT_EQ(bot.presses(), 1);
    run(3 * harness::PlayBot::kDecisionGap);
    EXPECT_EQ(log, pressed("OK")) << "nothing else to press once the overlay is gone";
    EXPECT_EQ(bot.presses(), 1);
    EXPECT_EQ(bot.shots() + bot.swaps(), 0) << "no level to aim at";
}

TEST_F(BotOverlay, TheOkButtonKnownByItsPictureAndNotByAWordHoldingOk) {
    button("Book", ccp(220, 380), picture("book.png"));
    button("Token", ccp(100, 380), picture("btn_token-hd.png"));
    run(harness::PlayBot::kDecisionGap + 2);
    EXPECT_TRUE(log.empty()) << "no OK button shows";
    EXPECT_EQ(bot.presses(), 0);
    button("OK", ccp(220, 100), picture("ui/btn_ok-hd.png"));
    run(2);
    EXPECT_EQ(log, pressed("OK"));
}

TEST_F(BotOverlay, ADisabledOrHiddenOkButtonIsLeftAlone) {
    menutest::LoggingItem* ok = button("OK", ccp(220, 100), TextNode::withText("ok"));
    ok->setIsEnabled(false);
    run(harness::PlayBot::kDecisionGap + 2);
    EXPECT_TRUE(log.empty());
    ok->setIsEnabled(true);
    overlay->setVisible(false);
    run(harness::PlayBot::kDecisionGap + 2);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(bot.presses(), 0);
    overlay->setVisible(true);
    run(2);
    EXPECT_EQ(log, pressed("OK")) << "the word in any case";
    // The button stays: the bot presses it again after its pause between decisions, not before.
    run(harness::PlayBot::kDecisionGap - 2);
    EXPECT_EQ(bot.presses(), 1);
    run(2);
    EXPECT_EQ(bot.presses(), 2);
    EXPECT_EQ(log.size(), 6u);
}

TEST(HarnessEventLogs, TheRecordersWriteOneJsonLineAnEventAndGoAwayCleanly) {
    AutoreleasePool pool;
    Ref<StoreDelegate> storeDelegate(obelCreate<StoreDelegate>());
    long frame = 12;
    {
        harness::EventLogs logs([&] { return frame; });
        logs.install();
        ASSERT_EQ(SoundManager::soundSink(), logs.sounds());
        logs.sounds()->playEffect("pop.mp3", 1.25f, 0, 1);
        NSNotificationCenter::defaultCenter()->postNotificationName("notification_x", nullptr);
        platform::Analytics::logEvent("Level_Win", {{"level", "0-1"}});
        platform::showAlert({"Title", "Text", "Cancel", {"OK"}, nullptr});
        frame = 13;
        EXPECT_TRUE(platform::openURL("https://example.com/a"));
        EXPECT_FALSE(platform::openURL("file:///etc/passwd"));
        EXPECT_EQ(logs.lines("sounds"), "{\"time\":0.0,\"kind\":\"effect\",\"file\":\"pop.mp3\",\"pitch\":1.25,\"id\":1}\n");
        EXPECT_EQ(logs.lines("notifications"), "{\"frame\":12,\"name\":\"notification_x\"}\n");
        EXPECT_EQ(logs.lines("analytics"),
                  "{\"frame\":12,\"kind\":\"event\",\"name\":\"Level_Win\",\"parameters\":{\"level\":\"0-1\"}}\n");
        EXPECT_EQ(logs.lines("alerts"),
                  "{\"frame\":12,\"title\":\"Title\",\"message\":\"Text\",\"buttons\":[\"Cancel\",\"OK\"]}\n");
        // The alert shows on the overlay (drawn when there is a view), where it is answered.
        UIAlertView* shown = harness::showingAlert();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->title(), "Title");
        shown->dismissWithClickedButtonIndex(0, false);
        EXPECT_EQ(harness::showingAlert(), nullptr);
        EXPECT_EQ(logs.lines("urls"), "{\"frame\":13,\"url\":\"https://example.com/a\"}\n");
        // The store front's calls, each with its argument; an unset delegate has none.
        frame = 14;
        zozedIAPSales* store = zozedIAPSales::sharedInstance();
        store->setDelegate(storeDelegate.get());
        store->sale("com.quillaby.iphone.quillabyobel7");
        store->getAllScores("player-7");
        store->setDelegate(nullptr);
        EXPECT_EQ(logs.lines("store"),
                  "{\"frame\":14,\"call\":\"setDelegate\",\"argument\":\"StoreDelegate\"}\n"
                  "{\"frame\":14,\"call\":\"sale\",\"argument\":\"com.quillaby.iphone.quillabyobel7\"}\n"
                  "{\"frame\":14,\"call\":\"getAllScores\",\"argument\":\"player-7\"}\n"
                  "{\"frame\":14,\"call\":\"setDelegate\",\"argument\":\"\"}\n");
        EXPECT_EQ(storeDelegate->purchases, 0) << "no purchase completes without a store channel";
        logs.uninstall();
        store->sale("com.quillaby.iphone.quillabyobel8");
        EXPECT_EQ(logs.lines("store").find("obel8"), std::string::npos) << "nor is a store call recorded";
        NSNotificationCenter::defaultCenter()->postNotificationName("notification_after", nullptr);
        EXPECT_EQ(logs.notifications().size(), 1u) << "nothing is recorded once the recorders are gone";
        EXPECT_NE(SoundManager::soundSink(), logs.sounds());
    }
    EXPECT_FALSE(platform::openURL("https://example.com/b")) << "no opener is left behind";
    SoundManager::setSoundSink(nullptr);
}

// A run keeps only the kinds of events it writes: a soak without --log, which plays for an hour, keeps
// none of the sounds and notifications it causes (they once grew its heap all hour long), while a run with
// --log keeps exactly the kinds it names.
TEST(HarnessEventLogs, ARunKeepsOnlyTheKindsItWrites) {
    AutoreleasePool pool;
    struct Case {
        std::map<std::string, std::string> logs;
        bool notifications, sounds;
    };
    for (const Case& c : {Case{{}, false, false}, Case{{{"notifications", "n.jsonl"}}, true, false},
                          Case{{{"sounds", "s.jsonl"}}, false, true},
                          Case{{{"sounds", "s.jsonl"}, {"notifications", "n.jsonl"}}, true, true}}) {
        harness::HarnessOptions o;
        o.soakMinutes = 60;
        o.bot = true;
        o.logs = c.logs;
        harness::Harness h(o, nullptr);  // no start scene: only the sinks are used
        h.installSinks();
        for (int i = 0; i < 100; ++i) {
            NSNotificationCenter::defaultCenter()->postNotificationName("notification_x", nullptr);
            SoundManager::soundSink()->playEffect("pop.mp3");
        }
        const harness::EventLogs& logs = h.logs();
        EXPECT_EQ(logs.notifications().size(), c.notifications ? 100u : 0u) << c.logs.size();
        EXPECT_EQ(logs.lines("notifications").empty(), !c.notifications) << c.logs.size();
        EXPECT_EQ(logs.sounds()->requests().size(), c.sounds ? 100u : 0u) << c.logs.size();
        EXPECT_EQ(logs.sounds()->effectCount("pop.mp3"), c.sounds ? 100 : 0) << c.logs.size();
        // A sink that keeps nothing still answers a fresh id for each effect.
        EXPECT_EQ(SoundManager::soundSink()->playEffect("pop.mp3"), 101u) << c.logs.size();
        h.uninstallSinks();
    }
    SoundManager::setSoundSink(nullptr);
}

// Dropping a kind later forgets what it kept; the recorders' default is to keep every kind.
TEST(HarnessEventLogs, KeepOnlyForgetsTheKindsItDrops) {
    AutoreleasePool pool;
    long frame = 3;
    harness::EventLogs logs([&] { return frame; });
    logs.install();
    NSNotificationCenter::defaultCenter()->postNotificationName("notification_x", nullptr);
    logs.sounds()->playEffect("pop.mp3");
    EXPECT_TRUE(logs.sounds()->keepsRequests());
    logs.keepOnly({"sounds"});
    EXPECT_TRUE(logs.notifications().empty());
    EXPECT_EQ(logs.lines("notifications"), "");
    EXPECT_EQ(logs.sounds()->requests().size(), 1u);
    logs.keepOnly({});
    EXPECT_FALSE(logs.sounds()->keepsRequests());
    EXPECT_TRUE(logs.sounds()->requests().empty());
    EXPECT_EQ(logs.lines("sounds"), "");
    logs.uninstall();
    SoundManager::setSoundSink(nullptr);
}

// Times in seconds in a touch script count frames of the run's clock.
TEST(HarnessTouchScript, SecondsCountFramesOfTheFixedClock) {
    struct Case {
        double step;
        const char* text;
        long frame;
    };
    for (const Case& c : {Case{1.0 / 60, "1s down 1 2", 60}, Case{1.0 / 30, "1s down 1 2", 30},
                          Case{1.0 / 30, "0.55s up 1 2", 17}, Case{0.02, "0.5s move 1 2", 25},
                          Case{1.0 / 30, "45 down 1 2", 45}}) {
        CCTouchScript script;
        script.setSecondsPerFrame(c.step);
        std::string error;
        ASSERT_TRUE(script.parse(c.text, &error)) << c.text << ": " << error;
        EXPECT_EQ(script.events().at(0).frame, c.frame) << c.text << " at " << c.step;
    }
    CCTouchScript ignored;
    ignored.setSecondsPerFrame(0);  // not a frame length: the default stays
    std::string error;
    ASSERT_TRUE(ignored.parse("1s down 1 2", &error));
    EXPECT_EQ(ignored.events().at(0).frame, 60);
}

// A save the writer refuses is progress the player has lost for good: the run that met one ends with status
// 1 and says how many (one save, two saves); a run that met none ends with 0. No road of the game leads to a
// refusal (the loader leaves the game's own data its room), so the record here has one key of other programs
// too many. The count is the process's: each case runs in a child of its own, started afresh.
TEST(HarnessRunStatus, ASaveTheWriterRefusedFailsTheRunAndSaysHowMany) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto finishAfterRefusals = [](int refusals) {
        AutoreleasePool pool;
        harness::Harness h(harness::HarnessOptions{}, nullptr);
        Ref<GameSaveInfos> s = GameSaveInfos::create();
        s->freshFill();
        for (std::size_t i = 0; i <= GameSaveInfos::kMaxOtherInfos; ++i)
            s->allOtherInfos()->setObject(NSNumber::numberWithInt(1), "another program's " + std::to_string(i));
        for (int i = 0; i < refusals; ++i)
            if (SaveFile::write(::testing::TempDir() + "/refused.dat", s)) std::_Exit(3);  // written: nothing refused
        const int status = h.finish(nullptr);
        std::fflush(nullptr);
        std::_Exit(status);
    };
    EXPECT_EXIT(finishAfterRefusals(0), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(finishAfterRefusals(1), ::testing::ExitedWithCode(1),
                "harness: 1 save refused by the writer: the player's progress since is not on disk");
    EXPECT_EXIT(finishAfterRefusals(2), ::testing::ExitedWithCode(1), "harness: 2 saves refused by the writer");
}

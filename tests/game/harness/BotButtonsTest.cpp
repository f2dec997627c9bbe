// The simple player's table of the game's buttons: a button known by the sprite frame it shows (a frame
// of a sheet by its own name, never by the sheet's texture), by its picture file (an archive member, a
// "-hd" or "@2x" picture), by the animation layer it stands in for, or by the word OK; the meaning that
// decides between buttons (continue, next, confirm, replay, close); and pop-ups the bot does not know: one
// with a close button is closed by it, one without is left after 3 s of run time with a report line (a
// tap beside its buttons) and taken off the screen 3 s later if it stays; an alert is answered with its
// cancel button. A level whose start shows such a pop-up is played on once the pop-up is gone.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HeadlessView.h"
#include "MenuTouches.h"
#include "TextNode.h"
#include "SceneFixture.h"
#include "TempAppHome.h"
#include "platform/ImageIO.h"
#include "support/CCFileUtils.h"
#include "ui/BubbleMenuItem.h"
#include "ui/TopLayer.h"
#include "flow/FreshHelp.h"
#include "director/CCDirector.h"
#include "play/GuideTopLayer.h"
#include "director/CCTouchInput.h"
#include "harness/BotButtons.h"
#include "harness/Harness.h"
#include "harness/HarnessOptions.h"
#include "harness/PlayBot.h"
#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "meta/AndroidIAPWaitingLayer.h"
#include "meta/StoreUnavailablePanel.h"
#include "labels/CCLabelProtocol.h"
#include "menus/CCMenu.h"
#include "menus/CCMenuItem.h"
#include "overlay/OverlayRoot.h"
#include "overlay/UIAlertView.h"
#include "platform/RasterImage.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSprite.h"
#include "support/CCScheduler.h"
#include "sprites/CCSpriteFrame.h"
#include "sprites/CCSpriteFrameCache.h"

namespace {

using harness::ButtonMeaning;

using harnesstest::TextNode;

// A pop-up the bot has no row for; it may close itself on any touch, as the pause veil does.
class StrangePopUp : public TopLayer {
public:
    void ccTouchEnded(UITouch*, UIEvent*) override {
        ++touches;
        if (closesOnTouch) removeFromParentAndCleanup(true);
    }
    bool closesOnTouch = false;
    int touches = 0;
};

// Pictures as the game makes them: whole pictures in the texture cache under their keys, and a sheet
// whose frames carry the sheet's texture.
class ButtonPictures : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(view);
        CCScene* scene = CCScene::node();
        view.frame(scene);
        // The sheet: its texture is named like a button on purpose; its frames are what the sprites show.
        sheet = texture("arch-image.arx-clo-hd.png", 64, 16);
        for (const auto& [name, x] : std::vector<std::pair<std::string, float>>{
                 {"queding1-clo.png", 0}, {"x-clo.png", 8}, {"toushi-clo.png", 16}, {"continue.png", 24},
                 {"nexts.png", 32}, {"replayfail.png", 40}})
            CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
                CCSpriteFrame::frameWithTexture(sheet, CGRectMake(x, 0, 8, 8)), name);
    }
    void TearDown() override {
        CCSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
        CCTextureCache::sharedTextureCache()->removeAllTextures();
    }
    CCTexture2D* texture(const std::string& key, int w = 4, int h = 4) {
        auto image = platform::RasterImage::fromRGBA(w, h, std::vector<uint8_t>(static_cast<std::size_t>(w * h * 4), 200));
        return CCTextureCache::sharedTextureCache()->addUIImage(image.get(), key);
    }
    static CCMenuItem* item(CCNode* face) {
        CCMenuItem* i = CCMenuItem::itemWithBlock([](NSObject*) {});
        i->addChild(face);
        return i;
    }
    static CCSprite* frame(const std::string& name) { return CCSprite::spriteWithSpriteFrameName(name); }
    CCSprite* picture(const std::string& key) { return CCSprite::spriteWithTexture(texture(key)); }

    HeadlessView view{320, 480};
    AutoreleasePool pool;
    CCTexture2D* sheet = nullptr;
};

// A pop-up over a scene with buttons, played by the bot through the real touch path.
class BotPopUps : public ButtonPictures {
protected:
    void SetUp() override {
        ButtonPictures::SetUp();
        scene = CCScene::node();
        view.frame(scene);
        input = std::make_unique<CCTouchInput>(view.view);
        bot.setReporter([this](const std::string& line) { reports.push_back(line); });
    }
    void TearDown() override {
        input.reset();
        ButtonPictures::TearDown();
    }
    StrangePopUp* popUp(bool closesOnTouch) {
        StrangePopUp* p = TopLayer::node<StrangePopUp>();
        p->closesOnTouch = closesOnTouch;
        scene->addChild(p, 100);
        return p;
    }
    // A button of a menu in `parent`, logging its runs.
    menutest::LoggingItem* button(CCNode* parent, const std::string& name, CGPoint at, CCNode* face) {
        menutest::LoggingItem* i = menutest::LoggingItem::make(name, &log, at);
        i->addChild(face);
        CCMenu* menu = CCMenu::menuWithItems({i});
        menu->setPosition(ccp(0, 0));
        parent->addChild(menu);
        return i;
    }
    void run(long frames) {
        for (long i = 0; i < frames; ++i, ++frameNo) {
            for (const platform::WindowEvent& e : bot.step(CCDirector::sharedDirector()->runningScene(), frameNo))
                input->handlePointer(e);
            view.frame();
        }
    }

    CCScene* scene = nullptr;
    std::unique_ptr<CCTouchInput> input;
    harness::PlayBot bot;
    menutest::Log log;
    std::vector<std::string> reports;
    long frameNo = 0;
};

}  // namespace

TEST(BotButtonTable, PictureNamesLoseTheirFolderArchiveAndScaleMarks) {
    for (const auto& [key, plain] : std::vector<std::pair<std::string, std::string>>{
             {"arch-image.arxsjc-qd-hd.png", "xsjc-qd.png"}, {"arch-image.arksjm-qd.png", "ksjm-qd.png"},
             {"KXPack-queding_cyhy.png", "queding_cyhy.png"}, {"/b/ui/x-clo@2x.png", "x-clo.png"},
             {"nexts-hd.png", "nexts.png"}, {"a-hd.b.png", "a-hd.b.png"}, {"hd.png", "hd.png"}, {"-hd", ""},
             {"btn", "btn"}, {"arch-nothing", "arch-nothing"}})
        EXPECT_EQ(harness::plainPictureName(key), plain) << key;
    // Every row names a meaning; pictures carry an extension, holders their '#'.
    for (const harness::BotButtonRow& row : harness::botButtonRows()) {
        const std::string name = row.name;
        if (row.match == harness::BotButtonRow::Match::Picture) {
            EXPECT_TRUE(name.ends_with(".png")) << name;
        }
        if (row.match == harness::BotButtonRow::Match::Holder) {
            EXPECT_EQ(name[0], '#') << name;
        }
        EXPECT_STRNE(harness::buttonMeaningName(row.meaning), "?") << name;
    }
}

TEST_F(ButtonPictures, EachKindOfRowKnowsItsButtons) {
    struct Case {
        const char* what;
        CCMenuItem* button;
        const char* meaning;  // nullptr: not a button of the table
    };
    BubbleMenuItem* held = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(picture("ksjm-ks-plain.png"), nullptr, nullptr);
    held->setHolderName("#ksjm-ks.png");
    BubbleMenuItem* unheld = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(picture("kuang.png"), nullptr, nullptr);
    unheld->setHolderName("#ksjm-kuang.png");
    // The prop-pack pop-up's close shows the shared close picture, which has no row: it is known by its holder.
    BubbleMenuItem* packClose = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(picture("ksjm-x-plain.png"), nullptr, nullptr);
    packClose->setHolderName("#ksjm-x");
    // The stage start pop-up's first-panel play: its holder has no ".png" (the prop panel's has).
    BubbleMenuItem* firstPlay = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(picture("ksjm-ks-plain.png"), nullptr, nullptr);
    firstPlay->setHolderName("#ksjm-ks");
    BubbleMenuItem* nearPlay = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(picture("ksjm-ks-plain.png"), nullptr, nullptr);
    nearPlay->setHolderName("#ksjm-k");
    const std::vector<Case> cases = {
        {"the stage start's first-panel play", firstPlay, "confirm"},
        {"a holder one letter short of it", nearPlay, nullptr},
        {"the title menu's play", item(picture("zcd_play_a.png")), "next"},
        {"the title menu's pressed play (never shown unpressed)", item(picture("zcd_play_b.png")), nullptr},
        {"a sheet frame: confirm", item(frame("queding1-clo.png")), "confirm"},
        {"a sheet frame: close", item(frame("x-clo.png")), "close"},
        {"a sheet frame: continue", item(frame("continue.png")), "continue"},
        {"a sheet frame: next", item(frame("nexts.png")), "next"},
        {"a sheet frame: replay", item(frame("replayfail.png")), "replay"},
        {"a frame of the same sheet with no row", item(frame("toushi-clo.png")), nullptr},
        {"an archive picture at scale 2", item(picture("arch-image.arxsjc-qd-hd.png")), "confirm"},
        {"an archive picture", item(picture("arch-image.arksjm-qd.png")), "confirm"},
        {"a picture of a folder at @2x", item(picture("ui/queding_cyhy@2x.png")), "confirm"},
        {"a picture with no row", item(picture("arch-image.arpaihangbang-srp.png")), nullptr},
        {"a holder", held, "confirm"},
        {"a holder with no row", unheld, nullptr},
        {"the word in a picture", item(picture("ui/btn_ok-hd.png")), "confirm"},
        {"a word holding ok", item(picture("book.png")), nullptr},
        {"a label OK", item(TextNode::withText("OK")), "confirm"},
        {"a label Okay", item(TextNode::withText("Okay")), nullptr},
        {"nothing shown", CCMenuItem::itemWithBlock([](NSObject*) {}), nullptr},
        {"the lives pop-up's close", item(picture("arch-image.artilizhi_x-hd.png")), "close"},
        {"the lives pop-up's one life for gold", item(picture("arch-image.arx99.png")), "buy"},
        {"the lives pop-up's unlimited lives", item(picture("arch-image.ar12-hd.png")), "buy"},
        {"the prop-pack pop-up's close", packClose, "close"},
        {"the map status bar's lives button", item(picture("arch-image.arshengmingzhidi_ddl-hd.png")), "buy"},
        {"the map status bar's gold button", item(picture("arch-image.arcaomeidi_ddl.png")), "buy"},
    };
    for (const Case& c : cases) {
        const harness::BotButtonRow* row = harness::botButtonRowFor(c.button);
        if (!c.meaning) {
            EXPECT_EQ(row, nullptr) << c.what << ": " << (row ? row->name : "");
            continue;
        }
        ASSERT_NE(row, nullptr) << c.what;
        EXPECT_STREQ(harness::buttonMeaningName(row->meaning), c.meaning) << c.what;
    }
    // The frame's own name, not the sheet's texture file (named like the close button here).
    EXPECT_EQ(harness::buttonPictureNames(item(frame("toushi-clo.png"))), std::vector<std::string>{"toushi-clo.png"});
    EXPECT_EQ(harness::buttonPictureNames(item(picture("arch-image.arxsjc-qd-hd.png"))), std::vector<std::string>{"xsjc-qd.png"});
    EXPECT_EQ(harness::botButtonRowFor(nullptr), nullptr);
}

TEST_F(ButtonPictures, ThePopUpIsClosedRatherThanBoughtFrom) {
    AutoreleasePool calls;
    CCNode* root = CCNode::node();
    CCMenuItem* buy = item(picture("arch-image.arx99.png"));
    CCMenuItem* close = item(picture("arch-image.artilizhi_x.png"));
    CCMenu* menu = CCMenu::menuWithItems({buy, close});
    root->addChild(menu);
    EXPECT_EQ(harness::PlayBot::findButton(root), close);
    // Buying is left for when nothing else shows.
    close->setIsEnabled(false);
    EXPECT_EQ(harness::PlayBot::findButton(root), buy);
}

TEST_F(ButtonPictures, LookingAtButtonsLoadsNoPicture) {
    // A frame that knows only its picture's file, which is there to be read: the bot's look-up must not
    // read it into the texture cache.
    TempAppHome folder;
    platform::Image image;
    image.width = image.height = 4;
    image.rgba.assign(64, 90);
    std::string error;
    ASSERT_TRUE(platform::writePNG(folder.bundle() + "/unloaded.png", image, &error)) << error;
    CCFileUtils::sharedFileUtils()->setBundlePath(folder.bundle());
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
        CCSpriteFrame::frameWithTextureFilename("unloaded.png", CGRectMake(0, 0, 4, 4)), "unloaded-frame.png");
    unsigned before = 0, after = 0;
    CCTextureCache::sharedTextureCache()->dumpCachedTextureInfo(&before);
    const harness::BotButtonRow* row = harness::botButtonRowFor(item(frame("x-clo.png")));
    CCTextureCache::sharedTextureCache()->dumpCachedTextureInfo(&after);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->name, "x-clo.png");
    EXPECT_EQ(after, before);
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->textureForKey("unloaded.png"), nullptr);
    // Once its picture is in memory, the frame is known by its name like any other.
    CCSprite* shown = frame("unloaded-frame.png");
    ASSERT_NE(shown->texture(), nullptr);
    EXPECT_EQ(harness::buttonPictureNames(item(shown)), std::vector<std::string>{"unloaded-frame.png"});
}

TEST_F(ButtonPictures, TheMeaningDecidesBetweenButtonsAndDrawingOrderBetweenEquals) {
    struct Case {
        std::vector<std::string> frames;  // in drawing order
        std::size_t pressed;              // the index of the one the bot presses
    };
    for (const Case& c : std::vector<Case>{{{"x-clo.png", "queding1-clo.png"}, 1},
                                           {{"replayfail.png", "nexts.png", "continue.png"}, 2},
                                           {{"replayfail.png", "x-clo.png"}, 0},
                                           {{"queding1-clo.png", "replayfail.png", "nexts.png"}, 2},
                                           {{"x-clo.png", "toushi-clo.png"}, 0},
                                           {{"queding1-clo.png", "queding1-clo.png"}, 0}}) {
        AutoreleasePool calls;
        CCNode* root = CCNode::node();
        std::vector<CCMenuItem*> items;
        for (const std::string& f : c.frames) items.push_back(item(frame(f)));
        CCMenu* menu = CCMenu::menuWithItems({});
        for (CCMenuItem* i : items) menu->addChild(i);
        root->addChild(menu);
        const harness::BotButtonRow* row = nullptr;
        EXPECT_EQ(harness::PlayBot::findButton(root, &row), items[c.pressed]) << c.frames[0] << " …";
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->name, c.frames[c.pressed]);
        // A hidden or switched-off button is passed over.
        items[c.pressed]->setIsEnabled(false);
        EXPECT_NE(harness::PlayBot::findButton(root), items[c.pressed]);
    }
}

TEST_F(BotPopUps, AnUnknownPopUpWithACloseButtonIsClosedByIt) {
    StrangePopUp* p = popUp(false);
    menutest::LoggingItem* close = button(p, "close", ccp(200, 300), frame("x-clo.png"));
    close->setBlock([this, p](NSObject*) {
        log.push_back("close:run");
        p->removeFromParentAndCleanup(true);
    });
    button(p, "other", ccp(100, 300), frame("toushi-clo.png"));
    EXPECT_EQ(harness::PlayBot::findUnknownPopUp(scene), p);
    run(2);
    EXPECT_EQ(log, (menutest::Log{"close:selected", "close:unselected", "close:run"}));
    EXPECT_EQ(bot.presses(), 1);
    run(4 * 60);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(bot.popUpsLeft(), 0);
}

TEST_F(BotPopUps, AKnownPopUpIsAnsweredAndNotLeft) {
    StrangePopUp* p = popUp(false);
    button(p, "ok", ccp(120, 300), frame("queding1-clo.png"));
    button(p, "close", ccp(200, 300), frame("x-clo.png"));
    EXPECT_EQ(harness::PlayBot::findUnknownPopUp(scene), nullptr);
    run(2);
    EXPECT_EQ(log, (menutest::Log{"ok:selected", "ok:unselected", "ok:run"}));
    run(4 * 60);
    EXPECT_TRUE(reports.empty()) << "a pop-up it answers is never left";
}

TEST_F(BotPopUps, APopUpClosingOnATouchIsLeftWithATapAfterThreeSeconds) {
    bot.setSecondsPerFrame(1.0 / 30);
    StrangePopUp* p = popUp(true);
    Ref<StrangePopUp> keep(p);
    // A button it does not know in the corner the bot would tap first.
    button(p, "corner", ccp(2, 478), frame("toushi-clo.png"));
    run(90);  // frames 0 … 89: 2.97 s
    EXPECT_EQ(p->touches, 0);
    EXPECT_TRUE(reports.empty());
    run(1);  // frame 90: 3 s
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "left the pop-up StrangePopUp it does not know after 3.00 s: a tap beside its buttons");
    run(1);  // the release
    EXPECT_EQ(p->touches, 1);
    EXPECT_TRUE(log.empty()) << "the tap missed the button in the corner";
    EXPECT_EQ(p->parent(), nullptr) << "closed by the tap";
    EXPECT_EQ(bot.popUpsLeft(), 1);
    EXPECT_EQ(bot.popUpsRemoved(), 0);
    EXPECT_EQ(bot.shots() + bot.presses(), 0);
}

namespace {
// A help bubble that counts its closing.
struct CountingOpener : PopLayerParent {
    void confirm(NSObject*) override { ++confirms; }
    int confirms = 0;
};
}  // namespace

TEST_F(BotPopUps, AnOverlayThatAnyTouchClosesIsTappedAtOnce) {
    EXPECT_FALSE(harness::closesAtAnyTouch(TopLayer::node()));
    EXPECT_FALSE(harness::closesAtAnyTouch(nullptr));
    CountingOpener opener;
    FreshHelp* help = obelCreate<FreshHelp>();
    ASSERT_TRUE(harness::closesAtAnyTouch(help));
    help->setPar(&opener);
    Ref<FreshHelp> keep(help);
    scene->addChild(help, 100);
    run(2);  // the tap and its release
    EXPECT_EQ(opener.confirms, 1);
    EXPECT_EQ(help->parent(), nullptr);
    EXPECT_TRUE(reports.empty()) << "a known overlay, not left after waiting";
    EXPECT_EQ(bot.presses(), 1);
}

// Every guide the game opens has its row, by the use that made it and its type; a guide of a use and type no
// opener makes (an in-level type 3, a prop guide of type 6) has none and stays a pop-up the bot does not know.
TEST_F(BotPopUps, EachGuideHasTheAnswerItAsksFor) {
    using A = harness::GuideAnswer;
    struct Case {
        const char* name;
        std::function<GuideTopLayer*()> make;
        std::optional<A> answer;
    };
    const Case cases[] = {
        {"start guide 0", [] { return GuideTopLayer::layerWithType(0, nullptr); }, A::OkButton},
        {"start guide 12 (two pages)", [] { return GuideTopLayer::layerWithType(12, nullptr); }, A::OkButton},
        {"shooter guide", [] { return GuideTopLayer::normalGuideWithType(0); }, A::TapShooter},
        {"clearing step", [] { return GuideTopLayer::normalGuideWithType(1); }, A::ShootIntoGap},
        {"gift guide", [] { return GuideTopLayer::normalGuideWithType(2); }, A::TapTowardsGift},
        {"in-level 3", [] { return GuideTopLayer::normalGuideWithType(3); }, std::nullopt},
        {"after the clearing step", [] { return GuideTopLayer::normalGuideWithType(4); }, A::TapAnywhere},
        {"bomb guide", [] { return GuideTopLayer::propGuideWithType(5); }, A::PressGuidedProp},
        {"single-point gun guide", [] { return GuideTopLayer::propGuideWithType(7); }, A::PressGuidedProp},
        {"ball-eater guide", [] { return GuideTopLayer::propGuideWithType(9); }, A::PressGuidedProp},
        {"prop guide 6", [] { return GuideTopLayer::propGuideWithType(6); }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuideTopLayer* g = c.make();
        ASSERT_NE(g, nullptr);
        const harness::BotGuideRow* row = harness::botGuideRowFor(g);
        ASSERT_EQ(row != nullptr, c.answer.has_value());
        if (row) {
            EXPECT_EQ(row->answer, *c.answer) << harness::guideAnswerName(row->answer);
        }
        // A known guide is no stranger; one without a row is.
        scene->addChild(g, 100);
        EXPECT_EQ(harness::PlayBot::findUnknownPopUp(scene), row ? nullptr : g);
        g->removeFromParentAndCleanup(true);
    }
    EXPECT_EQ(harness::botGuideRowFor(nullptr), nullptr);
}

// A known guide the bot cannot answer yet is waited on: never left with a tap, never taken off the screen,
// however long. The clearing step with no level under it (no shot to make), and a start guide whose page
// has no OK (it hands its level back when its page ends; here no page is in the bundle).
TEST_F(BotPopUps, AKnownGuideIsWaitedOnNotLeft) {
    for (GuideTopLayer* g : {GuideTopLayer::normalGuideWithType(1), GuideTopLayer::layerWithType(3, nullptr)}) {
        ASSERT_NE(g, nullptr);
        SCOPED_TRACE(g->type());
        ASSERT_EQ(g->okButton(), nullptr);
        scene->addChild(g, 100);
        run(8 * 60);
        EXPECT_TRUE(reports.empty());
        EXPECT_EQ(g->parent(), scene);
        EXPECT_EQ(bot.popUpsLeft() + bot.popUpsRemoved(), 0);
        EXPECT_EQ(bot.shots() + bot.swaps() + bot.presses(), 0);
        g->removeFromParentAndCleanup(true);
    }
}

TEST_F(BotPopUps, TheStoresNotAvailablePanelOnTheOverlayIsTappedAway) {
    int closed = 0;
    StoreUnavailablePanel* panel = StoreUnavailablePanel::show([&] { ++closed; });
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(harness::closesAtAnyTouch(panel));
    run(2);  // the tap and its release
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(StoreUnavailablePanel::showing(), nullptr);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(bot.presses(), 1);
}

TEST_F(BotPopUps, ThePaymentWaitingLayerIsClosedByItsCross) {
    // The layer's pictures as the archive gives them.
    for (const char* name : {AndroidIAPWaitingLayer::kClosePicture, AndroidIAPWaitingLayer::kSpinnerPicture})
        texture(archiveTextureKey(name, resourceArchivePath("image.ar")), 16, 16);
    AndroidIAPWaitingLayer* waiting = AndroidIAPWaitingLayer::node<AndroidIAPWaitingLayer>();
    ASSERT_NE(waiting, nullptr);
    const harness::BotButtonRow* row = harness::botButtonRowFor(waiting->closeButton());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->meaning, harness::ButtonMeaning::Close);
    Ref<AndroidIAPWaitingLayer> keep(waiting);
    scene->addChild(waiting, 100);
    run(2);
    EXPECT_EQ(waiting->parent(), nullptr);
    EXPECT_TRUE(reports.empty()) << "a known button, not a pop-up left after waiting";
}

TEST_F(BotPopUps, APopUpThatStaysIsTakenOffTheScreenThreeSecondsLater) {
    StrangePopUp* p = popUp(false);
    Ref<StrangePopUp> keep(p);
    run(180);
    EXPECT_EQ(reports.size(), 0u);
    run(1);
    EXPECT_EQ(reports.size(), 1u);
    run(179);
    EXPECT_EQ(p->touches, 1);
    EXPECT_NE(p->parent(), nullptr);
    run(1);  // frame 360: 6 s
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1], "took the pop-up StrangePopUp off the screen after 6.00 s");
    EXPECT_EQ(p->parent(), nullptr);
    EXPECT_EQ(bot.popUpsRemoved(), 1);
    // A second pop-up starts its own three seconds.
    StrangePopUp* second = popUp(false);
    run(180);
    EXPECT_EQ(reports.size(), 2u);
    run(1);
    EXPECT_EQ(reports.size(), 3u);
    EXPECT_EQ(second->touches, 0) << "the tap comes with the release next frame";
}

TEST_F(BotPopUps, AnAlertIsAnsweredWithItsCancelButtonAfterThreeSeconds) {
    OverlayRoot::sharedOverlay();
    std::vector<int> answers;
    UIAlertView* a = UIAlertView::alertWithTitle("Quit?", "", nullptr, "Stay", {"Quit"});
    a->setClickHandler([&](UIAlertView*, int i) { answers.push_back(i); });
    a->show();
    run(180);
    EXPECT_TRUE(answers.empty());
    run(1);
    EXPECT_EQ(answers, std::vector<int>{0});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "left the alert \"Quit?\" after 3.00 s: button 0 \"Stay\"");
    a->dismissWithClickedButtonIndex(0, false);
}

TEST_F(BotPopUps, AButtonUnderAPopUpOrAnAlertIsNotPressed) {
    // A continue button of the screen under a pop-up the bot does not know: the pop-up takes the touches,
    // so the bot leaves the pop-up rather than pressing into it.
    button(scene, "continue", ccp(160, 100), frame("continue.png"));
    StrangePopUp* p = popUp(true);
    run(181);
    EXPECT_EQ(bot.presses(), 0);
    ASSERT_EQ(reports.size(), 1u);
    run(1);
    EXPECT_EQ(p->touches, 1);
    EXPECT_TRUE(log.empty());
    run(harness::PlayBot::kDecisionGap);  // the bot's pause after its tap
    EXPECT_EQ(log, (menutest::Log{"continue:selected", "continue:unselected", "continue:run"}))
        << "once the pop-up has gone, the screen's button";
    // An alert over the screen: answered, and the button under it left alone until it has gone.
    OverlayRoot::sharedOverlay();
    std::vector<int> answers;
    UIAlertView* a = UIAlertView::alertWithTitle("Sure?", "", nullptr, "No", {"Yes"});
    a->setClickHandler([&](UIAlertView*, int i) { answers.push_back(i); });
    a->show();
    const long pressesBefore = bot.presses();
    run(181);
    EXPECT_EQ(bot.presses(), pressesBefore);
    EXPECT_EQ(answers, std::vector<int>{0});
    a->dismissWithClickedButtonIndex(0, false);
}

namespace {
// The test bundle's one-colour level 0-1 played by the bot, with a pop-up the bot does not know shown as
// the level starts.
class BotLevelWithAStrangePopUp : public scenetest::SceneFixture {
protected:
    std::string bundleDir() const override { return OBEL_CONTENT_TEST_BUNDLE_DIR; }
};
}  // namespace

TEST_F(BotLevelWithAStrangePopUp, ThePopUpIsEndedAndTheLevelPlayedOn) {
    GameScene* s = play(GameScene::sceneWithClassic(0, 1));
    ASSERT_NE(s->gameLayer(), nullptr);
    StrangePopUp* p = TopLayer::node<StrangePopUp>();
    Ref<StrangePopUp> keep(p);
    s->addChild(p, 100);
    CCTouchInput input(view->view);
    harness::PlayBot bot;
    bot.setSecondsPerFrame(kFrame);
    std::vector<std::string> reports;
    bot.setReporter([&](const std::string& line) { reports.push_back(line); });
    long removedAt = -1;
    for (long f = 0; f < 64 * 60 && s->gameLayer()->gameState != GameLayer::kStateWon; ++f) {
        for (const platform::WindowEvent& e : bot.step(running(), f)) input.handlePointer(e);
        frame();
        if (removedAt < 0 && !p->parent()) removedAt = f;
        if (!p->parent()) continue;
        EXPECT_EQ(bot.shots() + bot.swaps(), 0) << "no aiming into the pop-up, frame " << f;
    }
    EXPECT_EQ(removedAt, 6 * 64) << "left at 3 s, taken off at 6 s";
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_GT(bot.shots(), 0);
    EXPECT_EQ(s->gameLayer()->gameState, GameLayer::kStateWon) << "the bot played the level to its end";
}

// The bot's watch for going round in a cycle: only presses of buttons it pressed before since the last
// progress (a shot or a new button) count, and a cycle is reported once enough of them came over the time.
TEST(PressCycleWatchTest, ACycleOfKnownButtonsIsReportedAtTheBoundNotBefore) {
    constexpr double kStep = 1.0 / 60;
    harness::PressCycleWatch w;
    w.progress(0);
    // Two buttons pressed in turn from frame 100: the second new one (frame 112) starts the clock.
    const char* keys[] = {"BigMapScene ksjm-x.png", "BigMapScene dot 4"};
    long frame = 100;
    for (int i = 0; i < 2; ++i, frame += 12) w.press(keys[i % 2], frame);
    EXPECT_EQ(w.progressFrame(), 112);
    EXPECT_EQ(w.keysSinceProgress(), 2u);
    // Three presses of known buttons: four presses since the clock started.
    for (int i = 0; i < 3; ++i, frame += 12) w.press(keys[i % 2], frame);
    EXPECT_EQ(w.pressesSinceProgress(), harness::PressCycleWatch::kMinPresses);
    EXPECT_EQ(w.progressFrame(), 112);
    // 20 s of run time after frame 112 is frame 1312: one frame before is no cycle yet.
    EXPECT_FALSE(w.cycling(1311, kStep, 20));
    EXPECT_TRUE(w.cycling(1312, kStep, 20));
    EXPECT_TRUE(w.cycling(1313, kStep, 20));
    EXPECT_FALSE(w.cycling(5000, kStep, 0)) << "no bound: never";
    // A new button is progress: the clock starts again and the count with it.
    w.press("GameScene nexts.png", 1300);
    EXPECT_EQ(w.progressFrame(), 1300);
    EXPECT_EQ(w.pressesSinceProgress(), 1);
    EXPECT_FALSE(w.cycling(1300 + 1200, kStep, 20));
    // A shot clears what was pressed: the buttons count as new again.
    w.progress(1400);
    EXPECT_EQ(w.keysSinceProgress(), 0u);
    w.press(keys[0], 1410);
    EXPECT_EQ(w.progressFrame(), 1410);
}

TEST(PressCycleWatchTest, TooFewPressesAreNoCycleHoweverLong) {
    harness::PressCycleWatch w;
    w.press("a", 0);
    w.press("a", 12);
    w.press("a", 24);
    ASSERT_EQ(w.pressesSinceProgress(), harness::PressCycleWatch::kMinPresses - 1);
    EXPECT_FALSE(w.cycling(100000, 1.0 / 60, 20));
    w.press("a", 36);
    EXPECT_TRUE(w.cycling(1200, 1.0 / 60, 20));
    EXPECT_FALSE(w.cycling(1199, 1.0 / 60, 20));
}

// Two buttons that bring each other back: the title menu's play hides itself and shows a close cross, the
// cross hides itself and shows the play again, so the stage never stays the same: each press adds a node, or
// a node is added every frame (as an animation that never rests would). Either way the harness reports the
// bot's cycle once it has gone round for the stall time with no progress, at the same frame.
TEST_F(BotPopUps, AHarnessBotGoingRoundTwoButtonsIsReportedAsStalledInACycle) {
    struct Case {
        const char* name;
        bool addOnPress;
        bool addEveryFrame;
    };
    for (const Case& c : {Case{"each press adds a node", true, false},
                          Case{"the stage changes every frame", false, true}}) {
        SCOPED_TRACE(c.name);
        // Each case on a stage of its own, with its own touch input.
        scene = CCScene::node();
        view.frame(scene);
        input = std::make_unique<CCTouchInput>(view.view);
        CCMenuItem* play = item(picture("zcd_play_a.png"));
        CCMenuItem* cross = item(picture("x-clo.png"));
        for (CCMenuItem* i : {play, cross}) {
            i->setContentSize(CGSizeMake(40, 40));
            i->setAnchorPoint(ccp(0.5f, 0.5f));
        }
        play->setPosition(ccp(100, 240));
        cross->setPosition(ccp(220, 240));
        cross->setVisible(false);
        CCScene* s = scene;
        const bool grow = c.addOnPress;
        play->setBlock([play, cross, s, grow](NSObject*) {
            play->setVisible(false);
            cross->setVisible(true);
            if (grow) s->addChild(CCNode::node());
        });
        cross->setBlock([play, cross, s, grow](NSObject*) {
            cross->setVisible(false);
            play->setVisible(true);
            if (grow) s->addChild(CCNode::node());
        });
        CCMenu* menu = CCMenu::menuWithItems({play, cross});
        menu->setPosition(ccp(0, 0));
        scene->addChild(menu);
        CCScheduler* scheduler = CCDirector::sharedDirector()->scheduler();
        if (c.addEveryFrame)
            scheduler->scheduleBlockForKey("grow", scene, 0, ccTimerRepeatForever, 0, false,
                                           [s](float) { s->addChild(CCNode::node()); });
        harness::HarnessOptions options;
        options.fixedClock = true;
        options.bot = true;
        options.stallSeconds = 1;  // 60 frames
        harness::Harness h(options, nullptr);
        h.installSinks();
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        long stoppedAt = -1;
        for (long n = 1; n <= 400 && stoppedAt < 0; ++n) {
            h.beforeFrame(*input);
            view.frame();
            if (!h.afterFrame(view.view)) stoppedAt = n;
        }
        const std::string out = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
        h.uninstallSinks();
        if (c.addEveryFrame) {
            scheduler->unscheduleBlockForKey("grow", scene);
            EXPECT_GT(scene->children()->count(), 60u) << "the stage changed every frame";
        }
        // The bot presses at the harness's frames 0 (play), 12 (the cross: the second new button starts the
        // clock), 24, 36, 48 and 60; 60 frames after 12, with five presses since, the cycle is reported.
        EXPECT_EQ(stoppedAt, 72) << out;
        EXPECT_TRUE(h.stalled()) << out;
        EXPECT_NE(out.find("harness: stalled: the bot pressed the same 2 buttons in a cycle for 1.000s with no "
                           "progress (frames 12 to 72, 5 presses)"),
                  std::string::npos)
            << out;
        EXPECT_EQ(out.find("nothing changed"), std::string::npos) << out;
    }
}

// Out of lives: the stage start pop-up's play opens the lives pop-up; the bot closes that and then closes
// the stage start too, instead of playing (and opening the lives pop-up) again and again.
TEST_F(BotPopUps, OutOfLivesTheStageStartIsClosedAfterTheLivesPopUp) {
    StrangePopUp* start = popUp(false);
    BubbleMenuItem* play = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(picture("ksjm-ks-plain.png"), nullptr, nullptr);
    play->setHolderName("#ksjm-ks");
    play->setContentSize(CGSizeMake(60, 30));
    play->setPosition(ccp(160, 200));
    play->setBlock([this](NSObject*) {
        log.push_back("play:run");
        StrangePopUp* lives = popUp(false);
        menutest::LoggingItem* close = button(lives, "lives-close", ccp(160, 300), picture("tilizhi_x.png"));
        close->setBlock([this, lives](NSObject*) {
            log.push_back("lives-close:run");
            lives->removeFromParentAndCleanup(true);
        });
    });
    CCMenu* menu = CCMenu::menuWithItems({play});
    menu->setPosition(ccp(0, 0));
    start->addChild(menu);
    menutest::LoggingItem* close = button(start, "start-close", ccp(280, 420), picture("ksjm-x.png"));
    close->setBlock([this, start](NSObject*) {
        log.push_back("start-close:run");
        start->removeFromParentAndCleanup(true);
    });
    run(120);
    menutest::Log runs;
    for (const std::string& line : log)
        if (line.ends_with(":run")) runs.push_back(line);
    EXPECT_EQ(runs, (menutest::Log{"play:run", "lives-close:run", "start-close:run"}));
    EXPECT_TRUE(bot.outOfLives());
    EXPECT_EQ(bot.presses(), 3);
}

// The pop-up veil through the real touch dispatcher: the pop-up's own menus hear a touch first, the
// veil takes the rest, and nothing of the screen underneath hears anything while the pop-up is open.
#include "ui/PopLayerParent.h"
#include "PopupTestSupport.h"
#include "app/SoundManager.h"
#include "app/SoundSink.h"
#include "ui/TopLayer.h"
#include "nodes/CCTouchDispatcher.h"
#include "nodes/CCTouchHandler.h"

using namespace popuptest;

namespace {

// A pop-up in the game's manner: a veil with an OK button, answering its opener through `par`.
class AskLayer : public TopLayer {
public:
    bool init() override {
        if (!TopLayer::init()) return false;
        BubbleMenu* menu = BubbleMenu::node();
        ok = LoggingItem::make("OK", log, ccp(240, 100));
        ok->setBlock([this](NSObject*) {
            log->push_back("OK:run");
            if (par) cbComfirm();
        });
        menu->addChild(ok);
        addChild(menu);
        return true;
    }
    void cbComfirm() { popLayerConfirm(this, par); }
    void cbCancel() { popLayerCancel(this, par); }
    static Log* log;
    LoggingItem* ok = nullptr;
    PopLayerParent* par = nullptr;
};
Log* AskLayer::log = nullptr;

class Opener : public PopLayerParent {
public:
    void confirm(NSObject* popup) override { heard(popup, "confirm"); }
    void cancel(NSObject* popup) override { heard(popup, "cancel"); }
    void heard(NSObject* popup, const char* what) {
        answers.push_back(what);
        last = dynamic_cast<AskLayer*>(popup);
        stillParented = last && last->parent() != nullptr;
        clicksBefore = rec->effectCount("menuClick1.mp3");
    }
    std::vector<std::string> answers;
    AskLayer* last = nullptr;
    bool stillParented = true;
    int clicksBefore = 0;
    RecordingSoundSink* rec = nullptr;
};

// An opener that answers only the required operation.
class ConfirmOnly : public PopLayerParent {
public:
    void confirm(NSObject*) override { ++confirms; }
    int confirms = 0;
};

// The screen underneath: a layer at 0 that claims everything and a menu with a button at (240, 160).
class Veil : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        AskLayer::log = &log;
        scene->addChild(Under::make("screen", &log), 0);
        scene->addChild(Under::make("high", &log, -100), 0);  // above -128 in value: asked after the veil
        BubbleMenu* menu = BubbleMenu::node();
        below = LoggingItem::make("below", &log, ccp(240, 160), CGSizeMake(400, 200));
        menu->addChild(below);
        scene->addChild(menu, 1);
        start();
    }
    LoggingItem* below = nullptr;
};

}  // namespace

TEST(TopLayer, VeilColoursAndSize) {
    HeadlessView view(480, 320);
    ASSERT_TRUE(view);
    TopLayer* black = TopLayer::node();
    EXPECT_EQ(black->color(), ccBLACK);
    EXPECT_EQ(black->opacity(), 155);
    EXPECT_EQ(black->contentSize(), CGSizeMake(480, 320));
    EXPECT_TRUE(black->isTouchEnabled());
    TopLayer* clear = TopLayer::nodeNotBlack();
    EXPECT_EQ(clear->opacity(), 0);
    EXPECT_EQ(clear->contentSize(), CGSizeMake(480, 320));
    EXPECT_TRUE(clear->isTouchEnabled());
    TopLayer* light = TopLayer::layerWithAlpha(40);
    EXPECT_EQ(light->opacity(), 40);
    EXPECT_EQ(light->color(), ccBLACK);
}

TEST_F(Veil, WithoutThePopupTheScreenWorks) {
    play(tap(240, 160));
    EXPECT_EQ(log, (Log{"below:selected", "high:began", "below:unselected", "below:run", "high:ended"}));
}

TEST_F(Veil, ThePopupsButtonHearsTheTouchBeforeTheVeilAndNothingBelowHearsAnything) {
    AskLayer* popup = obelCreate<AskLayer>();
    scene->addChild(popup, 10);
    // The veil is registered at -128 and swallows.
    auto* h = dynamic_cast<CCTargetedTouchHandler*>(
        CCDirector::sharedDirector()->touchDispatcher()->findHandler(popup));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->priority(), -128);
    EXPECT_TRUE(h->swallowsTouches());

    // The button sits inside the screen's big button: only the pop-up hears it.
    play(tap(240, 220));
    EXPECT_EQ(log, (Log{"OK:selected", "OK:unselected", "OK:run"}));
    // The veil outside the pop-up's button, over the screen's button: nobody underneath hears it.
    log.clear();
    play(tap(240, 160));
    EXPECT_EQ(log, Log{});
    play(tap(5, 5));
    EXPECT_EQ(log, Log{});
    EXPECT_FALSE(below->isSelected());
}

TEST_F(Veil, AnswersClickRemoveThePopupAndTellTheOpener) {
    Ref<RecordingSoundSink> rec(RecordingSoundSink::sink());
    SoundManager::setSoundSink(rec.get());
    SoundManager::setSwitchStore(MemorySoundSwitchStore::store());
    Opener opener;
    opener.rec = rec.get();
    AskLayer* popup = nullptr;
    {
        AutoreleasePool pool;  // only the scene holds it
        popup = obelCreate<AskLayer>();
        popup->par = &opener;
        scene->addChild(popup, 10);
    }
    WeakRef<AskLayer> weak(popup);
    play(tap(240, 220));
    EXPECT_EQ(opener.answers, (std::vector<std::string>{"confirm"}));
    EXPECT_EQ(opener.last, popup);
    EXPECT_FALSE(opener.stillParented);  // removed before the opener hears
    EXPECT_EQ(opener.clicksBefore, 1);   // the button sound first
    EXPECT_FALSE(weak);                  // and freed after
    // Cancel the same way; an opener without `cancel` and a pop-up without `par` are fine.
    AskLayer* second = obelCreate<AskLayer>();
    scene->addChild(second, 10);
    second->par = &opener;
    second->cbCancel();
    EXPECT_EQ(opener.answers, (std::vector<std::string>{"confirm", "cancel"}));
    ConfirmOnly only;
    AskLayer* third = obelCreate<AskLayer>();
    scene->addChild(third, 10);
    third->par = &only;
    third->cbCancel();
    EXPECT_EQ(third->parent(), nullptr);
    EXPECT_EQ(only.confirms, 0);
    AskLayer* fourth = obelCreate<AskLayer>();
    scene->addChild(fourth, 10);
    fourth->cbComfirm();
    EXPECT_EQ(fourth->parent(), nullptr);
    EXPECT_EQ(rec->effectCount("menuClick1.mp3"), 4);
    // Gone: the screen works again.
    log.clear();
    play(tap(240, 160));
    EXPECT_EQ(log, (Log{"below:selected", "high:began", "below:unselected", "below:run", "high:ended"}));
}

TEST_F(Veil, APopupOpenedUnderAFingerLetsThatTouchFinish) {
    play({{kDown, 240, 160}});
    scene->addChild(obelCreate<AskLayer>(), 10);
    play({{kUp, 240, 160}});
    EXPECT_EQ(log, (Log{"below:selected", "high:began", "below:unselected", "below:run", "high:ended"}));
    log.clear();
    play(tap(240, 160));
    EXPECT_EQ(log, Log{});
}

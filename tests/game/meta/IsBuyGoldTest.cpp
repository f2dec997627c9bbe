// The not-enough-gold question: its layout on both screen heights, its answers through the real touch
// path (the pop-up is gone before the opener hears), silence without an opener or after the opener went,
// the bot's knowledge of its buttons, and its golden pictures.
#include <string>
#include <vector>

#include "SharePopupFixture.h"
#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "harness/BotButtons.h"
#include "meta/IsBuyGoldLayer.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteFrameCache.h"

namespace {

// An opener in the game's manner: a layer that answers the question and notes what it saw.
class GoldOpener : public CCLayer, public PopLayerParent {
public:
    // Both answers share heard(), which takes its notes while the pop-up is still inside the call.
    void confirm(NSObject* popup) override { heard("confirm", popup); }
    void cancel(NSObject* popup) override { heard("cancel", popup); }
    void heard(const char* what, NSObject* popup) {
        answers.push_back(what);
        auto* question = dynamic_cast<IsBuyGoldLayer*>(popup);
        sawQuestion = question != nullptr;
        // The parent is read only when the cast succeeded. For another kind of argument this turns
        // false too, which is why sawQuestion is kept beside it.
        questionStillShown = question && question->parent() != nullptr;
    }
    std::vector<std::string> answers;
    // The two flags start at the values the tests do not want, so an opener that was never called
    // cannot pass.
    bool sawQuestion = false;
    bool questionStillShown = true;
};

// An unknown frame name or a node that is no sprite gives false instead of a crash.
bool showsGoldFrame(CCNode* node, const char* frame) {
    auto* s = dynamic_cast<CCSprite*>(node);
    CCSpriteFrame* f = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frame);
    return s && f && s->isFrameDisplayed(f);
}

// Passes a missing button on as a null picture, which showsGoldFrame then reports as false.
CCNode* buttonPicture(BubbleMenuItem* item) { return item ? item->normalImage() : nullptr; }

template <class Base>
class GoldQuestion : public sharepopup::PopupScene<Base> {
protected:
    // The opener is set before the question enters the scene, and null is allowed for a question
    // that has no one to tell. The returned pointer is not owned; the scene holds the question.
    IsBuyGoldLayer* open(PopLayerParent* par) {
        IsBuyGoldLayer* q = IsBuyGoldLayer::node();
        EXPECT_NE(q, nullptr);
        if (!q) return nullptr;
        q->setPar(par);
        this->scene->addChild(q, 1002);
        this->frame();
        return q;
    }
};

class GoldQuestionPhone : public GoldQuestion<scenetest::SceneFixture> {};
class GoldQuestionTall : public GoldQuestion<scenetest::TallSceneFixture> {};

// The button height is the one value that differs between the screens; the other places are fixed
// here for both.
void expectQuestionLayout(IsBuyGoldLayer* q, float buttonY) {
    ASSERT_NE(q, nullptr);
    CCSprite* box = nullptr;
    CCSprite* title = nullptr;
    // The box comes from a file of its own and is known by its texture, while the title is known
    // by its frame name in the sprite frame cache.
    CheatSprite* expectedBox = CheatSprite::spriteWithFile("k1-ho.png");
    for (NSObject* o : *q->children()) {
        auto* s = dynamic_cast<CCSprite*>(o);
        // The question has children that are no sprites, such as the menu, and these are passed
        // over.
        if (!s) continue;
        // The null test keeps a sprite without a texture from matching if the expected picture
        // failed to load as well.
        if (s->texture() && s->texture() == expectedBox->texture()) box = s;
        if (showsGoldFrame(s, "jinbibuzu-clo.png")) title = s;
    }
    ASSERT_NE(box, nullptr) << "the box k1-ho.png of image.ar";
    ASSERT_NE(title, nullptr) << "the title frame";
    EXPECT_EQ(box->position().x, 160.75f);
    EXPECT_EQ(box->position().y, 289.5f) << "the box keeps its place on both heights";
    EXPECT_EQ(title->position().x, 157.75f);
    EXPECT_EQ(title->position().y, 314.0f);
    ASSERT_NE(q->okButton(), nullptr);
    ASSERT_NE(q->closeButton(), nullptr);
    EXPECT_TRUE(showsGoldFrame(buttonPicture(q->okButton()), "queding1-clo.png"));
    EXPECT_TRUE(showsGoldFrame(buttonPicture(q->closeButton()), "x-clo.png"));
    EXPECT_EQ(q->okButton()->position().x, 113.0f);
    EXPECT_EQ(q->closeButton()->position().x, 209.0f);
    EXPECT_EQ(q->okButton()->position().y, buttonY);
    EXPECT_EQ(q->closeButton()->position().y, buttonY);
    // Both buttons hang in one menu at the origin, so the button positions checked above are also
    // positions within the question, with no offset to add.
    CCNode* menu = q->okButton()->parent();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu, q->closeButton()->parent());
    EXPECT_EQ(menu->position().x, 0.0f);
    EXPECT_EQ(menu->position().y, 0.0f);
    EXPECT_EQ(q->opacity(), TopLayer::kVeilAlpha);
}

TEST_F(GoldQuestionPhone, LayoutOnThe480PointScreen) { expectQuestionLayout(open(nullptr), 262.5f); }

TEST_F(GoldQuestionTall, LayoutOnThe568PointScreenRaisesOnlyTheButtonsByTwo) {
    // 262.5 + 2: the 88 extra points of the tall screen move the buttons by two only.
    expectQuestionLayout(open(nullptr), 264.5f);
}

// Each answer: the second button sound, the pop-up off its parent before the opener hears, exactly one
// answer of the right kind, and the screen underneath never touched.
TEST_F(GoldQuestionPhone, EachButtonRemovesThePopUpBeforeItsAnswerReachesTheOpener) {
    struct Row {
        bool ok;
        const char* answer;
    };
    for (const Row& row : {Row{true, "confirm"}, Row{false, "cancel"}}) {
        SCOPED_TRACE(row.answer);
        // The opener is in no scene, so this reference keeps it alive until its notes are read.
        Ref<GoldOpener> opener(obelCreate<GoldOpener>());
        // Both counts are taken before the question opens, so a sound made on opening would show
        // up in the sums below.
        const int click2 = clicks("menuClick2.mp3"), click1 = clicks("menuClick1.mp3");
        // Keeps the question alive after it has left the scene, so that its parent can still be
        // asked for.
        Ref<IsBuyGoldLayer> q(open(opener.get()));
        ASSERT_TRUE(q);
        EXPECT_EQ(q->par(), opener.get());
        tapOn(row.ok ? q->okButton() : q->closeButton());
        // The whole list is compared, so a second answer or one of the wrong kind fails here,
        // before the flags of the call are looked at.
        ASSERT_EQ(opener->answers, std::vector<std::string>{row.answer});
        EXPECT_TRUE(opener->sawQuestion) << "the question itself is the argument";
        EXPECT_FALSE(opener->questionStillShown) << "removed before the opener was told";
        EXPECT_EQ(q->parent(), nullptr);
        EXPECT_EQ(clicks("menuClick2.mp3"), click2 + 1);
        EXPECT_EQ(clicks("menuClick1.mp3"), click1) << "the question plays the second sound only";
        EXPECT_EQ(under->touches, 0) << "the veil and the menu kept the tap from the screen";
    }
}

TEST_F(GoldQuestionPhone, OkLetsTheOpenerReplaceItsScreenAtOnce) {
    // An opener that takes itself off the screen in its answer, as one leading to the gold shop does; what
    // it saw goes to a log that outlives it.
    struct LeavingOpener : CCLayer, PopLayerParent {
        void confirm(NSObject* popup) override {
            auto* q = dynamic_cast<IsBuyGoldLayer*>(popup);
            // Removal has to come before the answer. Told while the question still shows, the
            // opener would be tearing down a screen with a pop-up on it.
            log->push_back(q && !q->parent() ? "confirm after the question left" : "confirm while it shows");
            removeFromParentAndCleanup(true);
            // Reads the member log after the opener has left the scene, its only owner, so this
            // works only if the question keeps the opener alive until confirm returns.
            log->push_back("left");
        }
        std::vector<std::string>* log = nullptr;
    };
    std::vector<std::string> log;
    LeavingOpener* opener = nullptr;
    IsBuyGoldLayer* q = nullptr;
    {
        // When the block ends, the pool's references go and the scene's remain, so leaving the
        // scene is enough to free both layers.
        AutoreleasePool inner;  // only the scene holds them
        opener = obelCreate<LeavingOpener>();
        opener->log = &log;
        scene->addChild(opener, 1);
        q = open(opener);
    }
    ASSERT_NE(q, nullptr);
    // These turn null when their objects are freed. After the tap the raw pointers may no longer
    // be used, only the weak ones.
    WeakRef<NSObject> watchOpener(opener), watchQuestion(q);
    tapOn(q->okButton());
    EXPECT_EQ(log, (std::vector<std::string>{"confirm after the question left", "left"}));
    EXPECT_EQ(watchOpener.get(), nullptr) << "freed once its answer returned";
    EXPECT_EQ(watchQuestion.get(), nullptr);
    // There were four children with the opener and the question, and each removed itself.
    EXPECT_EQ(scene->childrenCount(), 2u) << "only the background and the screen underneath are left";
}

TEST_F(GoldQuestionPhone, WithoutAnOpenerOrWithAnOpenerAlreadyGoneItClosesSilently) {
    // Four cases: no opener or one destroyed meanwhile, each answered by OK and by the cross.
    for (bool opened : {false, true}) {
        SCOPED_TRACE(opened ? "opener destroyed" : "no opener");
        for (bool ok : {true, false}) {
            GoldOpener* opener = nullptr;
            IsBuyGoldLayer* q = nullptr;
            if (opened) {
                {
                    // The pool takes back the autoreleased reference, leaving the one from
                    // retain(). The release() further down is then the last and destroys the
                    // opener at once; otherwise it would still be alive at the tap.
                    AutoreleasePool inner;
                    opener = obelCreate<GoldOpener>();
                    opener->retain();
                }
                q = open(opener);
                opener->release();  // gone while the question shows
            } else {
                q = open(nullptr);
            }
            ASSERT_NE(q, nullptr);
            // The question must not own its opener and has to notice its end: a plain pointer
            // would still hold the old address here and be called on the tap.
            EXPECT_EQ(q->par(), nullptr);
            // The question leaves the scene on the tap and is read after it.
            Ref<IsBuyGoldLayer> keep(q);
            const int click2 = clicks("menuClick2.mp3");
            tapOn(ok ? q->okButton() : q->closeButton());
            EXPECT_EQ(q->parent(), nullptr) << "closed all the same";
            EXPECT_EQ(clicks("menuClick2.mp3"), click2 + 1);
        }
    }
}

// The play harness's bot answers the question: OK is a confirm, the cross a close.
TEST_F(GoldQuestionPhone, TheBotKnowsBothAnswers) {
    IsBuyGoldLayer* q = open(nullptr);
    ASSERT_NE(q, nullptr);
    // Rows are looked up from the buttons themselves, so the question has to be open and its
    // buttons made.
    const harness::BotButtonRow* ok = harness::botButtonRowFor(q->okButton());
    const harness::BotButtonRow* close = harness::botButtonRowFor(q->closeButton());
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(ok->meaning, harness::ButtonMeaning::Confirm);
    EXPECT_EQ(close->meaning, harness::ButtonMeaning::Close);
}

TEST_F(GoldQuestionPhone, GoldenPicture) {
    // Stops before the comparison if the question did not open, so a bare scene is never held
    // against the picture.
    ASSERT_NE(open(nullptr), nullptr);
    expectGolden("gold_question_phone.png");
}

// The tall screen has a picture of its own, since the view's height and the place of the buttons
// differ.
TEST_F(GoldQuestionTall, GoldenPicture) {
    ASSERT_NE(open(nullptr), nullptr);
    expectGolden("gold_question_tall.png");
}

}  // namespace

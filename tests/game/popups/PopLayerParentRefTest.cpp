// A pop-up's `par` holds its opener weakly: it reads as nullptr from the moment the opener is destroyed
// (an object of the game or any other opener), a copied opener lives on its own, and an answer reaches an
// opener that is still there, holding it for the call even when the opener leaves the screen inside it.
#include <memory>
#include <string>
#include <vector>

#include "HeadlessView.h"
#include "ui/PopLayerParent.h"
#include "app/SoundManager.h"
#include "app/SoundSink.h"
#include "ui/TopLayer.h"
#include "nodes/CCScene.h"

namespace {

struct PlainOpener : PopLayerParent {
    void confirm(NSObject*) override { ++confirms; }
    void cancel(NSObject*) override { ++cancels; }
    int confirms = 0, cancels = 0;
};

// An opener of the scene tree that leaves its parent inside its answer and checks it is still alive then.
class LeavingLayerOpener : public CCLayer, public PopLayerParent {
public:
    void confirm(NSObject*) override {
        WeakRef<NSObject> self(this);
        removeFromParentAndCleanup(true);
        if (report) report->push_back(self.get() != nullptr ? "alive after leaving" : "freed while answering");
    }
    std::vector<std::string>* report = nullptr;  // outlives the opener
};

class ParRefSound : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(view);
        rec = RecordingSoundSink::sink();
        SoundManager::setSoundSink(rec.get());
        SoundManager::setSwitchStore(MemorySoundSwitchStore::store());
    }
    void TearDown() override {
        SoundManager::end();
        SoundManager::setSoundSink(nullptr);
        SoundManager::setSwitchStore(nullptr);
    }
    HeadlessView view;
    Ref<RecordingSoundSink> rec;
    AutoreleasePool pool;
};

TEST(PopLayerParentRef, ReadsTheOpenerUntilItIsDestroyed) {
    PopLayerParentRef none;
    EXPECT_EQ(none.get(), nullptr);
    EXPECT_FALSE(none);
    EXPECT_EQ(PopLayerParentRef(nullptr).get(), nullptr);

    auto opener = std::make_unique<PlainOpener>();
    PopLayerParentRef ref(opener.get());
    PopLayerParentRef copy = ref;
    EXPECT_EQ(ref.get(), opener.get());
    EXPECT_TRUE(copy);
    opener.reset();
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(copy.get(), nullptr);
}

TEST(PopLayerParentRef, ACopiedOpenerHasALifeOfItsOwn) {
    auto first = std::make_unique<PlainOpener>();
    auto second = std::make_unique<PlainOpener>(*first);
    PopLayerParentRef toFirst(first.get()), toSecond(second.get());
    first.reset();
    EXPECT_EQ(toFirst.get(), nullptr);
    EXPECT_EQ(toSecond.get(), second.get());
    PlainOpener third;
    third = *second;  // assignment keeps each opener's own life
    second.reset();
    EXPECT_EQ(toSecond.get(), nullptr);
}

TEST(PopLayerParentRef, AnObjectOpenerIsForgottenWhenItsLastReferenceGoes) {
    AutoreleasePool pool;
    LeavingLayerOpener* opener = obelCreate<LeavingLayerOpener>();
    opener->retain();
    pool.drain();
    PopLayerParentRef ref(opener);
    EXPECT_EQ(ref.get(), opener);
    opener->release();
    EXPECT_EQ(ref.get(), nullptr);
}

TEST_F(ParRefSound, AnAnswerToAnOpenerAlreadyGoneOnlyClosesThePopUp) {
    CCScene* scene = CCScene::node();
    for (bool confirm : {true, false}) {
        auto opener = std::make_unique<PlainOpener>();
        PopLayerParentRef par(opener.get());
        TopLayer* popup = TopLayer::node();
        scene->addChild(popup);
        opener.reset();
        if (confirm)
            popLayerConfirm(popup, par);
        else
            popLayerCancel(popup, par);
        EXPECT_EQ(popup->parent(), nullptr);
    }
    EXPECT_EQ(rec->effectCount("menuClick1.mp3"), 2);
}

TEST_F(ParRefSound, TheSecondClickIsPlayedWhenAPopUpAsksForIt) {
    CCScene* scene = CCScene::node();
    PlainOpener opener;
    TopLayer* popup = TopLayer::node();
    scene->addChild(popup);
    popLayerCancel(popup, &opener, PopUpClick::Second);
    EXPECT_EQ(opener.cancels, 1);
    EXPECT_EQ(opener.confirms, 0);
    EXPECT_EQ(rec->effectCount("menuClick2.mp3"), 1);
    EXPECT_EQ(rec->effectCount("menuClick1.mp3"), 0);
}

TEST_F(ParRefSound, AnOpenerThatLeavesInsideItsAnswerStaysAliveUntilTheAnswerReturns) {
    CCScene* scene = CCScene::node();
    LeavingLayerOpener* opener = nullptr;
    TopLayer* popup = nullptr;
    {
        AutoreleasePool inner;  // only the scene holds them
        opener = obelCreate<LeavingLayerOpener>();
        popup = TopLayer::node();
        scene->addChild(opener);
        scene->addChild(popup);
    }
    std::vector<std::string> report;
    opener->report = &report;
    WeakRef<NSObject> watch(opener);
    PopLayerParentRef par(opener);
    popLayerConfirm(popup, par);
    EXPECT_EQ(report, std::vector<std::string>{"alive after leaving"});
    EXPECT_EQ(watch.get(), nullptr) << "freed once the answer returned";
    EXPECT_EQ(par.get(), nullptr);
}

}  // namespace

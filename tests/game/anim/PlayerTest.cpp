// The player over whole files: nodes from "image.ar" ("-hd" at scale 2), holders, buttons grouped into
// menus by parent, name lookups, drawing order, removal at the end, the exit replay on the entry's nodes,
// and bad files.
#include <gtest/gtest.h>

#include <algorithm>

#include "AnimTestSupport.h"
#include "ScaleGuard.h"
#include "ui/BubbleMenuItem.h"
#include "menus/CCMenu.h"
#include "render/CCTexture2D.h"
#include "sprites/CCSprite.h"
#include "support/CCArray.h"
#include "support/NSArray.h"

using namespace animtest;

namespace {

CCMenu* menuIn(CCNode* parent) {
    CCArray* children = parent ? parent->children() : nullptr;
    for (uint32_t i = 0; children && i < children->count(); ++i)
        if (auto* m = dynamic_cast<CCMenu*>(children->objectAtIndex(i))) return m;
    return nullptr;
}

}  // namespace

TEST_F(AnimFixture, ImagesComeFromTheArchiveWithHdMembersAtScaleTwo) {
    Ref<AeAnimation> a = load(file({comp(1), layer("a.png", 1), layer("missing.png", 2)}));
    ASSERT_TRUE(nodeAt(a, 1));
    EXPECT_FLOAT_EQ(nodeAt(a, 1)->contentSize().width, 8);
    // A missing member still gives an empty sprite (so its children keep a place); the name is noted.
    ASSERT_TRUE(nodeAt(a, 2));
    EXPECT_EQ(a->absentFileList(), std::vector<std::string>{"missing.png"});
    {
        obeltest::ScaleGuard scale(2);
        Ref<AeAnimation> hd = load(file({comp(1), layer("a.png", 1)}), "hd.json");
        // 16 pixels of the "-hd" member are 8 points at scale 2.
        auto* s = dynamic_cast<CCSprite*>(nodeAt(hd, 1));
        ASSERT_TRUE(s && s->texture());
        EXPECT_EQ(s->texture()->pixelsWide(), 16u);
    }
}

TEST_F(AnimFixture, CompositionGivesEndSizeAndIsNotALayer) {
    Ref<AeAnimation> a = load(file({comp(1.5, numbers({{0, 0}, {0.4, 1}, {0.6, 2}})), layer("a.png", 3),
                                    "{\"filename\":\"[empty]\",\"outpoint\":2.5,\"width\":100,\"height\":50}"}));
    EXPECT_FLOAT_EQ(a->endPoint(), 2.5f);  // the last composition track wins
    EXPECT_FLOAT_EQ(a->layerSize().width, 100);
    EXPECT_FLOAT_EQ(a->layerSize().height, 50);
    EXPECT_EQ(a->listBreakpoints(), (std::vector<float>{0.4f, 0.6f}));
    ASSERT_EQ(a->listTimeLines().size(), 1u);
    EXPECT_EQ(a->getFileListArray(), std::vector<std::string>{"a.png"});
}

TEST_F(AnimFixture, HoldersGetNoNodeUntilFilled) {
    Ref<AeAnimation> a = load(file({comp(1), layer("#zcd_play_a.png", 4, 0, 0, 100, ",\"position\":" + positions({at(0, 30, 40)})),
                                    layer("font.fnt", 5), layer("c.png", 6, 4)}));
    EXPECT_EQ(a->getSpriteWithFilename("#zcd_play_a.png"), nullptr);
    EXPECT_EQ(a->getSpriteWithFilename("font.fnt"), nullptr);
    EXPECT_EQ(a->spritesDictionary()->count(), 1u);  // only c.png
    EXPECT_EQ(a->getPositionWithFileName("#zcd_play_a.png").x, 30);
    CCSprite* mine = CCSprite::node<CCSprite>();
    EXPECT_EQ(a->replaceSpriteWithFileName(mine, "#zcd_play_a.png"), 0);
    EXPECT_EQ(a->getSpriteWithFilename("#zcd_play_a.png"), mine);
    scene->addChild(a->layer());
    a->playWithAutoRemove(false);
    EXPECT_EQ(mine->parent(), a->layer());
    EXPECT_EQ(mine->zOrder(), -4);
    EXPECT_EQ(mine->tag(), 4);
    EXPECT_FLOAT_EQ(mine->position().x, 30);
    // The layer hanging from the holder went below the screen's node, at z parent − index.
    EXPECT_EQ(nodeAt(a, 6)->parent(), mine);
    EXPECT_EQ(nodeAt(a, 6)->zOrder(), -2);
}

TEST_F(AnimFixture, UnfilledHolderLeavesItsChildrenOut) {
    Ref<AeAnimation> a = play(file({comp(1), layer("#hole", 4), layer("c.png", 6, 4), layer("a.png", 7, 99)}));
    EXPECT_EQ(nodeAt(a, 6)->parent(), nullptr);
    EXPECT_EQ(nodeAt(a, 7)->parent(), nullptr);
    frames(3);
}

TEST_F(AnimFixture, ButtonsGroupedIntoMenusByParent) {
    Ref<AeAnimation> a = load(file({comp(1), layer("p.png", 3), layer("#b1.png", 4), layer("#b2.png", 5),
                                    layer("#c1.png", 6, 3), layer("#c2.png", 7, 3)}));
    int pressed = 0;
    CCMenuItem* b1 = a->setMenuItemWithFileName(CCSprite::node<CCSprite>(), "#b1.png", [&](NSObject*) { ++pressed; });
    CCMenuItem* b2 = a->setMenuItemWithFileName(CCSprite::node<CCSprite>(), "#b2.png", nullptr);
    CCMenuItem* c1 = a->setMenuItemWithFileName(CCSprite::node<CCSprite>(), "#c1.png", nullptr);
    CCMenuItem* c2 = a->setMenuItemWithFileName(CCSprite::node<CCSprite>(), "#c2.png", nullptr);
    ASSERT_TRUE(b1 && b2 && c1 && c2);
    EXPECT_TRUE(dynamic_cast<BubbleMenuItem*>(b1));
    EXPECT_EQ(a->getSpriteWithFilename("#b1.png"), b1);
    EXPECT_EQ(a->setMenuItemWithFileName(CCSprite::node<CCSprite>(), "#nothing.png", nullptr), nullptr);
    EXPECT_EQ(a->menuDictionary()->count(), 2u);
    scene->addChild(a->layer());
    a->playWithAutoRemove(false);

    CCMenu* top = menuIn(a->layer());
    ASSERT_TRUE(top);
    EXPECT_EQ(top->zOrder(), 0);  // above every layer node (z −index)
    EXPECT_EQ(b1->parent(), top);
    EXPECT_EQ(b2->parent(), top);
    EXPECT_FLOAT_EQ(top->position().x, 0);
    CCMenu* inner = menuIn(nodeAt(a, 3));
    ASSERT_TRUE(inner);
    EXPECT_EQ(c1->parent(), inner);
    EXPECT_EQ(c2->parent(), inner);
    EXPECT_EQ(nodeAt(a, 3)->zOrder(), -3);
    b1->activate();
    EXPECT_EQ(pressed, 1);
    // A second play makes no second menu and moves nothing out of its menu.
    a->playWithAutoRemove(false);
    EXPECT_EQ(b1->parent(), top);
    EXPECT_EQ(c1->parent(), inner);
    frames(2);
}

TEST_F(AnimFixture, TracksUpToTheCapAreReadAndTheOneAfterIsLeftOut) {
    // The composition counts as a track; elements that are not objects are no tracks and do not count.
    constexpr std::size_t kCap = AeAnimation::kMaxTracks;
    static_assert(kCap == 2048);
    for (std::size_t layers : {kCap - 2, kCap - 1, kCap}) {
        SCOPED_TRACE(layers);
        std::string text = "[" + comp(1) + ",7,\"no track\"";
        for (std::size_t i = 1; i <= layers; ++i) text += "," + layer("#h.png", static_cast<int>(i));
        text += "]";
        Ref<AeAnimation> a = Ref<AeAnimation>::adopt(new AeAnimation());
        ASSERT_TRUE(a->initWithJsonText(text, AeAnimation::kArchiveImage));
        const std::size_t kept = std::min(layers, kCap - 1);
        ASSERT_EQ(a->listTimeLines().size(), kept);
        EXPECT_EQ(a->listTimeLines().back()->index(), static_cast<int>(kept));
        EXPECT_FLOAT_EQ(a->endPoint(), 1.0f);
    }
}

TEST_F(AnimFixture, LaterSameNamedTrackWinsAndReplaceAnswersTheListPosition) {
    Ref<AeAnimation> a = load(file({layer("b.png", 9), comp(1), layer("dup.png", 2), layer("c.png", 8),
                                    layer("dup.png", 5), layer("x.mp3", 6)}));
    // Layer tracks: b.png 0, dup.png 1, c.png 2, dup.png 3 (the composition is not one).
    CCSprite* mine = CCSprite::node<CCSprite>();
    EXPECT_EQ(a->replaceSpriteWithFileName(mine, "dup.png"), 3);
    EXPECT_EQ(nodeAt(a, 5), mine);
    EXPECT_NE(nodeAt(a, 2), mine);
    EXPECT_EQ(a->getSpriteWithFilename("dup.png"), mine);
    EXPECT_EQ(a->replaceSpriteWithFileName(mine, "c.png"), 2);
    EXPECT_EQ(a->replaceSpriteWithFileName(mine, "b.png"), 0);
    EXPECT_EQ(a->replaceSpriteWithFileName(mine, "x.mp3"), -1);  // sound tracks are passed over
    EXPECT_EQ(a->replaceSpriteWithFileName(mine, "none.png"), -1);
    EXPECT_EQ(a->getFileListArray(), (std::vector<std::string>{"x.mp3", "dup.png", "c.png", "dup.png", "b.png"}));
}

TEST_F(AnimFixture, RemovedAtTheEndWhileATrackLoops) {
    Ref<AeAnimation> a = play(file({comp(1), layer("a.png", 1, 0, 0, 100, ",\"comment\":\"[all.loop]\",\"rotate\":" +
                                                   numbers({{0, 0}, {0.25, 90}}))}), true);
    CCLayer* l = a->layer();
    a = nullptr;  // the caller may let go at once
    until(1.0 - kFrame);
    EXPECT_EQ(l->parent(), scene);
    until(1.0 + kFrame);
    EXPECT_EQ(l->parent(), nullptr);
}

TEST_F(AnimFixture, MissingOrMalformedFileGivesAnEmptyPlayerRemovedAtTheNextFrame) {
    for (const char* text : {"", "{\"not\":\"an array\"}", "[1, 2", "null", "[[[[]]]]"}) {
        SCOPED_TRACE(text);
        Ref<AeAnimation> a = load(text);
        ASSERT_TRUE(a);
        EXPECT_TRUE(a->listTimeLines().empty());
        EXPECT_EQ(a->endPoint(), 0);
        scene->addChild(a->layer());
        a->playWithAutoRemove(true);
        frame();
        frame();
        EXPECT_EQ(a->layer()->parent(), nullptr);
    }
    Ref<AeAnimation> none = AeAnimation::animationWithJsonFile(bundle.path("no-such.json"));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->endPoint(), 0);
    Ref<AeAnimation> dir = AeAnimation::animationWithJsonFile(bundle.dir());
    ASSERT_TRUE(dir);
    EXPECT_TRUE(dir->listTimeLines().empty());
}

TEST_F(AnimFixture, ExitReplayMovesOnlyTheGivenNodes) {
    Ref<AeAnimation> in = play(file({comp(0.5), layer("a.png", 1, 0, 0, 100, ",\"position\":" + positions({at(0, 10, 10)})),
                                     layer("b.png", 2, 0, 0, 100, ",\"position\":" + positions({at(0, 20, 20)})),
                                     layer("c.png", 3, 0, 0, 100, ",\"position\":" + positions({at(0, 30, 30)}))}));
    until(0.5);
    const std::string moveOut = ",\"position\":" + positions({at(0, 0, 0), at(0.5, 200, 0)});
    Ref<AeAnimation> out = load(file({comp(1), layer("a.png", 1, 0, 0, 100, moveOut), layer("b.png", 2, 0, 0, 100, moveOut),
                                      layer("c.png", 3, 0, 0, 100, moveOut), layer("boom.mp3", 4)}), "out.json");
    NSMutableDictionary* partial = NSMutableDictionary::dictionary();
    partial->setObject(nodeAt(in, 1), "1");
    partial->setObject(nodeAt(in, 3), "3");
    CCNode* n2 = nodeAt(in, 2);
    rec->clear();
    out->playWithAutoRemoveWithSprites(true, in->layer(), partial);
    sincePlay = 0;
    EXPECT_EQ(out->layer(), in->layer());
    until(0.5);
    EXPECT_FLOAT_EQ(nodeAt(in, 1)->position().x, 200);
    EXPECT_FLOAT_EQ(nodeAt(in, 3)->position().x, 200);
    EXPECT_FLOAT_EQ(n2->position().x, 20);  // not in the dictionary: not moved
    EXPECT_TRUE(rec->effects().empty());     // no sound on a replay
    until(1.0 + kFrame);
    EXPECT_EQ(in->layer()->parent(), nullptr);

    // Only one of layer and dictionary: neither replaced, the tracks played on the given dictionary.
    Ref<AeAnimation> third = load(file({comp(1), layer("a.png", 1)}), "third.json");
    CCLayer* own = third->layer();
    NSMutableDictionary* ownDict = third->spritesDictionary();
    third->playWithAutoRemoveWithSprites(false, nullptr, partial);
    EXPECT_EQ(third->layer(), own);
    EXPECT_EQ(third->spritesDictionary(), ownDict);
    third->playWithAutoRemoveWithSprites(false, in->layer(), nullptr);
    EXPECT_EQ(third->layer(), own);
}

// Files that point layers at themselves, at each other or at nothing, with huge or odd numbers and every
// loop tag: the player builds what it can and plays without looping nodes into their own subtree.
TEST_F(AnimFixture, BadParentsAndNumbersNeverLoopTheTree) {
    const std::string tags[] = {"[position.loop]", "[anchor.loop]", "[scale.loop]", "[skew.loop]", "[opacity.loop]",
                                "[rotate.loop]", "[cameraz.loop]", "[all.loop]", "[sound.loop]"};
    std::string kinds = ",\"position\":" + positions({at(0, 1, 1), {0.1, 5, 5, 0, 9, 9, 0}}) +
                        ",\"anchor_pt\":" + pairs({{0.1, 0.5, 0.5}}) + ",\"scale\":" + pairs({{0, 1, 1}, {0.1, 2, 2}}) +
                        ",\"skew\":" + pairs({{0.1, 5, 5}}) + ",\"opacity\":" + numbers({{0.1, 50}}) +
                        ",\"rotate\":" + numbers({{0.1, 5}, {0.1, -2147483647}}) +
                        ",\"cameraz\":" + numbers({{0.1, 2147483647}, {0.1, -2147483647}});
    std::vector<std::string> tracks = {comp(0.5)};
    int index = 1;
    for (const std::string& tag : tags) tracks.push_back(layer("a.png", index++, 0, 0, 100, kinds + ",\"comment\":\"" + tag + "\""));
    tracks.push_back(layer("b.png", 40, 40));                 // its own parent
    tracks.push_back(layer("b.png", 41, 42));                 // two that hang from each other
    tracks.push_back(layer("c.png", 42, 41));
    tracks.push_back(layer("c.png", 2147483647, -2147483647 - 1));
    tracks.push_back(layer("c.png", -2147483647 - 1, 2147483647));
    tracks.push_back(layer("a.png", 43, 0, 0, 100, ",\"comment\":\"[sound.loop]\""));
    tracks.push_back(layer("zero.mp3", 44, 0, 0, 100, ",\"comment\":\"[sound.loop]\""));
    tracks.push_back(layer("#lizi|missing.plist", 45));
    tracks.push_back(layer("nobar.plist", 46));
    std::string text = "[";
    for (std::size_t i = 0; i < tracks.size(); ++i) text += (i ? "," : "") + tracks[i];
    text += "]";
    Ref<AeAnimation> a = play(text, true);
    EXPECT_EQ(nodeAt(a, 40)->parent(), nullptr);
    // Of the pair, the one played first (the later track) finds no parent placed yet… and the other then
    // may not hang below its own child.
    CCNode* n41 = nodeAt(a, 41);
    CCNode* n42 = nodeAt(a, 42);
    EXPECT_FALSE(n41->parent() == n42 && n42->parent() == n41);
    EXPECT_EQ(nodeAt(a, 45), nullptr);
    EXPECT_EQ(nodeAt(a, 46), nullptr);
    until(0.6);
    EXPECT_EQ(a->layer()->parent(), nullptr);
}

// The tall-screen file choice follows the director's window height.
TEST(AnimFileChoice, Iphone5NameOnlyOnA568PointWindow) {
    {
        HeadlessView tall(320, 568);
        ASSERT_TRUE(tall);
        EXPECT_EQ(iphone5FileName("xinshou%d.json"), "xinshou%d-iphone5.json");
        EXPECT_EQ(iphone5FileName("hktx_ru.json"), "hktx_ru-iphone5.json");
        EXPECT_EQ(iphone5FileName("dir.v2/time_up"), "dir.v2/time_up-iphone5.json");
        EXPECT_EQ(aeAnimationPath("a.json"), CCFileUtils::sharedFileUtils()->bundlePath() + "/a-iphone5.json");
    }
    HeadlessView normal(320, 480);
    ASSERT_TRUE(normal);
    EXPECT_EQ(iphone5FileName("hktx_ru.json"), "hktx_ru.json");
}

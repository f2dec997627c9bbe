// Toggles and toggle groups: the touch rectangle of the larger node, flips on releases inside, vetoes, the
// radio rule of a group, groups built with an index, and members leaving the group.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "KXControls/KXCUIToggle.h"
#include "actions/CCActionInterval.h"
#include "sprites/CCSprite.h"

namespace ctltoggle {

using ToggleEvents = std::vector<std::string>;

// A plain sprite of the given size (no picture: only its size and visibility matter here).
CCSprite* toggleTestSprite(float w, float h) {
    CCSprite* s = CCSprite::node<CCSprite>();
    s->setContentSize(CGSizeMake(w, h));
    return s;
}

// Hears toggles and groups, naming each toggle; it may veto changes.
class ToggleListener : public KXCUIToggleDelegate, public KXCUIToggleGroupDelegate {
public:
    bool toggleShouldChangeValueToTouching(KXCUIToggle* t, bool value, bool touching) override {
        events.push_back("should " + name(t) + (value ? " on" : " off") + (touching ? " touch" : ""));
        return allow;
    }
    void toggleDidValueChangeTouching(KXCUIToggle* t, bool value, bool touching) override {
        events.push_back("did " + name(t) + (value ? " on" : " off") + (touching ? " touch" : ""));
    }
    void groupWillOnToggleTouching(KXCUIToggleGroup* g, KXCUIToggle* t, bool touching) override {
        // The others are already off when the group's delegate hears it.
        std::string states;
        for (NSObject* o : *g->toggles()) states += static_cast<KXCUIToggle*>(o)->on() ? '1' : '0';
        events.push_back("will " + name(t) + (touching ? " touch " : " ") + states);
    }
    std::string name(KXCUIToggle* t) const {
        auto it = names.find(t);
        return it == names.end() ? "?" : it->second;
    }
    std::map<KXCUIToggle*, std::string> names;
    ToggleEvents events;
    bool allow = true;
};

class ToggleTest : public ctltest::ControlsFixture {
protected:
    // A toggle with a 40 × 40 on-node and a 30 × 50 off-node (touch rectangle 40 × 40) at (x, y).
    KXCUIToggle* makeToggle(const std::string& name, float x = 0, float y = 0) {
        KXCUIToggle* t = KXCUIToggle::toggleWithOnSprite(toggleTestSprite(40, 40), toggleTestSprite(30, 50));
        t->setPosition(CGPointMake(x, y));
        listener.names[t] = name;
        return t;
    }
    // A whole tap through the view's touch input, a second after the previous one so that taps never form
    // a series.
    void tap(float x, float y) {
        down(x, y, clock);
        up(x, y, clock + 0.05);
        clock += 1.0;
    }
    // The on-states of the group's members in order, as "100".
    static std::string states(KXCUIToggleGroup* g) {
        std::string s;
        for (NSObject* o : *g->toggles()) s += static_cast<KXCUIToggle*>(o)->on() ? '1' : '0';
        return s;
    }
    static bool showsOn(KXCUIToggle* t) { return t->onSprite()->visible() && !t->offSprite()->visible(); }
    static bool showsOff(KXCUIToggle* t) { return !t->onSprite()->visible() && t->offSprite()->visible(); }

    // Three toggles side by side in a group at (100, 0): A at x 100..140, B 150..190, C 200..240 (GL).
    KXCUIToggleGroup* threeInGroup(unsigned onIndex) {
        a = makeToggle("A", 0);
        b = makeToggle("B", 50);
        c = makeToggle("C", 100);
        KXCUIToggleGroup* g = KXCUIToggleGroup::groupWithOnIndex(onIndex, {a, b, c});
        g->setPosition(CGPointMake(100, 0));
        g->setDelegate(&listener);
        scene->addChild(g);
        return g;
    }

    ToggleListener listener;
    double clock = 1.0;
    KXCUIToggle* a = nullptr;
    KXCUIToggle* b = nullptr;
    KXCUIToggle* c = nullptr;
};

// The two nodes are children with their tags at z 0, each placed at half its own size, the off-node shown.
TEST_F(ToggleTest, NodesAreTaggedPlacedAndTheOffNodeShown) {
    CCSprite* on = toggleTestSprite(40, 40);
    CCSprite* off = toggleTestSprite(30, 50);
    KXCUIToggle* t = KXCUIToggle::toggleWithOnSprite(on, off);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->getChildByTag(983042), on);
    EXPECT_EQ(t->getChildByTag(983041), off);
    EXPECT_EQ(on->zOrder(), 0);
    EXPECT_EQ(off->zOrder(), 0);
    EXPECT_FALSE(t->on());
    EXPECT_TRUE(showsOff(t));
    EXPECT_EQ(on->position().x, 20);
    EXPECT_EQ(on->position().y, 20);
    EXPECT_EQ(off->position().x, 15);
    EXPECT_EQ(off->position().y, 25);
    EXPECT_EQ(t->childrenCount(), 2u);
}

// The touch rectangle is the size of the node with the larger area; the off-node's on a tie.
TEST_F(ToggleTest, TouchRectangleOfTheLargerNode) {
    struct Case {
        float onW, onH, offW, offH, w, h;
    };
    const Case cases[] = {
        {40, 40, 30, 50, 40, 40},  // 1600 above 1500
        {30, 50, 40, 40, 40, 40},
        {20, 30, 30, 20, 30, 20},  // a tie: the off-node's
        {30, 20, 20, 30, 20, 30},
        {10, 10, 11, 10, 11, 10},  // one point more of width
        {11, 10, 10, 10, 11, 10},
        {0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        KXCUIToggle* t = KXCUIToggle::toggleWithOnSprite(toggleTestSprite(c.onW, c.onH),
                                                         toggleTestSprite(c.offW, c.offH));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->contentSize().width, c.w) << c.onW << "x" << c.onH << " / " << c.offW << "x" << c.offH;
        EXPECT_EQ(t->contentSize().height, c.h) << c.onW << "x" << c.onH << " / " << c.offW << "x" << c.offH;
    }
}

// Through the dispatcher: with a 40 × 40 on-node and a 30 × 50 off-node, a tap at (35, 5) is inside the
// touch rectangle though outside the off-node shown, and one at (5, 45) is outside though on the off-node.
TEST_F(ToggleTest, TapsCountOnlyInsideTheTouchRectangle) {
    KXCUIToggle* t = makeToggle("T", 100, 100);
    t->setDelegate(&listener);
    scene->addChild(t);
    start();
    tap(105, 145);  // local (5, 45)
    EXPECT_FALSE(t->on());
    tap(139.5f, 139.5f);  // just inside the upper right corner
    EXPECT_TRUE(t->on());
    tap(135, 105);
    EXPECT_FALSE(t->on());
    EXPECT_EQ(listener.events,
              (ToggleEvents{"should T on touch", "did T on touch", "should T off touch", "did T off touch"}));
}

// A free toggle flips on each release inside, the nodes following, the delegate asked and told with
// touching set. Tap counts play no part: the second tap of a double tap flips it again.
TEST_F(ToggleTest, FreeToggleFlipsOnEachReleaseInside) {
    KXCUIToggle* t = makeToggle("T", 100, 100);
    t->setDelegate(&listener);
    scene->addChild(t);
    start();
    tap(110, 110);
    EXPECT_TRUE(t->on());
    EXPECT_TRUE(showsOn(t));
    tap(110, 110);
    EXPECT_FALSE(t->on());
    EXPECT_TRUE(showsOff(t));
    tap(110, 110);
    EXPECT_TRUE(t->on());
    EXPECT_EQ(listener.events, (ToggleEvents{"should T on touch", "did T on touch", "should T off touch",
                                             "did T off touch", "should T on touch", "did T on touch"}));

    UITouch* second = makeTouch(110, 110, clock, 2);
    sendBegan(second);
    sendEnded(second, 110, 110, clock + 0.05);
    EXPECT_FALSE(t->on());

    // Two quick taps through the touch input (which may count them as a double tap): two flips.
    clock += 1.0;
    down(110, 110, clock);
    up(110, 110, clock + 0.05);
    down(110, 110, clock + 0.1);
    up(110, 110, clock + 0.15);
    EXPECT_FALSE(t->on());
    EXPECT_EQ(listener.events.size(), 12u);  // six taps, each asked and told
}

// A press released outside changes nothing and tells the delegate nothing; so does a move back and forth.
TEST_F(ToggleTest, ReleaseOutsideChangesNothing) {
    KXCUIToggle* t = makeToggle("T", 100, 100);
    t->setDelegate(&listener);
    scene->addChild(t);
    start();
    down(110, 110, 1.0);
    move(130, 130, 1.1);
    move(150, 110, 1.2);
    up(150, 110, 1.3);
    EXPECT_FALSE(t->on());
    EXPECT_TRUE(showsOff(t));
    EXPECT_TRUE(listener.events.empty());
    // A cancel inside counts like a release inside.
    down(110, 110, 3.0);
    cancel(111, 111, 3.1);
    EXPECT_TRUE(t->on());
}

// A delegate that answers no leaves the value and the nodes as they were, and no change is reported; by
// tap or by setOn.
TEST_F(ToggleTest, VetoLeavesTheValueAndSendsNoChange) {
    KXCUIToggle* t = makeToggle("T", 100, 100);
    t->setDelegate(&listener);
    listener.allow = false;
    scene->addChild(t);
    start();
    tap(110, 110);
    EXPECT_FALSE(t->on());
    EXPECT_TRUE(showsOff(t));
    t->setOn(true);
    EXPECT_FALSE(t->on());
    EXPECT_EQ(listener.events, (ToggleEvents{"should T on touch", "should T on"}));

    listener.allow = true;
    t->setOn(true);
    EXPECT_TRUE(t->on());
    listener.allow = false;
    t->setOn(false, true);
    EXPECT_TRUE(t->on());
    EXPECT_TRUE(showsOn(t));
}

// setOn with the current value does nothing at all: the delegate is neither asked nor told.
TEST_F(ToggleTest, SetOnWithTheCurrentValueSendsNothing) {
    KXCUIToggle* t = makeToggle("T");
    t->setDelegate(&listener);
    t->setOn(false);
    t->setOn(false, true);
    EXPECT_TRUE(listener.events.empty());
    t->setOn(true);
    EXPECT_EQ(listener.events, (ToggleEvents{"should T on", "did T on"}));
    listener.events.clear();
    t->setOn(true);
    t->setOn(true, true);
    EXPECT_TRUE(listener.events.empty());
    EXPECT_TRUE(t->on());
    EXPECT_TRUE(showsOn(t));
}

// No delegate: nothing vetoes.
TEST_F(ToggleTest, WithoutDelegateEveryChangeGoesThrough) {
    KXCUIToggle* t = makeToggle("T");
    t->setOn(true);
    EXPECT_TRUE(t->on());
    t->setOn(false, true);
    EXPECT_FALSE(t->on());
}

// In a group of three with the first on, tapping the second switches it on and the first off; the group's
// delegate hears it once, with touching set, after the others are off.
TEST_F(ToggleTest, GroupTapSwitchesTheTappedOnAndTheOthersOff) {
    KXCUIToggleGroup* g = threeInGroup(0);
    start();
    EXPECT_EQ(states(g), "100");
    EXPECT_EQ(g->on(), a);
    tap(160, 20);
    EXPECT_EQ(states(g), "010");
    EXPECT_EQ(g->on(), b);
    EXPECT_TRUE(showsOn(b));
    EXPECT_TRUE(showsOff(a));
    EXPECT_EQ(listener.events, (ToggleEvents{"will B touch 010"}));

    // Switched on by code: the same, without touching.
    listener.events.clear();
    c->setOn(true);
    EXPECT_EQ(states(g), "001");
    EXPECT_EQ(listener.events, (ToggleEvents{"will C 001"}));
}

// Tapping the toggle that is on changes nothing (the group vetoes it), and the group's delegate hears
// nothing; nor can code switch it off while it is the group's.
TEST_F(ToggleTest, TappingTheOnToggleChangesNothing) {
    KXCUIToggleGroup* g = threeInGroup(1);
    start();
    tap(160, 20);
    EXPECT_EQ(states(g), "010");
    EXPECT_TRUE(showsOn(b));
    b->setOn(false);
    EXPECT_EQ(states(g), "010");
    EXPECT_EQ(g->on(), b);
    EXPECT_TRUE(listener.events.empty());
}

// A group with none on accepts any member going on.
TEST_F(ToggleTest, GroupWithNoneOnAcceptsAnyMember) {
    KXCUIToggleGroup* g = threeInGroup(3);
    start();
    EXPECT_EQ(states(g), "000");
    EXPECT_EQ(g->on(), nullptr);
    tap(210, 20);
    EXPECT_EQ(states(g), "001");
    EXPECT_EQ(listener.events, (ToggleEvents{"will C touch 001"}));
}

// groupWithOnIndex adds every toggle in order; the one at the index is on, and an index beyond the list
// leaves all off.
TEST_F(ToggleTest, GroupWithOnIndex) {
    struct Case {
        unsigned index;
        const char* states;
    };
    const Case cases[] = {{0, "100"}, {1, "010"}, {2, "001"}, {3, "000"}, {4, "000"}, {UINT_MAX, "000"}};
    for (const Case& k : cases) {
        KXCUIToggle* t[3] = {makeToggle("A"), makeToggle("B"), makeToggle("C")};
        KXCUIToggleGroup* g = KXCUIToggleGroup::groupWithOnIndex(k.index, {t[0], t[1], t[2]});
        ASSERT_TRUE(g);
        ASSERT_EQ(g->toggles()->count(), 3u);
        for (unsigned i = 0; i < 3; ++i) {
            EXPECT_EQ(g->toggles()->objectAtIndex(i), t[i]) << k.index;
            EXPECT_EQ(t[i]->parent(), g) << k.index;
            EXPECT_EQ(t[i]->delegate(), g) << k.index;
        }
        EXPECT_EQ(states(g), k.states) << k.index;
        EXPECT_EQ(g->on(), k.index < 3 ? t[k.index] : nullptr) << k.index;
    }
    // The vector form, and an empty list.
    std::vector<KXCUIToggle*> list{makeToggle("A"), makeToggle("B")};
    KXCUIToggleGroup* g = KXCUIToggleGroup::groupWithOnIndex(1, list);
    EXPECT_EQ(states(g), "01");
    KXCUIToggleGroup* empty = KXCUIToggleGroup::groupWithOnIndex(0, std::vector<KXCUIToggle*>{});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->toggles()->count(), 0u);
    EXPECT_EQ(empty->on(), nullptr);
    // A null entry keeps its place in the counting but joins nothing.
    KXCUIToggle* last = makeToggle("C");
    KXCUIToggleGroup* holes = KXCUIToggleGroup::groupWithOnIndex(1, {makeToggle("A"), nullptr, last});
    EXPECT_EQ(states(holes), "00");
    EXPECT_EQ(KXCUIToggleGroup::groupWithOnIndex(2, {makeToggle("A"), nullptr, last = makeToggle("C")})->on(),
              last);
}

// addToggle's forms: z and tag as given, members in the order added, the group their delegate.
TEST_F(ToggleTest, AddToggleForms) {
    KXCUIToggleGroup* g = KXCUIToggleGroup::group();
    KXCUIToggle* t1 = makeToggle("A");
    KXCUIToggle* t2 = makeToggle("B");
    KXCUIToggle* t3 = makeToggle("C");
    g->addToggle(t1);
    g->addToggle(t2, 7);
    g->addToggle(t3, 3, 9);
    EXPECT_EQ(t1->tag(), 0);
    EXPECT_EQ(t1->zOrder(), 0);
    EXPECT_EQ(t2->tag(), 7);
    EXPECT_EQ(t2->zOrder(), 0);
    EXPECT_EQ(t3->tag(), 9);
    EXPECT_EQ(t3->zOrder(), 3);
    ASSERT_EQ(g->toggles()->count(), 3u);
    EXPECT_EQ(g->toggles()->objectAtIndex(2), t3);
    EXPECT_EQ(t3->delegate(), g);
    EXPECT_EQ(g->on(), nullptr);
}

// Removing the toggle that is on leaves none on; the toggle is neither a member nor a child afterwards.
TEST_F(ToggleTest, RemovingTheOnToggleLeavesNoneOn) {
    KXCUIToggleGroup* g = threeInGroup(1);
    start();
    Ref<KXCUIToggle> keep(b);
    g->removeToggle(b);
    EXPECT_EQ(g->on(), nullptr);
    EXPECT_EQ(g->toggles()->count(), 2u);
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_EQ(states(g), "00");
    EXPECT_FALSE(b->isRunning());
    // The rest still form a group with none on.
    tap(110, 20);
    EXPECT_EQ(states(g), "10");
    EXPECT_EQ(g->on(), a);
    // Removing a member that is off keeps the one that is on.
    g->removeToggle(c);
    EXPECT_EQ(g->on(), a);
    g->removeToggle(nullptr);
    g->removeToggle(c);  // no longer a member: nothing
    EXPECT_EQ(g->toggles()->count(), 1u);
}

// A toggle that has left the group no longer reports to it: switched on, it does not become the group's
// `on` nor switch the members off.
TEST_F(ToggleTest, RemovedToggleNoLongerDrivesTheGroup) {
    KXCUIToggleGroup* g = threeInGroup(0);
    Ref<KXCUIToggle> keep(c);
    g->removeToggle(c);
    EXPECT_EQ(c->delegate(), nullptr);
    listener.events.clear();
    c->setOn(true);
    EXPECT_TRUE(c->on());
    EXPECT_EQ(g->on(), a);
    EXPECT_EQ(states(g), "10");
    EXPECT_TRUE(listener.events.empty());
    // Tapped off after leaving: allowed.
    c->setOn(false, true);
    EXPECT_FALSE(c->on());
}

// A member that outlives its group stops reporting to it.
TEST_F(ToggleTest, MemberOutlivingItsGroup) {
    Ref<KXCUIToggle> keep;
    {
        AutoreleasePool inner;
        KXCUIToggle* t = makeToggle("A");
        KXCUIToggleGroup::groupWithOnIndex(0, {t, makeToggle("B")});
        keep = t;
    }
    EXPECT_EQ(keep->delegate(), nullptr);
    EXPECT_EQ(keep->parent(), nullptr);
    keep->setOn(false);  // no group to veto it (nor a freed one to ask)
    EXPECT_FALSE(keep->on());
}

// By tag: only a child with that tag, and only when it is a toggle.
TEST_F(ToggleTest, RemoveToggleByTag) {
    KXCUIToggleGroup* g = KXCUIToggleGroup::group();
    KXCUIToggle* t1 = makeToggle("A");
    KXCUIToggle* t2 = makeToggle("B");
    g->addToggle(t1, 1);
    g->addToggle(t2, 2);
    t2->setOn(true);
    EXPECT_EQ(g->on(), t2);
    CCNode* label = CCNode::node();
    g->addChild(label, 0, 3);
    g->removeToggleByTag(5);
    g->removeToggleByTag(3);
    EXPECT_EQ(g->childrenCount(), 3u);
    g->removeToggleByTag(2);
    EXPECT_EQ(g->on(), nullptr);
    EXPECT_EQ(g->toggles()->count(), 1u);
    EXPECT_EQ(g->getChildByTag(2), nullptr);
    EXPECT_EQ(g->childrenCount(), 2u);
}

// removeAllToggle and removeAllChildrenWithCleanup (whatever its argument) leave no member, no child and
// none on, cleaning the children up (their actions stop).
TEST_F(ToggleTest, RemoveAllToggleAndRemoveAllChildren) {
    for (int form = 0; form < 3; ++form) {
        KXCUIToggleGroup* g = threeInGroup(2);
        start();
        Ref<KXCUIToggle> keepA(a);
        Ref<KXCUIToggle> keepC(c);
        a->runAction(CCDelayTime::actionWithDuration(10));
        g->addChild(CCNode::node());
        ASSERT_EQ(a->numberOfRunningActions(), 1u);
        if (form == 0)
            g->removeAllToggle();
        else
            g->removeAllChildrenWithCleanup(form == 2);
        EXPECT_EQ(g->on(), nullptr) << form;
        EXPECT_EQ(g->toggles()->count(), 0u) << form;
        EXPECT_EQ(g->childrenCount(), 0u) << form;
        EXPECT_EQ(a->numberOfRunningActions(), 0u) << form;
        EXPECT_EQ(a->parent(), nullptr) << form;
        EXPECT_EQ(c->delegate(), nullptr) << form;
        // The group takes new members afterwards.
        KXCUIToggle* d = makeToggle("D");
        g->addToggle(d);
        d->setOn(true);
        EXPECT_EQ(g->on(), d) << form;
        g->removeFromParent();
    }
}

// A toggle that joins while on: it becomes the group's `on` if none is, and is switched off if one is, so at
// most one member is on and the one that is on cannot be tapped off.
TEST_F(ToggleTest, ToggleJoiningWhileOn) {
    KXCUIToggleGroup* g = KXCUIToggleGroup::group();
    g->setDelegate(&listener);
    KXCUIToggle* t1 = makeToggle("A", 0);
    KXCUIToggle* t2 = makeToggle("B", 50);
    t1->setOn(true);
    t2->setOn(true);
    g->addToggle(t1);
    EXPECT_EQ(g->on(), t1);
    g->addToggle(t2);
    EXPECT_EQ(states(g), "10");
    EXPECT_EQ(g->on(), t1);
    scene->addChild(g);
    start();
    tap(10, 10);
    EXPECT_TRUE(t1->on());
    EXPECT_TRUE(listener.events.empty());
}

// Bad input: no toggle without two distinct parentless nodes; no member that is null or has a parent.
TEST_F(ToggleTest, RefusesBadInput) {
    CCSprite* s = toggleTestSprite(10, 10);
    EXPECT_EQ(KXCUIToggle::toggleWithOnSprite(nullptr, s), nullptr);
    EXPECT_EQ(KXCUIToggle::toggleWithOnSprite(s, nullptr), nullptr);
    EXPECT_EQ(KXCUIToggle::toggleWithOnSprite(s, s), nullptr);
    CCNode* holder = CCNode::node();
    holder->addChild(s);
    EXPECT_EQ(KXCUIToggle::toggleWithOnSprite(s, toggleTestSprite(10, 10)), nullptr);
    EXPECT_EQ(s->parent(), holder);

    KXCUIToggleGroup* g = KXCUIToggleGroup::group();
    g->addToggle(nullptr);
    KXCUIToggle* t = makeToggle("A");
    holder->addChild(t);
    g->addToggle(t);
    EXPECT_EQ(g->toggles()->count(), 0u);
    EXPECT_EQ(t->parent(), holder);
    EXPECT_EQ(t->delegate(), nullptr);
}

// The group's delegate may take the group off the stage and drop it while a tap is being handled.
class ToggleDroppingListener : public KXCUIToggleGroupDelegate {
public:
    void groupWillOnToggleTouching(KXCUIToggleGroup* g, KXCUIToggle*, bool) override {
        ++heard;
        g->removeFromParent();
    }
    int heard = 0;
};

TEST_F(ToggleTest, GroupDelegateMayDropTheGroup) {
    ToggleDroppingListener dropper;
    {
        AutoreleasePool inner;  // the scene holds the only reference to the group once this drains
        KXCUIToggleGroup* g = KXCUIToggleGroup::groupWithOnIndex(0, {makeToggle("A", 0), makeToggle("B", 50)});
        g->setDelegate(&dropper);
        scene->addChild(g);
    }
    start();
    tap(60, 10);
    EXPECT_EQ(dropper.heard, 1);
    EXPECT_EQ(scene->childrenCount(), 0u);
}

}  // namespace ctltoggle

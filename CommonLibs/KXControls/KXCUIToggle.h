// On/off switches drawn with two nodes, and radio groups of them.
//
// KXCUIToggle is a control (KXCUIControl) showing its on-node or its off-node; a release inside it flips
// the value, and a delegate may veto each change. Its touch rectangle is the size of the larger of the two
// nodes (by area; the off-node's on a tie), each node centred on half its own size, so nodes with centred
// anchors have their lower-left corners at the toggle's origin.
//
// KXCUIToggleGroup is a layer holding toggles as its children and making them a radio group: at most one is
// on, tapping the one that is on leaves it on, and switching another one on switches the rest off. The group
// is the delegate of its members while they belong to it.
//
//   auto* sound = KXCUIToggle::toggleWithOnSprite(onSprite, offSprite);
//   sound->setDelegate(this);                    // toggleDidValueChangeTouching(...) hears the flips
//   auto* speeds = KXCUIToggleGroup::groupWithOnIndex(0, {slow, normal, fast});
//   speeds->setDelegate(this);                   // groupWillOnToggleTouching(...) hears the choice
#pragma once

#include <initializer_list>
#include <vector>

#include "KXControls/KXCUIControl.h"
#include "support/CCArray.h"

class KXCUIToggle;
class KXCUIToggleGroup;

class KXCUIToggleDelegate {
public:
    virtual ~KXCUIToggleDelegate() = default;
    // Answering false vetoes the change. `touching`: caused by a tap.
    virtual bool toggleShouldChangeValueToTouching(KXCUIToggle* toggle, bool value, bool touching) {
        (void)toggle, (void)value, (void)touching;
        return true;
    }
    // The value has changed (the nodes already show it).
    virtual void toggleDidValueChangeTouching(KXCUIToggle* toggle, bool value, bool touching) {
        (void)toggle, (void)value, (void)touching;
    }
};

class KXCUIToggle : public KXCUIControl {
public:
    // Tags of the two nodes among the toggle's children.
    static constexpr int kOnSpriteTag = 0xF0002;
    static constexpr int kOffSpriteTag = 0xF0001;

    // Both nodes are required, distinct and without a parent; otherwise no toggle is made (nullptr, logged).
    template <class T = KXCUIToggle>
    static T* toggleWithOnSprite(CCNode* onSprite, CCNode* offSprite) {
        return obelCreate<T>([&](T* t) { return t->initWithOnSprite(onSprite, offSprite); });
    }
    virtual bool initWithOnSprite(CCNode* onSprite, CCNode* offSprite);

    bool on() const { return _on; }
    // setOn(value, false).
    void setOn(bool value);
    // Nothing when the value is the current one or the delegate vetoes it; otherwise stores it, shows the
    // matching node and tells the delegate.
    virtual void setOn(bool value, bool touching);

    KXCUIToggleDelegate* delegate() const { return _delegate; }
    void setDelegate(KXCUIToggleDelegate* delegate) { _delegate = delegate; }

    CCNode* onSprite() const { return getChildByTag(kOnSpriteTag); }
    CCNode* offSprite() const { return getChildByTag(kOffSpriteTag); }

    // A release inside flips the value (touching). A release outside changes nothing; tap counts play no
    // part, so each release of a quick series flips it again.
    void touchUpInside(CGPoint point, CGPoint vector) override;

private:
    bool _on = false;
    KXCUIToggleDelegate* _delegate = nullptr;
};

class KXCUIToggleGroupDelegate {
public:
    virtual ~KXCUIToggleGroupDelegate() = default;
    // Sent once the toggle is on and every other member off.
    virtual void groupWillOnToggleTouching(KXCUIToggleGroup* group, KXCUIToggle* toggle, bool touching) {
        (void)group, (void)toggle, (void)touching;
    }
};

class KXCUIToggleGroup : public CCLayer, public KXCUIToggleDelegate {
public:
    template <class T = KXCUIToggleGroup>
    static T* node() { return obelCreate<T>(); }
    // An empty group.
    template <class T = KXCUIToggleGroup>
    static T* group() { return obelCreate<T>(); }
    // A group of the toggles in order, the one at `onIndex` (0 for the first) switched on; an index beyond
    // the list leaves all off. Null entries are skipped but keep their place in the counting.
    static KXCUIToggleGroup* groupWithOnIndex(unsigned onIndex, std::initializer_list<KXCUIToggle*> toggles);
    static KXCUIToggleGroup* groupWithOnIndex(unsigned onIndex, const std::vector<KXCUIToggle*>& toggles);

    ~KXCUIToggleGroup() override;
    // The layer's init, no members, none on.
    bool init() override;

    // Adds the toggle as a child with that z and tag, appends it to the members and becomes its delegate.
    // A null toggle or one that already has a parent is refused (logged).
    void addToggle(KXCUIToggle* toggle);
    void addToggle(KXCUIToggle* toggle, int tag);
    virtual void addToggle(KXCUIToggle* toggle, int z, int tag);
    // Drops the member and removes it from the children with clean-up; when it was on, none is on. The
    // toggle stops reporting to the group.
    virtual void removeToggle(KXCUIToggle* toggle);
    // removeToggle of the child with that tag, if it is a member.
    void removeToggleByTag(int tag);
    // None on, no members, every child removed with clean-up.
    virtual void removeAllToggle();
    // removeAllToggle, with clean-up whatever the argument.
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // The members, in the order added.
    CCArray* toggles() const { return _toggles.get(); }
    // The member that is on, or nullptr.
    KXCUIToggle* on() const { return _on; }
    KXCUIToggleGroupDelegate* delegate() const { return _delegate; }
    void setDelegate(KXCUIToggleGroupDelegate* delegate) { _delegate = delegate; }

    // As the members' delegate: the member that is on may not switch off; any other change is allowed.
    bool toggleShouldChangeValueToTouching(KXCUIToggle* toggle, bool value, bool touching) override;
    // A member going on becomes the group's `on`, the others are switched off, then the delegate hears it.
    void toggleDidValueChangeTouching(KXCUIToggle* toggle, bool value, bool touching) override;

private:
    bool isMember(KXCUIToggle* toggle) const;
    void detachMember(KXCUIToggle* toggle);

    Ref<CCArray> _toggles;
    KXCUIToggle* _on = nullptr;
    KXCUIToggleGroupDelegate* _delegate = nullptr;
};

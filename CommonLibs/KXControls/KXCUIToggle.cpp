#include "KXControls/KXCUIToggle.h"

#include "platform/SystemLog.h"

// ---- KXCUIToggle -------------------------------------------------------------------------------------

bool KXCUIToggle::initWithOnSprite(CCNode* onSprite, CCNode* offSprite) {
    if (!onSprite || !offSprite || onSprite == offSprite || onSprite->parent() || offSprite->parent()) {
        platform::systemLog("KXCUIToggle: needs two distinct nodes without a parent; no toggle made");
        return false;
    }
    if (!KXCUIControl::init()) return false;
    _on = false;
    addChild(onSprite, 0, kOnSpriteTag);
    addChild(offSprite, 0, kOffSpriteTag);
    onSprite->setVisible(false);
    offSprite->setVisible(true);
    for (CCNode* n : {onSprite, offSprite})
        n->setPosition(CGPointMake(n->contentSize().width / 2, n->contentSize().height / 2));
    // The touch rectangle is the larger node's size; on equal areas the off-node's.
    const CGSize a = onSprite->contentSize(), b = offSprite->contentSize();
    const double onArea = static_cast<double>(a.width) * a.height;
    const double offArea = static_cast<double>(b.width) * b.height;
    setContentSize(onArea > offArea ? a : b);
    return true;
}

void KXCUIToggle::setOn(bool value) { setOn(value, false); }

void KXCUIToggle::setOn(bool value, bool touching) {
    if (value == _on) return;
    Ref<KXCUIToggle> keep(this);  // a delegate may take the toggle out of its group or off the stage
    if (_delegate && !_delegate->toggleShouldChangeValueToTouching(this, value, touching)) return;
    _on = value;
    if (CCNode* n = onSprite()) n->setVisible(value);
    if (CCNode* n = offSprite()) n->setVisible(!value);
    if (_delegate) _delegate->toggleDidValueChangeTouching(this, value, touching);
}

void KXCUIToggle::touchUpInside(CGPoint, CGPoint) { setOn(!_on, true); }

// ---- KXCUIToggleGroup --------------------------------------------------------------------------------

KXCUIToggleGroup* KXCUIToggleGroup::groupWithOnIndex(unsigned onIndex, std::initializer_list<KXCUIToggle*> toggles) {
    return groupWithOnIndex(onIndex, std::vector<KXCUIToggle*>(toggles));
}

KXCUIToggleGroup* KXCUIToggleGroup::groupWithOnIndex(unsigned onIndex, const std::vector<KXCUIToggle*>& toggles) {
    KXCUIToggleGroup* g = group();
    if (!g) return nullptr;
    for (KXCUIToggle* t : toggles)
        if (t) g->addToggle(t);
    if (onIndex < toggles.size() && g->isMember(toggles[onIndex])) toggles[onIndex]->setOn(true);
    return g;
}

KXCUIToggleGroup::~KXCUIToggleGroup() {
    // Members may outlive the group (held elsewhere): they must not report to it afterwards.
    if (_toggles)
        for (NSObject* o : *_toggles) detachMember(static_cast<KXCUIToggle*>(o));
}

bool KXCUIToggleGroup::init() {
    if (!CCLayer::init()) return false;
    _toggles = CCArray::arrayWithCapacity(5);
    _on = nullptr;
    return true;
}

bool KXCUIToggleGroup::isMember(KXCUIToggle* toggle) const {
    return toggle && _toggles && _toggles->containsObject(toggle);
}

void KXCUIToggleGroup::detachMember(KXCUIToggle* toggle) {
    if (toggle->delegate() == this) toggle->setDelegate(nullptr);
}

void KXCUIToggleGroup::addToggle(KXCUIToggle* toggle) { addToggle(toggle, 0); }
void KXCUIToggleGroup::addToggle(KXCUIToggle* toggle, int tag) { addToggle(toggle, 0, tag); }

void KXCUIToggleGroup::addToggle(KXCUIToggle* toggle, int z, int tag) {
    if (!toggle || toggle->parent()) {
        platform::systemLog("KXCUIToggleGroup: a toggle must exist and have no parent to join a group");
        return;
    }
    CCLayer::addChild(toggle, z, tag);
    _toggles->addObject(toggle);
    toggle->setDelegate(this);
    // A toggle that joins while on keeps the group's rule of at most one on: it becomes the group's `on`
    // when none is, and is switched off otherwise (without it, the group would let it be tapped off, or
    // hold two toggles on).
    if (toggle->on()) {
        if (!_on)
            _on = toggle;
        else
            toggle->setOn(false);
    }
}

void KXCUIToggleGroup::removeToggle(KXCUIToggle* toggle) {
    if (!toggle) return;
    Ref<KXCUIToggle> keep(toggle);
    if (_on == toggle) _on = nullptr;
    if (isMember(toggle)) {
        _toggles->removeObject(toggle);
        // A toggle that has left stops reporting to the group: switched on later, it would otherwise become
        // the `on` of a group that no longer holds it and switch the members off.
        detachMember(toggle);
    }
    if (toggle->parent() == this) removeChild(toggle, true);
}

void KXCUIToggleGroup::removeToggleByTag(int tag) {
    if (auto* t = dynamic_cast<KXCUIToggle*>(getChildByTag(tag))) removeToggle(t);
}

void KXCUIToggleGroup::removeAllToggle() {
    _on = nullptr;
    for (NSObject* o : *_toggles) detachMember(static_cast<KXCUIToggle*>(o));
    _toggles->removeAllObjects();
    CCLayer::removeAllChildrenWithCleanup(true);
}

void KXCUIToggleGroup::removeAllChildrenWithCleanup(bool) { removeAllToggle(); }

bool KXCUIToggleGroup::toggleShouldChangeValueToTouching(KXCUIToggle* toggle, bool, bool) {
    return toggle != _on;
}

void KXCUIToggleGroup::toggleDidValueChangeTouching(KXCUIToggle* toggle, bool value, bool touching) {
    if (!value || !isMember(toggle)) return;
    Ref<KXCUIToggleGroup> keepGroup(this);  // the delegate may drop the group
    Ref<KXCUIToggle> keepToggle(toggle);
    _on = toggle;
    // Switching a member off runs this group's callbacks again: go through a copy of the members.
    std::vector<Ref<KXCUIToggle>> members;
    members.reserve(_toggles->count());
    for (NSObject* o : *_toggles) members.emplace_back(static_cast<KXCUIToggle*>(o));
    for (const Ref<KXCUIToggle>& m : members)
        if (m.get() != toggle) m->setOn(false);
    if (_delegate) _delegate->groupWillOnToggleTouching(this, toggle, touching);
}

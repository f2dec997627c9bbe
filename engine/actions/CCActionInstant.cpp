/*
 * Runs actions that take no time: a step calls update once with progress 1, and the subclass's
 * update does its whole effect there. Visibility, flip and placement actions change the target
 * directly, while the selector and block actions go from update to execute, which calls out to
 * user code. Before such a call, execute takes local references or copies of what it needs,
 * because the called code may release the action itself. Each init runs its base init first and
 * stores its own values only if that succeeds; copy repeats the init on a new object of the same
 * class.
 */
#include "actions/CCActionInstant.h"

#include <cstdio>

#include "actions/CCFlippable.h"
#include "nodes/CCNode.h"

// CCActionInstant ----------------------------------------------------------------------------------

bool CCActionInstant::init() {
    if (!CCFiniteTimeAction::init()) return false;
    _duration = 0.f;
    return true;
}

CCActionInstant* CCActionInstant::copy() const {
    CCActionInstant* c = ccNewOfSameClass(this);
    c->init();
    return c;
}

// The elapsed time does not matter: the effect is complete on the first step, however small dt is.
void CCActionInstant::step(float dt) {
    (void)dt;
    update(1.f);
}

// The default reverse is the same action again, handed back autoreleased; actions with a natural
// opposite override it.
CCFiniteTimeAction* CCActionInstant::reverse() const { return ccAutorelease(copy()); }


// Visibility ---------------------------------------------------------------------------------------

void CCShow::update(float) {
    if (CCNode* n = targetNode()) n->setVisible(true);
}
// CCShow and CCHide create each other here, so reversing twice gives the first kind again.
CCFiniteTimeAction* CCShow::reverse() const { return CCHide::action(); }

void CCHide::update(float) {
    if (CCNode* n = targetNode()) n->setVisible(false);
}
CCFiniteTimeAction* CCHide::reverse() const { return CCShow::action(); }

void CCToggleVisibility::update(float) {
    // The result depends on the node's state at run time, so running it twice restores the
    // original visibility.
    if (CCNode* n = targetNode()) n->setVisible(!n->visible());
}

// Flips --------------------------------------------------------------------------------------------

bool CCFlipX::initWithFlipX(bool x) {
    if (!CCActionInstant::init()) return false;
    _flipX = x;
    return true;
}
void CCFlipX::update(float) {
    // The cast yields null for a missing target and for one that is not a CCFlippable, and the
    // action then does nothing.
    if (auto* f = dynamic_cast<CCFlippable*>(_target)) f->setFlipX(_flipX);
}
// The reverse sets the opposite value; it does not restore what the target had before. After
// actionWithFlipX(true) on a target already flipped, it leaves the target unflipped.
CCFiniteTimeAction* CCFlipX::reverse() const { return CCFlipX::actionWithFlipX(!_flipX); }
CCFlipX* CCFlipX::copy() const {
    CCFlipX* c = ccNewOfSameClass(this);
    c->initWithFlipX(_flipX);
    return c;
}

bool CCFlipY::initWithFlipY(bool y) {
    if (!CCActionInstant::init()) return false;
    _flipY = y;
    return true;
}
void CCFlipY::update(float) {
    if (auto* f = dynamic_cast<CCFlippable*>(_target)) f->setFlipY(_flipY);
}
CCFiniteTimeAction* CCFlipY::reverse() const { return CCFlipY::actionWithFlipY(!_flipY); }
CCFlipY* CCFlipY::copy() const {
    CCFlipY* c = ccNewOfSameClass(this);
    c->initWithFlipY(_flipY);
    return c;
}

// CCPlace ------------------------------------------------------------------------------------------

bool CCPlace::initWithPosition(const CGPoint& p) {
    if (!CCActionInstant::init()) return false;
    _position = p;
    return true;
}
CCPlace* CCPlace::copy() const {
    CCPlace* c = ccNewOfSameClass(this);
    c->initWithPosition(_position);
    return c;
}
void CCPlace::update(float) {
    if (CCNode* n = targetNode()) n->setPosition(_position);
}

// Selector calls -----------------------------------------------------------------------------------

bool CCCallFunc::initWithTarget(NSObject* target, SEL_CallFunc selector) {
    if (!CCActionInstant::init()) return false;
    setTargetCallback(target);
    _selector = selector;
    return true;
}

std::string CCCallFunc::description() const {
    // Selectors have no names here: show the member pointer's leading bits.
    char buf[96];
    // The casts match the %ld and %llx formats, and snprintf cuts the text to fit buf.
    std::snprintf(buf, sizeof buf, " | Tag = %ld | selector = 0x%llx>", static_cast<long>(_tag),
                  static_cast<unsigned long long>(selectorBits()));
    return descriptionPrefix() + buf;
}

CCCallFunc* CCCallFunc::copy() const {
    CCCallFunc* c = ccNewOfSameClass(this);
    c->initWithTarget(_targetCallback, _selector);
    return c;
}

// Subclasses replace execute and inherit this update, so a step reaches their own selector.
void CCCallFunc::update(float) { execute(); }

void CCCallFunc::execute() {
    // The called code may drop the last other reference to the object.
    Ref<NSObject> keep = _targetCallback.get();
    if (keep && _selector) (keep.get()->*_selector)();
}

bool CCCallFuncN::initWithTarget(NSObject* target, SEL_CallFuncN selector) {
    // The base gets an empty selector, since this class keeps its own in _selectorN with a
    // different signature.
    if (!CCCallFunc::initWithTarget(target, SEL_CallFunc{})) return false;
    _selectorN = selector;
    return true;
}

CCCallFuncN* CCCallFuncN::copy() const {
    CCCallFuncN* c = ccNewOfSameClass(this);
    c->initWithTarget(_targetCallback, _selectorN);
    return c;
}

void CCCallFuncN::execute() {
    Ref<NSObject> keep = _targetCallback.get();
    // targetNode() is passed on untested, so the called method must cope with null if the action
    // has no node.
    if (keep && _selectorN) (keep.get()->*_selectorN)(targetNode());
}

bool CCCallFuncND::initWithTarget(NSObject* target, SEL_CallFuncND selector, void* data) {
    if (!CCCallFunc::initWithTarget(target, SEL_CallFunc{})) return false;
    _selectorND = selector;
    // The pointer is stored as it is and nothing here frees it: the caller must keep the data
    // valid until the call, and a copy of the action shares it.
    _data = data;
    return true;
}

CCCallFuncND* CCCallFuncND::copy() const {
    CCCallFuncND* c = ccNewOfSameClass(this);
    c->initWithTarget(_targetCallback, _selectorND, _data);
    return c;
}

void CCCallFuncND::execute() {
    Ref<NSObject> keep = _targetCallback.get();
    if (keep && _selectorND) (keep.get()->*_selectorND)(targetNode(), _data);
}

bool CCCallFuncO::initWithTarget(NSObject* target, SEL_CallFuncO selector, NSObject* object) {
    if (!CCCallFunc::initWithTarget(target, SEL_CallFunc{})) return false;
    _selectorO = selector;
    setObject(object);
    return true;
}

CCCallFuncO* CCCallFuncO::copy() const {
    CCCallFuncO* c = ccNewOfSameClass(this);
    c->initWithTarget(_targetCallback, _selectorO, _object);
    return c;
}

void CCCallFuncO::execute() {
    Ref<NSObject> keep = _targetCallback.get();
    // The argument gets its own reference too, so it outlives the call even if the called method
    // replaces or releases the action's object.
    Ref<NSObject> arg = _object;
    if (keep && _selectorO) (keep.get()->*_selectorO)(arg);
}

// Block calls --------------------------------------------------------------------------------------

bool CCCallBlock::initWithBlock(ccCallBlock block) {
    if (!CCActionInstant::init()) return false;
    // The block is moved into the action, while copy passes _block by name and so leaves this
    // action's block in place.
    _block = std::move(block);
    return true;
}
CCCallBlock* CCCallBlock::copy() const {
    CCCallBlock* c = ccNewOfSameClass(this);
    c->initWithBlock(_block);
    return c;
}
void CCCallBlock::update(float) { execute(); }
void CCCallBlock::execute() {
    // A local copy: the block may release this action (and its captures) while it runs.
    if (ccCallBlock b = _block) b();
}

bool CCCallBlockN::initWithBlock(ccCallBlockN block) {
    if (!CCActionInstant::init()) return false;
    _block = std::move(block);
    return true;
}
CCCallBlockN* CCCallBlockN::copy() const {
    CCCallBlockN* c = ccNewOfSameClass(this);
    c->initWithBlock(_block);
    return c;
}
void CCCallBlockN::update(float) { execute(); }
void CCCallBlockN::execute() {
    // As with the plain block, the call goes through a local copy, so the block may end this
    // action while it runs.
    if (ccCallBlockN b = _block) b(targetNode());
}

bool CCCallBlockO::initWithBlock(ccCallBlockO block, NSObject* object) {
    if (!CCActionInstant::init()) return false;
    _block = std::move(block);
    setObject(object);
    return true;
}
CCCallBlockO* CCCallBlockO::copy() const {
    CCCallBlockO* c = ccNewOfSameClass(this);
    c->initWithBlock(_block, _object);
    return c;
}
void CCCallBlockO::update(float) { execute(); }
void CCCallBlockO::execute() {
    // Taken before the block runs, because afterwards _object may be gone along with the action.
    Ref<NSObject> arg = _object;
    if (ccCallBlockO b = _block) b(arg);
}

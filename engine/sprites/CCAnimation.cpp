/*
 * Builds and copies the frame lists that CCAnimate plays. Sprite frames are wrapped in
 * CCAnimationFrame objects of one delay unit, while ready-made animation frames are taken as they
 * are with their own units. As frames go in, the init and add methods sum their units into
 * _totalDelayUnits, from which duration() is worked out. The array overloads only filter their
 * input by type and pass it to the vector overloads.
 */
#include "sprites/CCAnimation.h"

#include <cstdio>

#include "render/CCTexture2D.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSpriteFrame.h"
#include "support/Foundation.h"

// ---- CCAnimationFrame -------------------------------------------------------------------------------

CCAnimationFrame::CCAnimationFrame() = default;
CCAnimationFrame::~CCAnimationFrame() = default;

bool CCAnimationFrame::initWithSpriteFrame(CCSpriteFrame* spriteFrame, float delayUnits, NSDictionary* userInfo) {
    // The Ref members hold the sprite frame and the user info for as long as this frame needs
    // them.
    _spriteFrame = spriteFrame;
    _delayUnits = delayUnits;
    _userInfo = userInfo;
    return true;
}

void CCAnimationFrame::setSpriteFrame(CCSpriteFrame* f) { _spriteFrame = f; }
void CCAnimationFrame::setUserInfo(NSDictionary* u) { _userInfo = u; }

// A deep copy: the sprite frame and the user info are copied too, so changing the new frame leaves
// this one alone. adopt() takes over the reference that each copy() returns, and the locals give
// it up once the new frame holds its own.
CCAnimationFrame* CCAnimationFrame::copy() const {
    CCAnimationFrame* c = newInstance();
    Ref<CCSpriteFrame> frame = _spriteFrame ? Ref<CCSpriteFrame>::adopt(_spriteFrame->copy()) : nullptr;
    Ref<NSDictionary> info =
        _userInfo ? Ref<NSDictionary>::adopt(static_cast<NSDictionary*>(_userInfo->copy())) : nullptr;
    c->initWithSpriteFrame(frame.get(), _delayUnits, info.get());
    return c;
}

std::string CCAnimationFrame::description() const {
    char buf[200];
    std::snprintf(buf, sizeof buf, "<%s = %p | SpriteFrame = %p, delayUnits = %0.2f >", className().c_str(),
                  static_cast<const void*>(this), static_cast<const void*>(_spriteFrame.get()),
                  static_cast<double>(_delayUnits));
    return buf;
}

// ---- CCAnimation ------------------------------------------------------------------------------------

CCAnimation::CCAnimation() = default;
CCAnimation::~CCAnimation() = default;

// Gives an empty list rather than a null one, so frames can be added straight afterwards.
bool CCAnimation::init() { return initWithSpriteFrames(std::vector<CCSpriteFrame*>{}, 0.f); }

bool CCAnimation::initWithSpriteFrames(const std::vector<CCSpriteFrame*>& frames, float delay) {
    _loops = 1;
    _delayPerUnit = delay;
    _totalDelayUnits = 0.f;
    _frames = NSMutableArray::arrayWithCapacity(frames.size());
    for (CCSpriteFrame* f : frames) {
        // Null entries are passed over and add no units, so the total matches the frames really
        // stored.
        if (!f) continue;
        auto* af = new CCAnimationFrame();
        // With one unit per frame, the delay given is the seconds each frame stays: 8 frames at
        // 0.1 make a loop of 0.8 s.
        af->initWithSpriteFrame(f, 1.f, nullptr);
        _frames->addObject(af);
        // The array holds its own reference by now, so the one from new is given up.
        af->release();
        _totalDelayUnits += 1.f;
    }
    return true;
}

bool CCAnimation::initWithSpriteFrames(NSArray* frames, float delay) {
    std::vector<CCSpriteFrame*> list;
    if (frames)
        for (const auto& o : *frames)
            if (auto* f = dynamic_cast<CCSpriteFrame*>(o.get())) list.push_back(f);
    return initWithSpriteFrames(list, delay);
}

// Stores the given frame objects themselves, not copies, so two animations built from the same
// list share them. The restore flag is not touched here.
bool CCAnimation::initWithAnimationFrames(const std::vector<CCAnimationFrame*>& frames, float delayPerUnit,
                                          unsigned int loops) {
    _delayPerUnit = delayPerUnit;
    _loops = loops;
    _totalDelayUnits = 0.f;
    _frames = NSMutableArray::arrayWithCapacity(frames.size());
    for (CCAnimationFrame* f : frames) {
        if (!f) continue;
        _frames->addObject(f);
        _totalDelayUnits += f->delayUnits();
    }
    return true;
}

bool CCAnimation::initWithAnimationFrames(NSArray* frames, float delayPerUnit, unsigned int loops) {
    std::vector<CCAnimationFrame*> list;
    if (frames)
        for (const auto& o : *frames)
            if (auto* f = dynamic_cast<CCAnimationFrame*>(o.get())) list.push_back(f);
    return initWithAnimationFrames(list, delayPerUnit, loops);
}

// Needs one of the init methods to have run, since they create _frames.
void CCAnimation::addSpriteFrame(CCSpriteFrame* frame) {
    if (!frame) return;
    auto* af = new CCAnimationFrame();
    af->initWithSpriteFrame(frame, 1.f, nullptr);
    _frames->addObject(af);
    af->release();
    _totalDelayUnits += 1.f;
}

void CCAnimation::addSpriteFrameWithFilename(const std::string& filename) {
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(filename);
    if (!texture) return;
    CGRect rect = CGRectZero;
    // The frame covers the whole texture. If the image cannot be loaded, the animation stays as it
    // was.
    rect.size = texture->contentSize();
    addSpriteFrame(CCSpriteFrame::frameWithTexture(texture, rect));
}

void CCAnimation::addSpriteFrameWithTexture(CCTexture2D* texture, const CGRect& rect) {
    addSpriteFrame(CCSpriteFrame::frameWithTexture(texture, rect));
}

void CCAnimation::setFrames(NSMutableArray* frames) { _frames = frames; }

// A new array holding the same CCAnimationFrame objects: adding frames to the copy leaves this
// animation alone, but editing a frame shows in both. CCAnimate relies on this to change the delay
// or the restore flag on a copy only.
CCAnimation* CCAnimation::copy() const {
    CCAnimation* c = newInstance();
    c->initWithAnimationFrames(static_cast<NSArray*>(_frames.get()), _delayPerUnit, _loops);
    // initWithAnimationFrames() has no parameter for the flag, so it is carried over separately.
    c->setRestoreOriginalFrame(_restoreOriginalFrame);
    return c;
}

std::string CCAnimation::description() const {
    char buf[256];
    std::snprintf(buf, sizeof buf, "<%s = %p | frames=%lu, totalDelayUnits=%f, delayPerUnit=%f, loops=%lu>",
                  className().c_str(), static_cast<const void*>(this),
                  static_cast<unsigned long>(_frames ? _frames->count() : 0), static_cast<double>(_totalDelayUnits),
                  static_cast<double>(_delayPerUnit), static_cast<unsigned long>(_loops));
    return buf;
}

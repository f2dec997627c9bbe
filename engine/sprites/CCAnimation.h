// Frame animations: an ordered list of sprite frames, each shown for a number of delay units, the
// length of one unit, a loop count and whether the sprite's first picture comes back at the end.
//   CCAnimation* a = CCAnimation::animationWithSpriteFrames(frames, 0.07f);   // 1 unit per frame
//   a->duration();                                                            // units × delayPerUnit
//   sprite->runAction(CCAnimate::actionWithAnimation(a));
#pragma once

#include <string>
#include <vector>

#include "support/NSObject.h"

// Declared only by name here; the constructors, destructors and setters that work on the Ref
// members are defined in CCAnimation.cpp, where the full types are included.
class CCSpriteFrame;
class CCTexture2D;
class NSArray;
class NSDictionary;
class NSMutableArray;
struct CGRect;

// One step of an animation: a picture, its length in units and optional user info. It holds no
// time in seconds; that comes from the delayPerUnit of the animation it is played in, so the same
// frame can run at different speeds.
class CCAnimationFrame : public NSObject {
public:
    CCAnimationFrame();
    ~CCAnimationFrame() override;
    bool initWithSpriteFrame(CCSpriteFrame* spriteFrame, float delayUnits, NSDictionary* userInfo);

    CCSpriteFrame* spriteFrame() const { return _spriteFrame.get(); }
    void setSpriteFrame(CCSpriteFrame* f);
    float delayUnits() const { return _delayUnits; }
    // Set this before the frame goes into an animation, because the animation reads the units at
    // the moment the frame is added.
    void setDelayUnits(float d) { _delayUnits = d; }
    NSDictionary* userInfo() const { return _userInfo.get(); }
    void setUserInfo(NSDictionary* u);

    CCAnimationFrame* copy() const override;
    std::string description() const override;

protected:
    // copy() makes its object through this, so a subclass that overrides it gets copies of its own
    // type.
    virtual CCAnimationFrame* newInstance() const { return new CCAnimationFrame(); }

    Ref<CCSpriteFrame> _spriteFrame;
    // Relative weight: a frame of 2 units stays twice as long as a frame of 1 in the same
    // animation.
    float _delayUnits = 0.f;
    // When null, CCAnimate posts no notification for the frame.
    Ref<NSDictionary> _userInfo;
};

// Holds the data only; the playing position is kept in CCAnimate, so several actions can share one
// animation. A change made here reaches all of them, though the duration and split times of an
// action stay as they were at its set-up.
class CCAnimation : public NSObject {
public:
    template <class T = CCAnimation>
    static T* animation() { return obelCreate<T>(); }
    // With the default delay of 0, duration() stays 0 until setDelayPerUnit() is called.
    template <class T = CCAnimation>
    static T* animationWithSpriteFrames(const std::vector<CCSpriteFrame*>& frames, float delay = 0.f) {
        return obelCreate<T>([&](T* a) { return a->initWithSpriteFrames(frames, delay); });
    }
    template <class T = CCAnimation>
    static T* animationWithSpriteFrames(NSArray* frames, float delay = 0.f) {
        return obelCreate<T>([&](T* a) { return a->initWithSpriteFrames(frames, delay); });
    }
    template <class T = CCAnimation>
    static T* animationWithAnimationFrames(NSArray* frames, float delayPerUnit, unsigned int loops) {
        return obelCreate<T>([&](T* a) { return a->initWithAnimationFrames(frames, delayPerUnit, loops); });
    }
    template <class T = CCAnimation>
    static T* animationWithAnimationFrames(const std::vector<CCAnimationFrame*>& frames, float delayPerUnit,
                                           unsigned int loops) {
        return obelCreate<T>([&](T* a) { return a->initWithAnimationFrames(frames, delayPerUnit, loops); });
    }
    // Older names.
    template <class T = CCAnimation>
    static T* animationWithFrames(NSArray* frames, float delay = 0.f) { return animationWithSpriteFrames<T>(frames, delay); }

    CCAnimation();
    ~CCAnimation() override;

    bool init() override;
    bool initWithSpriteFrames(const std::vector<CCSpriteFrame*>& frames, float delay = 0.f);
    bool initWithSpriteFrames(NSArray* frames, float delay = 0.f);  // nil → no frames
    // A null array gives an empty list, as with the sprite frame form.
    bool initWithAnimationFrames(NSArray* frames, float delayPerUnit, unsigned int loops);
    bool initWithAnimationFrames(const std::vector<CCAnimationFrame*>& frames, float delayPerUnit,
                                 unsigned int loops);
    bool initWithFrames(NSArray* frames, float delay = 0.f) { return initWithSpriteFrames(frames, delay); }

    void addSpriteFrame(CCSpriteFrame* frame);
    void addSpriteFrameWithFilename(const std::string& filename);
    void addSpriteFrameWithTexture(CCTexture2D* texture, const CGRect& rect);
    void addFrame(CCSpriteFrame* frame) { addSpriteFrame(frame); }
    void addFrameWithFilename(const std::string& filename) { addSpriteFrameWithFilename(filename); }
    void addFrameWithTexture(CCTexture2D* texture, const CGRect& rect) { addSpriteFrameWithTexture(texture, rect); }

    // Seconds of one loop: total delay units × delay per unit.
    float duration() const { return _totalDelayUnits * _delayPerUnit; }
    // The live array, not a copy. Add frames through addSpriteFrame(), which also counts their
    // units.
    NSMutableArray* frames() const { return _frames.get(); }
    void setFrames(NSMutableArray* frames);
    float totalDelayUnits() const { return _totalDelayUnits; }
    float delayPerUnit() const { return _delayPerUnit; }
    // Takes effect for actions initialised afterwards.
    void setDelayPerUnit(float d) { _delayPerUnit = d; }
    bool restoreOriginalFrame() const { return _restoreOriginalFrame; }
    // Set this before the action starts: CCAnimate saves the picture at the start and reads the
    // flag again when it stops.
    void setRestoreOriginalFrame(bool r) { _restoreOriginalFrame = r; }
    unsigned int loops() const { return _loops; }
    // CCAnimate reads the count at each step but fixes its duration at set-up. Going from 2 loops
    // to 4 during a 2 s action therefore plays 4 loops within the same 2 s.
    void setLoops(unsigned int l) { _loops = l; }

    CCAnimation* copy() const override;
    std::string description() const override;

protected:
    // Serves copy() in the same way as the method of this name in CCAnimationFrame.
    virtual CCAnimation* newInstance() const { return new CCAnimation(); }

    Ref<NSMutableArray> _frames;
    // Running sum of the units of the added frames, so duration() need not walk the list.
    float _totalDelayUnits = 0.f;
    float _delayPerUnit = 0.f;
    bool _restoreOriginalFrame = false;
    unsigned int _loops = 1;
};

// Progress transitions: one picture of the scene that changes is taken when the transition starts, put
// in a progress timer and wiped away (or in) over the other scene: radially, horizontally, vertically,
// from or to the centre.
//
//   director->replaceScene(CCTransitionProgressRadialCCW::transitionWithDuration(0.5f, next));
#pragma once

#include "transitions/CCTransition.h"

class CCProgressTimer;
class CCRenderTexture;
struct ccProgressLook;

// The tag of the progress node among the transition's children.
inline constexpr int kCCSceneRadial = 0xC001;

class CCTransitionProgress : public CCTransitionScene {
public:
    // Ends at once when no progress node can be made (the base class makes none, nor does a machine
    // without GL).
    void onEnter() override;
    void onExit() override;
    void sceneOrder() override;
    // The scene to take the picture of, and the percentages at the start and the end.
    virtual void setupTransition();
    virtual CCProgressTimer* progressTimerNodeWithRenderTexture(CCRenderTexture* texture);

protected:
    // A progress timer over the render texture's picture, set up as `look` says, centred in the window.
    CCProgressTimer* progressTimerOver(CCRenderTexture* texture, const ccProgressLook& look);

    float _to = 0.f;
    float _from = 0.f;
    CCScene* _sceneToBeModified = nullptr;  // not retained: one of the two scenes
};

class CCTransitionProgressRadialCCW : public CCTransitionProgress {
public:
    CC_TRANSITION_CLASS(CCTransitionProgressRadialCCW)
    CCProgressTimer* progressTimerNodeWithRenderTexture(CCRenderTexture* texture) override;
};
class CCTransitionProgressRadialCW : public CCTransitionProgress {
public:
    CC_TRANSITION_CLASS(CCTransitionProgressRadialCW)
    CCProgressTimer* progressTimerNodeWithRenderTexture(CCRenderTexture* texture) override;
};
class CCTransitionProgressHorizontal : public CCTransitionProgress {
public:
    CC_TRANSITION_CLASS(CCTransitionProgressHorizontal)
    CCProgressTimer* progressTimerNodeWithRenderTexture(CCRenderTexture* texture) override;
};
class CCTransitionProgressVertical : public CCTransitionProgress {
public:
    CC_TRANSITION_CLASS(CCTransitionProgressVertical)
    CCProgressTimer* progressTimerNodeWithRenderTexture(CCRenderTexture* texture) override;
};
// The incoming scene's picture grows from the centre over both scenes.
class CCTransitionProgressInOut : public CCTransitionProgress {
public:
    CC_TRANSITION_CLASS(CCTransitionProgressInOut)
    void sceneOrder() override;
    void setupTransition() override;
    CCProgressTimer* progressTimerNodeWithRenderTexture(CCRenderTexture* texture) override;
};
class CCTransitionProgressOutIn : public CCTransitionProgress {
public:
    CC_TRANSITION_CLASS(CCTransitionProgressOutIn)
    CCProgressTimer* progressTimerNodeWithRenderTexture(CCRenderTexture* texture) override;
};

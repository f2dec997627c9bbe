// Scene transitions: a scene that stands in for the running scene while it animates from the outgoing
// scene (the director's running scene when the transition is made) to the incoming one, then has the
// director replace it by the incoming scene.
//
//   CCScene* next = GameScene::node();
//   director->replaceScene(CCTransitionFade::transitionWithDuration(0.5f, next, ccc3(0, 0, 0)));
//
// The director sends no enter or exit messages across a transition: the transition forwards them (the
// incoming scene gets `onEnter` at the start and `onEnterTransitionDidFinish` at the end, the outgoing
// scene `onExitTransitionDidStart` at the start and `onExit` at the end, and `cleanup` only when the
// director asked for it). Touch dispatch is off from the transition's `onEnter` to its `onExit`.
// A transition whose incoming scene is missing or is the running scene is refused (nullptr); one made
// with no scene running animates over an empty outgoing scene.
#pragma once

#include "nodes/CCScene.h"
#include "support/ccTypes.h"

class CCActionInterval;
class CCFiniteTimeAction;
class CCRenderTexture;
class CCProgressTimer;

// The tag of the fading layers of CCTransitionFade and CCTransitionCrossFade.
inline constexpr int kSceneFade = static_cast<int>(0xFADEFADEu);

// The two turning directions of the flip transitions.
enum tOrientation {
    kOrientationLeftOver = 0,
    kOrientationRightOver = 1,
    kOrientationUpOver = 0,
    kOrientationDownOver = 1,
};

// Wraps a transition's action in its easing.
class CCTransitionEaseScene {
public:
    virtual ~CCTransitionEaseScene() = default;
    virtual CCActionInterval* easeActionWithAction(CCActionInterval* action) = 0;
};

// Declares a subclass's own class constructor, so `CCTransitionFlipX::transitionWithDuration(…)` builds
// a CCTransitionFlipX (the inherited template would build the base class).
#define CC_TRANSITION_CLASS(Name)                                                           \
    static Name* transitionWithDuration(float t, CCScene* scene) {                          \
        return CCTransitionScene::transitionWithDuration<Name>(t, scene);                   \
    }
#define CC_TRANSITION_ORIENTED_CLASS(Name)                                                  \
    CC_TRANSITION_CLASS(Name)                                                               \
    static Name* transitionWithDuration(float t, CCScene* scene, int orientation) {         \
        return CCTransitionSceneOriented::transitionWithDuration<Name>(t, scene, orientation); \
    }

class CCTransitionScene : public CCScene {
public:
    template <class T = CCTransitionScene>
    static T* transitionWithDuration(float t, CCScene* scene) {
        return obelCreate<T>([&](T* o) { return o->initWithDuration(t, scene); });
    }

    CCTransitionScene();
    ~CCTransitionScene() override;

    bool init() override { return false; }
    virtual bool initWithDuration(float t, CCScene* scene);
    bool isTransition() const override { return true; }

    // Which scene is drawn on top; subclasses set their own order.
    virtual void sceneOrder();
    // Draws both scenes in the order of `isInSceneOnTop`.
    void draw() override;
    // The end of the animation: resets both scenes and schedules the hand-over for the next tick.
    void finish();
    // Asks the director to replace the transition by the incoming scene.
    void setNewScene(float dt);
    void hideOutShowIn();
    void onEnter() override;
    void onExit() override;
    void cleanup() override;

    CCScene* inScene() const { return _inScene; }
    CCScene* outScene() const { return _outScene; }
    float duration() const { return _duration; }
    bool isInSceneOnTop() const { return _inSceneOnTop; }

protected:
    // A call of `finish` on this transition, as an action step.
    CCFiniteTimeAction* finishAction();
    CGSize winSize() const;

    Ref<CCScene> _inScene;
    Ref<CCScene> _outScene;
    float _duration = 0.f;
    bool _inSceneOnTop = true;
    bool _sendCleanupToScene = false;
    bool _handedOver = false;  // `setNewScene` has run: the director was asked for the incoming scene
    bool _outScenePlaceholder = false;  // no scene was running: `_outScene` is an empty stand-in
};

// A transition with one of two turning directions.
class CCTransitionSceneOriented : public CCTransitionScene {
public:
    template <class T = CCTransitionSceneOriented>
    static T* transitionWithDuration(float t, CCScene* scene, int orientation) {
        return obelCreate<T>([&](T* o) { return o->initWithDuration(t, scene, orientation); });
    }
    using CCTransitionScene::initWithDuration;
    virtual bool initWithDuration(float t, CCScene* scene, int orientation);
    int orientation() const { return _orientation; }

protected:
    int _orientation = 0;
};

// Both scenes shrink and spin; the incoming one grows back.
class CCTransitionRotoZoom : public CCTransitionScene {
public:
    CC_TRANSITION_CLASS(CCTransitionRotoZoom)
    void onEnter() override;
};

// The outgoing scene shrinks and jumps away, the incoming one jumps in and grows.
class CCTransitionJumpZoom : public CCTransitionScene {
public:
    CC_TRANSITION_CLASS(CCTransitionJumpZoom)
    void onEnter() override;
};

// The incoming scene moves in from the left over the outgoing one.
class CCTransitionMoveInL : public CCTransitionScene, public CCTransitionEaseScene {
public:
    CC_TRANSITION_CLASS(CCTransitionMoveInL)
    void onEnter() override;
    virtual void initScenes();
    virtual CCActionInterval* action();
    CCActionInterval* easeActionWithAction(CCActionInterval* action) override;
};
class CCTransitionMoveInR : public CCTransitionMoveInL {
public:
    CC_TRANSITION_CLASS(CCTransitionMoveInR)
    void initScenes() override;
};
class CCTransitionMoveInT : public CCTransitionMoveInL {
public:
    CC_TRANSITION_CLASS(CCTransitionMoveInT)
    void initScenes() override;
};
class CCTransitionMoveInB : public CCTransitionMoveInL {
public:
    CC_TRANSITION_CLASS(CCTransitionMoveInB)
    void initScenes() override;
};

// Both scenes slide together; the incoming one comes in from the left.
class CCTransitionSlideInL : public CCTransitionScene, public CCTransitionEaseScene {
public:
    CC_TRANSITION_CLASS(CCTransitionSlideInL)
    void sceneOrder() override;
    void onEnter() override;
    virtual void initScenes();
    virtual CCActionInterval* action();
    CCActionInterval* easeActionWithAction(CCActionInterval* action) override;
};
class CCTransitionSlideInR : public CCTransitionSlideInL {
public:
    CC_TRANSITION_CLASS(CCTransitionSlideInR)
    void sceneOrder() override;
    void initScenes() override;
    CCActionInterval* action() override;
};
class CCTransitionSlideInT : public CCTransitionSlideInL {
public:
    CC_TRANSITION_CLASS(CCTransitionSlideInT)
    void sceneOrder() override;
    void initScenes() override;
    CCActionInterval* action() override;
};
class CCTransitionSlideInB : public CCTransitionSlideInL {
public:
    CC_TRANSITION_CLASS(CCTransitionSlideInB)
    void sceneOrder() override;
    void initScenes() override;
    CCActionInterval* action() override;
};

// The outgoing scene shrinks while the incoming one grows.
class CCTransitionShrinkGrow : public CCTransitionScene, public CCTransitionEaseScene {
public:
    CC_TRANSITION_CLASS(CCTransitionShrinkGrow)
    void onEnter() override;
    CCActionInterval* easeActionWithAction(CCActionInterval* action) override;
};

// The outgoing scene turns edge-on, then the incoming one turns from edge-on to flat.
class CCTransitionFlipX : public CCTransitionSceneOriented {
public:
    CC_TRANSITION_ORIENTED_CLASS(CCTransitionFlipX)
    void onEnter() override;
};
class CCTransitionFlipY : public CCTransitionSceneOriented {
public:
    CC_TRANSITION_ORIENTED_CLASS(CCTransitionFlipY)
    void onEnter() override;
};
class CCTransitionFlipAngular : public CCTransitionSceneOriented {
public:
    CC_TRANSITION_ORIENTED_CLASS(CCTransitionFlipAngular)
    void onEnter() override;
};
// The flips with a zoom out and back in.
class CCTransitionZoomFlipX : public CCTransitionSceneOriented {
public:
    CC_TRANSITION_ORIENTED_CLASS(CCTransitionZoomFlipX)
    void onEnter() override;
};
class CCTransitionZoomFlipY : public CCTransitionSceneOriented {
public:
    CC_TRANSITION_ORIENTED_CLASS(CCTransitionZoomFlipY)
    void onEnter() override;
};
class CCTransitionZoomFlipAngular : public CCTransitionSceneOriented {
public:
    CC_TRANSITION_ORIENTED_CLASS(CCTransitionZoomFlipAngular)
    void onEnter() override;
};

// Fades to a colour, swaps the scenes, fades back.
class CCTransitionFade : public CCTransitionScene {
public:
    template <class T = CCTransitionFade>
    static T* transitionWithDuration(float t, CCScene* scene, ccColor3B color) {
        return obelCreate<T>([&](T* o) { return o->initWithDuration(t, scene, color); });
    }
    template <class T = CCTransitionFade>
    static T* transitionWithDuration(float t, CCScene* scene) {
        return CCTransitionScene::transitionWithDuration<T>(t, scene);
    }
    // Black.
    bool initWithDuration(float t, CCScene* scene) override;
    virtual bool initWithDuration(float t, CCScene* scene, ccColor3B color);
    void onEnter() override;
    void onExit() override;
    ccColor4B color() const { return _color; }

protected:
    ccColor4B _color{0, 0, 0, 0};
};

// The picture of the outgoing scene fades away over a still picture of the incoming one.
class CCTransitionCrossFade : public CCTransitionScene {
public:
    CC_TRANSITION_CLASS(CCTransitionCrossFade)
    void draw() override {}
    void onEnter() override;
    void onExit() override;
};

// The outgoing scene's tiles turn off in a shuffled order.
class CCTransitionTurnOffTiles : public CCTransitionScene, public CCTransitionEaseScene {
public:
    CC_TRANSITION_CLASS(CCTransitionTurnOffTiles)
    void sceneOrder() override;
    void onEnter() override;
    CCActionInterval* easeActionWithAction(CCActionInterval* action) override;
};

// The picture splits into three columns (rows) that slide apart, the scenes swap, and they slide back.
class CCTransitionSplitCols : public CCTransitionScene, public CCTransitionEaseScene {
public:
    CC_TRANSITION_CLASS(CCTransitionSplitCols)
    void onEnter() override;
    virtual CCActionInterval* action();
    CCActionInterval* easeActionWithAction(CCActionInterval* action) override;
};
class CCTransitionSplitRows : public CCTransitionSplitCols {
public:
    CC_TRANSITION_CLASS(CCTransitionSplitRows)
    CCActionInterval* action() override;
};

// The outgoing scene's tiles fade away from one corner or edge.
class CCTransitionFadeTR : public CCTransitionScene, public CCTransitionEaseScene {
public:
    CC_TRANSITION_CLASS(CCTransitionFadeTR)
    void sceneOrder() override;
    void onEnter() override;
    virtual CCActionInterval* actionWithSize(CGSize size);
    CCActionInterval* easeActionWithAction(CCActionInterval* action) override;
};
class CCTransitionFadeBL : public CCTransitionFadeTR {
public:
    CC_TRANSITION_CLASS(CCTransitionFadeBL)
    CCActionInterval* actionWithSize(CGSize size) override;
};
class CCTransitionFadeUp : public CCTransitionFadeTR {
public:
    CC_TRANSITION_CLASS(CCTransitionFadeUp)
    CCActionInterval* actionWithSize(CGSize size) override;
};
class CCTransitionFadeDown : public CCTransitionFadeTR {
public:
    CC_TRANSITION_CLASS(CCTransitionFadeDown)
    CCActionInterval* actionWithSize(CGSize size) override;
};

/*
 * Animates the change from the director's running scene to an incoming one, then has the director
 * replace the transition by the latter. Initialisation records both scenes and their draw order;
 * on entry the base class passes enter and exit messages on, and the subclass then starts actions
 * on the scenes, on an overlay layer or on the transition itself. One action sequence ends in
 * finish(), which resets the scenes and schedules setNewScene() for the hand-over. A subclass must
 * call the base onEnter() before starting its actions and must reach finish(), since touch
 * dispatch stays off until the transition exits.
 */
#include "transitions/CCTransition.h"

#include <cstdio>

#include "actions/CCActionCamera.h"
#include "actions/CCActionEase.h"
#include "actions/CCActionGrid.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTiledGrid.h"
#include "actions/CCActionTransform.h"
#include "director/CCDirector.h"
#include "effects/CCRenderTexture.h"
#include "nodes/CCCamera.h"
#include "nodes/CCLayer.h"
#include "nodes/CCTouchDispatcher.h"
#include "platform/GL.h"
#include "platform/SystemLog.h"
#include "sprites/CCSprite.h"

namespace {

CCFiniteTimeAction* seq(std::initializer_list<CCFiniteTimeAction*> list) { return CCSequence::actions(list); }

// Brings a scene back to its resting state after an animation has left it moved, scaled, turned or
// seen through an orbited camera. Without this the incoming scene could go on running with
// leftovers of its entrance, and the outgoing one could come back shrunk.
void resetScene(CCScene* s, bool visible) {
    if (!s) return;
    s->setVisible(visible);
    s->setPosition(CGPoint(0, 0));
    s->setScale(1.0f);
    s->setRotation(0);
    s->camera()->restore();
}

// Runs an action on a scene that may be missing (a transition made with no running scene).
void run(CCScene* s, CCFiniteTimeAction* action) {
    if (s && action) s->runAction(action);
}

// The tile grid of the tile transitions: 12 rows, as many columns as the window's aspect gives.
CGSize tileGridSize(CGSize win) {
    // The column count is cut to a whole number: a 480 x 320 window has aspect 1.5 and gives 18
    // columns, 568 x 320 gives 21.3 and so 21. A window of zero height counts as square, 12 x 12,
    // which avoids the division by zero.
    const float aspect = win.height > 0 ? win.width / win.height : 1.f;
    return CGSize(static_cast<float>(static_cast<int>(12 * aspect)), 12);
}

}  // namespace

// ---- CCTransitionScene -----------------------------------------------------------------------------

CCTransitionScene::CCTransitionScene() = default;
CCTransitionScene::~CCTransitionScene() = default;

bool CCTransitionScene::initWithDuration(float t, CCScene* scene) {
    // The call is qualified because this class overrides init() to return false; a plain init()
    // here would refuse the transition.
    if (!CCScene::init()) return false;
    CCDirector* director = CCDirector::sharedDirector();
    // A transition to nothing would never hand over (touches would stay off for good), and one to the
    // running scene would send that scene its enter messages a second time while it runs.
    if (!scene) {
        platform::systemLogf("%s: no incoming scene; transition refused", className().c_str());
        return false;
    }
    if (scene == director->runningScene()) {
        platform::systemLogf("%s: the incoming scene is the running scene; transition refused",
                     className().c_str());
        return false;
    }
    _duration = t;
    _inScene = scene;
    _outScene = director->runningScene();
    // With no scene running, an empty scene stands in for the outgoing one, so the actions that end
    // the transition have a scene to run on.
    _outScenePlaceholder = !_outScene;
    if (_outScenePlaceholder) _outScene = CCScene::node();
    // Virtual, and called here rather than in the constructor, so that a subclass's own order
    // applies before the first draw.
    sceneOrder();
    return true;
}

void CCTransitionScene::sceneOrder() { _inSceneOnTop = true; }

// The two scenes are not children of the transition, so the normal child traversal does not reach
// them; they are visited by hand, the lower one first. Children of the transition with a positive
// z, such as the fade layer, come after this and cover both.
void CCTransitionScene::draw() {
    CCScene::draw();
    CCScene* first = _inSceneOnTop ? _outScene.get() : _inScene.get();
    CCScene* second = _inSceneOnTop ? _inScene.get() : _outScene.get();
    if (first) first->visit();
    if (second) second->visit();
}

CCFiniteTimeAction* CCTransitionScene::finishAction() {
    return CCCallFunc::actionWithTarget(this, callfunc_selector(CCTransitionScene::finish));
}

CGSize CCTransitionScene::winSize() const { return CCDirector::sharedDirector()->winSize(); }

// Leaves the incoming scene visible and the outgoing one hidden, both at rest. It is normally
// called from inside a running action, so the scene change is put off to a scheduled call instead
// of being made in the middle of that action's step.
void CCTransitionScene::finish() {
    resetScene(_inScene, true);
    resetScene(_outScene, false);
    schedule(schedule_selector(CCTransitionScene::setNewScene), 0);
}

void CCTransitionScene::setNewScene(float) {
    // An interval of 0 means a call on each tick, so the timer is removed first; otherwise a
    // further tick could ask for the replacement again.
    unschedule(schedule_selector(CCTransitionScene::setNewScene));
    CCDirector* director = CCDirector::sharedDirector();
    // Read before replaceScene(), so that a change that call makes to the director's flag does not
    // affect how the outgoing scene is treated.
    _sendCleanupToScene = director->sendCleanupToScene();
    // Set before the director is asked, so that a cleanup() caused by the replacement already
    // counts as a normal end and not as a transition cut short.
    _handedOver = true;
    // The director's stack lets go of this transition here; it stays alive as the running scene.
    director->replaceScene(_inScene);
    // finish() hid the outgoing scene. Whoever still holds it, for instance to return to it later,
    // would otherwise get it back invisible.
    if (_outScene) _outScene->setVisible(true);
}

// The swap in the middle of an animation, used as an action step. Unlike finish() it leaves
// position, scale and camera alone, so a running effect can continue across it.
void CCTransitionScene::hideOutShowIn() {
    if (_inScene) _inScene->setVisible(true);
    if (_outScene) _outScene->setVisible(false);
}

// Both scenes have had their messages when this returns, so actions that a subclass starts
// afterwards run on scenes that are already live. The incoming scene is entered here, before the
// animation, and so updates while it is being shown.
void CCTransitionScene::onEnter() {
    CCScene::onEnter();
    if (CCTouchDispatcher* touches = CCDirector::sharedDirector()->touchDispatcher())
        touches->setDispatchEvents(false);
    if (_outScenePlaceholder)
        _outScene->onEnter();  // it never ran: its actions need it running
    else if (_outScene)
        _outScene->onExitTransitionDidStart();
    if (_inScene) _inScene->onEnter();
}

void CCTransitionScene::onExit() {
    CCScene::onExit();
    if (CCTouchDispatcher* touches = CCDirector::sharedDirector()->touchDispatcher())
        touches->setDispatchEvents(true);
    if (_outScene) _outScene->onExit();
    if (_inScene) _inScene->onEnterTransitionDidFinish();
}

void CCTransitionScene::cleanup() {
    CCScene::cleanup();
    // A transition cut short (replaced, or the director ended, before its hand-over) is cleaned up because
    // it is left for good, and so is its outgoing scene: nothing runs that scene again, so its actions and
    // timers go now rather than when its nodes are freed.
    const bool cutShort = !_handedOver;
    // After a hand-over the director's flag decides: set, the outgoing scene is cleaned up; clear,
    // it keeps its actions and timers for a later return. Without a hand-over it is cleaned up
    // whatever the flag says.
    if ((_sendCleanupToScene || cutShort) && _outScene) _outScene->cleanup();
}

bool CCTransitionSceneOriented::initWithDuration(float t, CCScene* scene, int orientation) {
    if (!CCTransitionScene::initWithDuration(t, scene)) return false;
    _orientation = orientation;
    return true;
}

// ---- Rotate-zoom, jump-zoom ------------------------------------------------------------------------

void CCTransitionRotoZoom::onEnter() {
    CCTransitionScene::onEnter();
    const float d = _duration;
    if (_inScene) {
        // Tiny but not zero: the reversed action multiplies the scale by 1000, which takes 0.001
        // to 1, whereas a scale of 0 would stay 0.
        _inScene->setScale(0.001f);
        _inScene->setAnchorPoint(CGPoint(0.5f, 0.5f));
    }
    if (_outScene) {
        _outScene->setScale(1.0f);
        _outScene->setAnchorPoint(CGPoint(0.5f, 0.5f));
    }
    // Shrink and spin for half the time, then wait for the other half. Reversed, the wait comes
    // first, so one description serves both scenes in turn: with a duration of 1 s the outgoing
    // scene moves from 0 to 0.5 s and the incoming one from 0.5 to 1 s, unwinding two full turns
    // of 720 degrees.
    auto* rotozoom = static_cast<CCActionInterval*>(
        seq({CCSpawn::actions({CCScaleBy::actionWithDuration(d / 2, 0.001f), CCRotateBy::actionWithDuration(d / 2, 720)}),
             CCDelayTime::actionWithDuration(d / 2)}));
    run(_outScene, rotozoom);
    run(_inScene, seq({rotozoom->reverse(), finishAction()}));
}

void CCTransitionJumpZoom::onEnter() {
    CCTransitionScene::onEnter();
    const CGSize s = winSize();
    const float d = _duration;
    // The incoming scene waits one window width to the right at half size, which is where its own
    // jump to the left has to start to end at x = 0.
    if (_inScene) {
        _inScene->setScale(0.5f);
        _inScene->setPosition(CGPoint(s.width, 0));
        _inScene->setAnchorPoint(CGPoint(0.5f, 0.5f));
    }
    if (_outScene) _outScene->setAnchorPoint(CGPoint(0.5f, 0.5f));
    // Each scene gets its own jump: one action object runs on one target at a time.
    auto jump = [&] { return CCJumpBy::actionWithDuration(d / 4, CGPoint(-s.width, 0), s.width / 4, 2); };
    // Four equal quarters: for a duration of 2 s the outgoing scene shrinks until 0.5 s and jumps
    // out until 1 s, then the incoming one jumps in until 1.5 s and grows until 2 s. In a window
    // 480 wide each jump covers 480 to the left in two hops 120 high.
    run(_outScene, seq({CCScaleTo::actionWithDuration(d / 4, 0.5f), jump()}));
    run(_inScene, seq({CCDelayTime::actionWithDuration(d / 2),
                       seq({jump(), CCScaleTo::actionWithDuration(d / 4, 1.0f)}), finishAction()}));
}

// ---- Move-in ---------------------------------------------------------------------------------------

void CCTransitionMoveInL::onEnter() {
    // Shared by the four move-in directions. Only the incoming scene moves, from wherever the
    // virtual initScenes() puts it, while the outgoing one stays still beneath it.
    CCTransitionScene::onEnter();
    initScenes();
    run(_inScene, seq({easeActionWithAction(action()), finishAction()}));
}

void CCTransitionMoveInL::initScenes() {
    if (_inScene) _inScene->setPosition(CGPoint(-winSize().width, 0));
}
void CCTransitionMoveInR::initScenes() {
    if (_inScene) _inScene->setPosition(CGPoint(winSize().width, 0));
}
void CCTransitionMoveInT::initScenes() {
    if (_inScene) _inScene->setPosition(CGPoint(0, winSize().height));
}
void CCTransitionMoveInB::initScenes() {
    if (_inScene) _inScene->setPosition(CGPoint(0, -winSize().height));
}

// Moves to an absolute place, the origin, so the same action works from all four starting sides
// and the other directions need to override just initScenes().
CCActionInterval* CCTransitionMoveInL::action() { return CCMoveTo::actionWithDuration(_duration, CGPoint(0, 0)); }

CCActionInterval* CCTransitionMoveInL::easeActionWithAction(CCActionInterval* action) {
    return CCEaseOut::actionWithAction(action, 2.0f);
}

// ---- Slide-in --------------------------------------------------------------------------------------

void CCTransitionSlideInL::sceneOrder() { _inSceneOnTop = false; }
// The scenes overlap by half a unit while they slide, and the order decides which of them shows in
// that strip.
void CCTransitionSlideInR::sceneOrder() { _inSceneOnTop = true; }
void CCTransitionSlideInT::sceneOrder() { _inSceneOnTop = false; }
void CCTransitionSlideInB::sceneOrder() { _inSceneOnTop = true; }

void CCTransitionSlideInL::onEnter() {
    // Shared by the four slide directions. action() is called once per scene, because each scene
    // needs an action object of its own; equal distance, duration and easing keep the two edge to
    // edge. The outgoing scene carries the finishing step.
    CCTransitionScene::onEnter();
    initScenes();
    run(_inScene, easeActionWithAction(action()));
    run(_outScene, seq({easeActionWithAction(action()), finishAction()}));
}

void CCTransitionSlideInL::initScenes() {
    // Half a unit less than the full width, so that the scenes overlap slightly and no gap opens
    // between them. At a width of 480 the incoming scene starts at -479.5 and its right edge lies
    // at 0.5, just inside the outgoing scene.
    if (_inScene) _inScene->setPosition(CGPoint(-(winSize().width - 0.5f), 0));
}
void CCTransitionSlideInR::initScenes() {
    if (_inScene) _inScene->setPosition(CGPoint(winSize().width - 0.5f, 0));
}
void CCTransitionSlideInT::initScenes() {
    if (_inScene) _inScene->setPosition(CGPoint(0, winSize().height - 0.5f));
}
void CCTransitionSlideInB::initScenes() {
    if (_inScene) _inScene->setPosition(CGPoint(0, -(winSize().height - 0.5f)));
}

CCActionInterval* CCTransitionSlideInL::action() {
    // A relative move, since it is applied to two scenes with different starting points: at a
    // width of 480 it takes the incoming scene from -479.5 to 0 and the outgoing one from 0 to
    // 479.5. The distance must match the offset in initScenes(), or the incoming scene stops off
    // the origin.
    return CCMoveBy::actionWithDuration(_duration, CGPoint(winSize().width - 0.5f, 0));
}
CCActionInterval* CCTransitionSlideInR::action() {
    return CCMoveBy::actionWithDuration(_duration, CGPoint(-(winSize().width - 0.5f), 0));
}
CCActionInterval* CCTransitionSlideInT::action() {
    return CCMoveBy::actionWithDuration(_duration, CGPoint(0, -(winSize().height - 0.5f)));
}
CCActionInterval* CCTransitionSlideInB::action() {
    return CCMoveBy::actionWithDuration(_duration, CGPoint(0, winSize().height - 0.5f));
}

CCActionInterval* CCTransitionSlideInL::easeActionWithAction(CCActionInterval* action) {
    return CCEaseOut::actionWithAction(action, 2.0f);
}

// ---- Shrink-grow -----------------------------------------------------------------------------------

void CCTransitionShrinkGrow::onEnter() {
    CCTransitionScene::onEnter();
    // The anchors differ so that the scenes do not scale about the same point: the incoming one
    // grows about a point two thirds across the window, the outgoing one shrinks about a point one
    // third across.
    if (_inScene) {
        _inScene->setScale(0.001f);
        _inScene->setAnchorPoint(CGPoint(2 / 3.0f, 0.5f));
    }
    if (_outScene) {
        _outScene->setScale(1.0f);
        _outScene->setAnchorPoint(CGPoint(1 / 3.0f, 0.5f));
    }
    run(_inScene, easeActionWithAction(CCScaleTo::actionWithDuration(_duration, 1.0f)));
    // The outgoing scene stops at a hundredth of its size; finish() then hides it and restores its
    // scale to 1.
    run(_outScene, seq({easeActionWithAction(CCScaleTo::actionWithDuration(_duration, 0.01f)), finishAction()}));
}

CCActionInterval* CCTransitionShrinkGrow::easeActionWithAction(CCActionInterval* action) {
    return CCEaseOut::actionWithAction(action, 2.0f);
}

// ---- Flips and zoom-flips --------------------------------------------------------------------------

namespace {

// Angles in degrees. deltaZ is shared by both scenes, so the second half of the flip carries on in
// the direction of the first; the azimuths set the axis of the turn for each scene and stay
// constant during it.
struct FlipAngles {
    float inAngleZ, deltaZ, inAzimuth, outAzimuth;
};

// The zenith run of a flip: when `turnsUp` holds, the out scene turns 0 → 90 and the in scene
// 270 → 360, otherwise 0 → -90 and 90 → 0.
FlipAngles flipAngles(bool turnsUp, float inAzimuth, float outAzimuth) {
    // Either way the incoming scene starts edge-on and ends flat: 270 + 90 = 360, which looks the
    // same as 0, and 90 - 90 = 0.
    return turnsUp ? FlipAngles{270, 90, inAzimuth, outAzimuth} : FlipAngles{90, -90, inAzimuth, outAzimuth};
}

// Half the duration, at a constant radius of 1 and a fixed azimuth: just the zenith angle changes.
CCActionInterval* inOrbit(float d, const FlipAngles& a) {
    return CCOrbitCamera::actionWithDuration(d / 2, 1, 0, a.inAngleZ, a.deltaZ, a.inAzimuth, 0);
}

// Starts from 0, the flat view, and ends edge-on at 90 or -90, the point at which the scenes can
// be exchanged unnoticed.
CCActionInterval* outOrbit(float d, const FlipAngles& a) {
    return CCOrbitCamera::actionWithDuration(d / 2, 1, 0, 0, a.deltaZ, a.outAzimuth, 0);
}

}  // namespace

// Writes onEnter() for one flip class. The arguments are pasted into the member function, so a
// condition on _orientation is evaluated when the transition enters. Both sequences last the full
// duration: the outgoing scene turns, hides and waits, while the incoming one waits hidden, shows
// and turns, then finishes. The zoom macro further down adds a scale to 0.5 to the first turn and
// one back to 1 to the second.
#define CC_FLIP_ON_ENTER(Class, TurnsUp, InAzimuth, OutAzimuth)                                                 \
    void Class::onEnter() {                                                                                     \
        CCTransitionSceneOriented::onEnter();                                                                   \
        if (_inScene) _inScene->setVisible(false);                                                              \
        const FlipAngles a = flipAngles(TurnsUp, InAzimuth, OutAzimuth);                                        \
        const float d = _duration;                                                                              \
        run(_inScene, seq({CCDelayTime::actionWithDuration(d / 2), CCShow::action(), inOrbit(d, a), finishAction()})); \
        run(_outScene, seq({outOrbit(d, a), CCHide::action(), CCDelayTime::actionWithDuration(d / 2)}));       \
    }

// With orientation 1 the outgoing scene turns 0 to 90 and the incoming one 270 to 360; with 0 they
// turn 0 to -90 and 90 to 0.
CC_FLIP_ON_ENTER(CCTransitionFlipX, _orientation == 1, 0, 0)
CC_FLIP_ON_ENTER(CCTransitionFlipY, _orientation == 0, 90, 90)
CC_FLIP_ON_ENTER(CCTransitionFlipAngular, _orientation == 1, -45, 45)
#undef CC_FLIP_ON_ENTER

#define CC_ZOOM_FLIP_ON_ENTER(Class, TurnsUp, InAzimuth, OutAzimuth)                                           \
    void Class::onEnter() {                                                                                     \
        CCTransitionSceneOriented::onEnter();                                                                   \
        if (_inScene) {                                                                                         \
            _inScene->setVisible(false);                                                                        \
            _inScene->setScale(0.5f);                                                                           \
        }                                                                                                       \
        const FlipAngles a = flipAngles(TurnsUp, InAzimuth, OutAzimuth);                                        \
        const float d = _duration;                                                                              \
        run(_inScene, seq({CCDelayTime::actionWithDuration(d / 2),                                              \
                           CCSpawn::actions({inOrbit(d, a), CCScaleTo::actionWithDuration(d / 2, 1.0f), CCShow::action()}), \
                           finishAction()}));                                                                   \
        run(_outScene, seq({CCSpawn::actions({outOrbit(d, a), CCScaleTo::actionWithDuration(d / 2, 0.5f)}),     \
                            CCHide::action(), CCDelayTime::actionWithDuration(d / 2)}));                        \
    }

CC_ZOOM_FLIP_ON_ENTER(CCTransitionZoomFlipX, _orientation == 1, 0, 0)
CC_ZOOM_FLIP_ON_ENTER(CCTransitionZoomFlipY, _orientation == 0, 90, 90)
CC_ZOOM_FLIP_ON_ENTER(CCTransitionZoomFlipAngular, _orientation == 0, -45, 45)
#undef CC_ZOOM_FLIP_ON_ENTER

// ---- Fade, cross-fade ------------------------------------------------------------------------------

bool CCTransitionFade::initWithDuration(float t, CCScene* scene) { return initWithDuration(t, scene, ccc3(0, 0, 0)); }

// The colour is kept with alpha 0, so the layer made from it starts out transparent and the
// fade-in has no visible jump. The two-argument form comes through here with black.
bool CCTransitionFade::initWithDuration(float t, CCScene* scene, ccColor3B color) {
    _color = ccc4(color.r, color.g, color.b, 0);
    // The qualified call matters: an unqualified one would pick this class's two-argument
    // override, which calls back into this function without end.
    return CCTransitionScene::initWithDuration(t, scene);
}

void CCTransitionFade::onEnter() {
    CCTransitionScene::onEnter();
    CCLayerColor* layer = CCLayerColor::layerWithColor(_color);
    // The incoming scene is drawn on top by default, so it has to be hidden for the outgoing one
    // to be seen during the first half.
    if (_inScene) _inScene->setVisible(false);
    // Without a layer there is no sequence to reach finish(), so it is called directly; otherwise
    // the transition would never hand over and touches would stay off.
    if (!layer) {
        hideOutShowIn();
        finish();
        return;
    }
    addChild(layer, 2, kSceneFade);
    const float d = _duration;
    // The scenes are swapped halfway, when the layer is fully opaque and hides the change: for a
    // duration of 1 s it covers the window at 0.5 s and is clear again at 1 s.
    layer->runAction(seq({CCFadeIn::actionWithDuration(d / 2),
                          CCCallFunc::actionWithTarget(this, callfunc_selector(CCTransitionScene::hideOutShowIn)),
                          CCFadeOut::actionWithDuration(d / 2), finishAction()}));
}

void CCTransitionFade::onExit() {
    CCTransitionScene::onExit();
    // Removed with cleanup, which also stops the layer's actions, whose callbacks point at this
    // transition.
    removeChildByTag(kSceneFade, true);
}

void CCTransitionCrossFade::onEnter() {
    CCTransitionScene::onEnter();
    const CGSize s = winSize();
    CCLayerColor* layer = CCLayerColor::layerWithColor(ccc4(0, 0, 0, 0));
    CCRenderTexture* inTexture =
        CCRenderTexture::renderTextureWithWidth(static_cast<int>(s.width), static_cast<int>(s.height));
    CCRenderTexture* outTexture =
        CCRenderTexture::renderTextureWithWidth(static_cast<int>(s.width), static_cast<int>(s.height));
    if (!layer || !inTexture || !outTexture) {
        // No pictures can be taken (no GL): hand over at once.
        hideOutShowIn();
        finish();
        return;
    }
    const CGPoint centre(s.width / 2, s.height / 2);
    for (CCRenderTexture* rt : {inTexture, outTexture}) {
        rt->sprite()->setAnchorPoint(CGPoint(0.5f, 0.5f));
        rt->setPosition(centre);
        rt->setAnchorPoint(CGPoint(0.5f, 0.5f));
        // A render texture is as large as its picture, so its anchor puts its origin at the window's
        // origin: the picture's centre goes to the middle of the node for it to cover the window.
        rt->sprite()->setPosition(centre);
    }
    // Each scene is drawn once into its texture. This comes after the base onEnter(), so the
    // incoming scene has been entered by the time its picture is taken. The class's own draw() is
    // empty, so from here on these still pictures are what appears.
    inTexture->begin();
    if (_inScene) _inScene->visit();
    inTexture->end();
    outTexture->begin();
    if (_outScene) _outScene->visit();
    outTexture->end();
    // The incoming picture is added at full strength to what lies beneath it; the outgoing one is
    // mixed over it by its alpha. At an opacity of about half, the window shows roughly half of
    // each.
    inTexture->sprite()->setBlendFunc(ccBlendFunc{GL_ONE, GL_ONE});
    outTexture->sprite()->setBlendFunc(ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
    // The order of adding is the order of drawing: the incoming picture goes below, the outgoing
    // one above, and the upper one alone fades.
    layer->addChild(inTexture);
    layer->addChild(outTexture);
    inTexture->sprite()->setOpacity(255);
    outTexture->sprite()->setOpacity(255);
    outTexture->sprite()->runAction(
        seq({CCFadeTo::actionWithDuration(_duration, 0),
             CCCallFunc::actionWithTarget(this, callfunc_selector(CCTransitionScene::hideOutShowIn)), finishAction()}));
    // The fade was given to a sprite outside the running scene tree, where actions wait; adding
    // the layer to the running transition enters its children and sets the fade going.
    addChild(layer, 2, kSceneFade);
}

void CCTransitionCrossFade::onExit() {
    // The layer and its two pictures go before the base class sends the closing messages to the
    // scenes.
    removeChildByTag(kSceneFade, true);
    CCTransitionScene::onExit();
}

// ---- Tile transitions ------------------------------------------------------------------------------

void CCTransitionTurnOffTiles::sceneOrder() { _inSceneOnTop = false; }

// The outgoing scene is drawn on top, so tiles that have turned off reveal the live incoming scene
// behind them.
void CCTransitionTurnOffTiles::onEnter() {
    CCTransitionScene::onEnter();
    auto* toff = CCTurnOffTiles::actionWithDuration(_duration, tileGridSize(winSize()));
    // finish() merely schedules the hand-over, so another step can follow it: CCStopGrid takes the
    // grid effect off the outgoing scene, which may be shown again later.
    run(_outScene, seq({easeActionWithAction(toff), finishAction(), CCStopGrid::action()}));
}

// No easing: the action goes through unchanged, and the call remains as a hook for subclasses.
CCActionInterval* CCTransitionTurnOffTiles::easeActionWithAction(CCActionInterval* action) { return action; }

void CCTransitionSplitCols::onEnter() {
    CCTransitionScene::onEnter();
    if (_inScene) _inScene->setVisible(false);
    CCActionInterval* split = action();
    auto* s = static_cast<CCActionInterval*>(
        seq({split, CCCallFunc::actionWithTarget(this, callfunc_selector(CCTransitionScene::hideOutShowIn)),
             split->reverse()}));
    // Runs on the transition itself rather than on one scene, so the grid splits whatever the
    // transition draws and stays in place across the swap. The easing wraps split, swap and
    // reversed split as one action; it is symmetric, so the swap still falls at half time, when
    // the parts are furthest apart.
    runAction(seq({easeActionWithAction(s), finishAction(), CCStopGrid::action()}));
}

// Half the duration, because the split is played forwards and then in reverse, and the two
// together fill the whole time.
CCActionInterval* CCTransitionSplitCols::action() { return CCSplitCols::actionWithDuration(_duration / 2, 3u); }
CCActionInterval* CCTransitionSplitRows::action() { return CCSplitRows::actionWithDuration(_duration / 2, 3u); }

CCActionInterval* CCTransitionSplitCols::easeActionWithAction(CCActionInterval* action) {
    return CCEaseInOut::actionWithAction(action, 3.0f);
}

void CCTransitionFadeTR::sceneOrder() { _inSceneOnTop = false; }

// Shared by the four tile fades; the subclasses override actionWithSize() to choose the tile
// effect and inherit the grid size, the draw order and the finishing steps.
void CCTransitionFadeTR::onEnter() {
    CCTransitionScene::onEnter();
    CCActionInterval* action = actionWithSize(tileGridSize(winSize()));
    run(_outScene, seq({easeActionWithAction(action), finishAction(), CCStopGrid::action()}));
}

CCActionInterval* CCTransitionFadeTR::actionWithSize(CGSize size) {
    return CCFadeOutTRTiles::actionWithDuration(_duration, size);
}
CCActionInterval* CCTransitionFadeBL::actionWithSize(CGSize size) {
    return CCFadeOutBLTiles::actionWithDuration(_duration, size);
}
CCActionInterval* CCTransitionFadeUp::actionWithSize(CGSize size) {
    return CCFadeOutUpTiles::actionWithDuration(_duration, size);
}
CCActionInterval* CCTransitionFadeDown::actionWithSize(CGSize size) {
    return CCFadeOutDownTiles::actionWithDuration(_duration, size);
}

CCActionInterval* CCTransitionFadeTR::easeActionWithAction(CCActionInterval* action) { return action; }

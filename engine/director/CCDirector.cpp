/*
 * Runs the frame loop and owns what it needs: the scene stack, the scheduler, the action manager,
 * the touch dispatcher and the view. Calls that change scenes mostly just edit the stack and note
 * the scene to come; drawScene makes the switch between the time step and the drawing, so a scene
 * is not swapped out in the middle of an update. Window sizes are kept in points and in pixels,
 * tied by the global ccContentScale, and setProjection turns them into the viewport and matrices,
 * so sizes must be set before it is called. Named hooks let caches empty themselves when the
 * director ends or a purge is asked for.
 */
#include "director/CCDirector.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>

#include "actions/CCAction.h"
#include "actions/CCActionManager.h"
#include "director/CCConfiguration.h"
#include "director/CCDirectorDisplayLink.h"
#include "director/CCGLView.h"
#include "labels/CCStatsLabels.h"
#include "math/ccMatrixStack.h"
#include "math/kmMat4.h"
#include "nodes/CCNode.h"
#include "nodes/CCScene.h"
#include "nodes/CCTouchDispatcher.h"
#include "platform/DeviceProfile.h"
#include "platform/GL.h"
#include "platform/SystemLog.h"
#include "render/CCTextureCache.h"
#include "render/ccGLStateCache.h"
#include "render/ccQuadBatch.h"
#include "support/CCFileUtils.h"
#include "support/CCScheduler.h"
#include "support/MainQueue.h"
#include "support/SharedInstances.h"
#include "support/ccGlobals.h"
#include "render/ccGLError.h"

namespace {
CCDirector* s_sharedDirector = nullptr;

// The name identifies a hook for replacing and removing it. Hooks run by ascending order, and the
// serial, which grows with each registration, settles ties.
struct CacheHook {
    std::string name;
    int order;
    unsigned long serial;
    std::function<void()> fn;
};
// The two sweeps' lists: [0] run by `end`, [1] by `purgeCachedData`.
std::vector<CacheHook>& cacheHooks(bool purge) {
    static std::vector<CacheHook> hooks[2];
    return hooks[purge ? 1 : 0];
}
unsigned long s_cacheHookSerial = 0;

std::vector<std::pair<std::string, std::function<void(float)>>>& contentScaleHooks() {
    static std::vector<std::pair<std::string, std::function<void(float)>>> hooks;
    return hooks;
}

// Transforms (x, y, z, 1) by m and divides by w.
kmVec3 transformPoint(const kmMat4& m, float x, float y, float z) {
    kmVec3 in{x, y, z};
    kmVec3 out{0, 0, 0};
    vec3TransformPoint(&out, &in, &m);
    return out;
}

// Projection × model-view, both as they are now on top of their stacks.
kmMat4 clipTransform() {
    // The result depends on when this is called: during a visit the model-view on top is that of
    // the node being drawn, between frames it is the one setProjection left.
    kmMat4 projection, modelview, clip;
    ccMatrixGet(CC_GL_PROJECTION, &projection);
    ccMatrixGet(CC_GL_MODELVIEW, &modelview);
    mat4Multiply(&clip, &projection, &modelview);
    return clip;
}
}  // namespace

// ---- Creation --------------------------------------------------------------------------------------

CCDirector* CCDirector::sharedDirector() {
    if (!s_sharedDirector) {
        auto* d = new CCDirectorDisplayLink();
        s_sharedDirector = d;  // set first: nodes made during init look the director up
        // On failure the shared variable is cleared before the release, so nothing finds the
        // failed object and the next call starts afresh.
        if (!d->init()) {
            s_sharedDirector = nullptr;
            d->release();
            return nullptr;
        }
        // Timers and actions that cancel themselves reach the director's scheduler and manager.
        CCScheduler::setSharedSchedulerSource(
            []() -> CCScheduler* { return s_sharedDirector ? s_sharedDirector->scheduler() : nullptr; });
        // These sources look the director up when called instead of keeping a pointer, so they
        // follow a replaced scheduler, manager or dispatcher and give null once the director is
        // gone.
        CCActionManager::setSharedManagerSource(
            []() -> CCActionManager* { return s_sharedDirector ? s_sharedDirector->actionManager() : nullptr; });
        CCTouchDispatcher::setSharedDispatcherSource(
            []() -> CCTouchDispatcher* { return s_sharedDirector ? s_sharedDirector->touchDispatcher() : nullptr; });
        // File lookup picks its device suffixes from the running device, and again whenever the
        // content scale changes (enabling the retina display).
        CCFileUtils::setDeviceKindProvider([] { return CCConfiguration::sharedConfiguration()->runningDevice(); });
        registerContentScaleHook("CCFileUtils", [](float) { CCFileUtils::sharedFileUtils()->buildSearchResolutionsOrder(); });
        // The file lookup's cache is in both sweeps.
        registerEndHook("CCFileUtils", [] { CCFileUtils::sharedFileUtils()->purgeCachedEntries(); }, 70);
        registerPurgeHook("CCFileUtils", [] { CCFileUtils::sharedFileUtils()->purgeCachedEntries(); }, 70);
        // The director is ended before it is released, so scenes get their exit messages and the
        // end hooks run while sharedDirector still finds it.
        SharedInstances::registerReset("CCDirector", 100, [] {
            if (CCDirector* dir = s_sharedDirector) {
                dir->end();
                dir->release();  // the destructor clears the shared variable
            }
        });
    }
    return s_sharedDirector;
}

bool CCDirector::hasSharedDirector() { return s_sharedDirector != nullptr; }

CCDirector::CCDirector() = default;

CCDirector::~CCDirector() {
    // Scenes and the notification node go before the scheduler, manager and dispatcher, and the
    // shared variable is cleared last, so nodes freed here can still reach those three through the
    // director.
    _runningScene.reset();
    _notificationNode.reset();
    _scenesStack.clear();
    _nextScene = nullptr;
    _scheduler.reset();
    _actionManager.reset();
    _touchDispatcher.reset();
    if (_view) _view->release();
    _view = nullptr;
    if (s_sharedDirector == this) s_sharedDirector = nullptr;
}

bool CCDirector::init() {
    if (!NSObject::init()) return false;
    _animationInterval = _oldAnimationInterval = 1.0 / 60;
    _displayStats = false;
    _frames = _totalFrames = 0;
    _secondsPerFrame = _accumDt = _frameRate = 0;
    _isPaused = _isAnimating = false;
    _sendCleanupToScene = false;
    _scenesStack.reserve(10);
    _dt = 0;
    _nextDeltaTimeZero = false;
    _projection = kCCDirectorProjectionDefault;
    _scheduler = Ref<CCScheduler>::adopt(new CCScheduler());
    if (!_scheduler->init()) return false;
    _actionManager = Ref<CCActionManager>::adopt(new CCActionManager());
    if (!_actionManager->init()) return false;
    // Actions step before every other update.
    _scheduler->scheduleUpdateForTarget(_actionManager, INT_MIN, false);
    // The scale is a global that outlives a director, so a new one has to put it back to 1.
    ccContentScale = 1;
    _isContentScaleSupported = false;
    _touchDispatcher = Ref<CCTouchDispatcher>::adopt(new CCTouchDispatcher());
    if (!_touchDispatcher->init()) return false;
    // The thread that first asks for the shared director becomes its thread; runWithScene compares
    // against this to decide whether it must hand its work over.
    _runningThread = std::this_thread::get_id();
    // Work handed back from other threads runs on the director's thread.
    MainQueue::setMainThread();
    return true;
}

std::string CCDirector::description() const {
    char buf[96];
    std::snprintf(buf, sizeof buf, " | Size: %0.f x %0.f, view = ", _winSizeInPoints.width, _winSizeInPoints.height);
    return descriptionPrefix() + buf + (_view ? _view->description() : std::string("(null)")) + ">";
}

CCScene* CCDirector::runningScene() const { return _runningScene; }
CCScheduler* CCDirector::scheduler() const { return _scheduler; }
void CCDirector::setScheduler(CCScheduler* s) {
    if (s != _scheduler.get()) _scheduler = s;
}
CCActionManager* CCDirector::actionManager() const { return _actionManager; }
void CCDirector::setActionManager(CCActionManager* m) {
    if (m != _actionManager.get()) _actionManager = m;
}
CCTouchDispatcher* CCDirector::touchDispatcher() const { return _touchDispatcher; }
void CCDirector::setTouchDispatcher(CCTouchDispatcher* d) {
    if (d != _touchDispatcher.get()) _touchDispatcher = d;
}
CCNode* CCDirector::notificationNode() const { return _notificationNode; }
void CCDirector::setNotificationNode(CCNode* node) { _notificationNode = node; }

// ---- Scenes ----------------------------------------------------------------------------------------

void CCDirector::runWithScene(CCScene* scene) {
    if (!scene) return;
    // The first scene is taken in, enters and has its first frame drawn now, all on the director's thread
    // (the scene stack and the scene's count are that thread's); the animation starts when the view shows.
    if (std::this_thread::get_id() == _runningThread) {
        pushScene(scene);
        drawScene();
    } else {
        // The block holds a plain pointer to the scene, so it relies on the wait: the caller's
        // scene must stay alive until the block has run.
        MainQueue::postAndWait([this, scene] {
            pushScene(scene);
            drawScene();
        });
    }
}

void CCDirector::pushScene(CCScene* scene) {
    if (!scene) return;
    // The covered scene stays on the stack and may come back, so it is sent exit messages but no
    // cleanup, which would cost it its timers and actions.
    _sendCleanupToScene = false;
    _scenesStack.emplace_back(scene);
    _nextScene = scene;
}

void CCDirector::replaceScene(CCScene* scene) {
    if (!scene) return;
    if (_scenesStack.empty()) {
        platform::systemLogf("CCDirector: replaceScene with no scene running; pushing it instead");
        pushScene(scene);
        return;
    }
    // The replaced scene will not return, so setNextScene sends it cleanup as well. If it is the
    // one running, _runningScene still holds it until then, even though the stack lets go of it on
    // the next line.
    _sendCleanupToScene = true;
    _scenesStack.back() = scene;  // the stack releases the old top
    _nextScene = scene;
}

void CCDirector::popScene() {
    if (_scenesStack.empty()) return;
    // With A and B on the stack, B is dropped and A becomes the next scene, B getting its exit and
    // cleanup at the switch. Dropping the last scene ends the director.
    _scenesStack.pop_back();
    if (_scenesStack.empty()) {
        end();
    } else {
        _sendCleanupToScene = true;
        _nextScene = _scenesStack.back();
    }
}

// The level is the number of scenes to keep. With A, B and C on the stack, level 1 removes C and
// then B and makes A the next scene; level 0 ends the director, and a level of 3 or more changes
// nothing.
void CCDirector::popToSceneStackLevel(unsigned int level) {
    if (level == 0) {
        end();
        return;
    }
    size_t count = _scenesStack.size();
    if (level >= count) return;
    while (count > level) {
        CCScene* current = _scenesStack.back();
        // Scenes lower in the stack got their exit messages when they were covered, so only one
        // still running needs them here.
        if (current->isRunning()) {
            current->onExitTransitionDidStart();
            current->onExit();
        }
        current->cleanup();
        _scenesStack.pop_back();
        --count;
    }
    _nextScene = _scenesStack.back();
    // The removed scenes had their cleanup in the loop, so the switch is not to send it.
    _sendCleanupToScene = false;
}

void CCDirector::setNextScene() {
    // The scene pending is the one running (a push and a pop, or a replace by itself, in one frame): it
    // never stopped running, so it gets no messages, and its timers and actions go on.
    if (_nextScene == _runningScene.get()) {
        _nextScene = nullptr;
        return;
    }
    // Both answers are taken before _runningScene is overwritten, as the enter step below still
    // needs to know what the old scene was.
    const bool runningIsTransition = _runningScene && _runningScene->isTransition();
    const bool newIsTransition = _nextScene->isTransition();

    // A transition that is coming in sends the exit messages itself.
    if (!newIsTransition && _runningScene) {
        _runningScene->onExitTransitionDidStart();
        _runningScene->onExit();
        if (_sendCleanupToScene) _runningScene->cleanup();
    }
    // This drops the reference to the old scene and may free it, so it has to come after the exit
    // and cleanup messages.
    _runningScene = _nextScene;
    _nextScene = nullptr;
    // A transition that was running has already sent the enter messages.
    if (!runningIsTransition) {
        _runningScene->onEnter();
        _runningScene->onEnterTransitionDidFinish();
    }
}

// Takes down what is on screen but keeps the scheduler, the action manager and the dispatcher.
// Touch delegates go first so no touch reaches a scene being dismantled, and the scene gets its
// messages while the view is still set. The hooks come last, when the director has let go of its
// scenes and the caches may hold the only references left to their entries.
void CCDirector::end() {
    if (_touchDispatcher) _touchDispatcher->removeAllDelegates();
    if (_runningScene) {
        _runningScene->onExitTransitionDidStart();
        _runningScene->onExit();
        _runningScene->cleanup();
    }
    _runningScene.reset();
    _nextScene = nullptr;
    _scenesStack.clear();
    stopAnimation();
    _delegate = nullptr;
    // Asked before the view is dropped, because the error check comes after that.
    const bool hadGL = hasGL();
    setView(nullptr);
    runCacheHooks(CacheSweep::End);
    if (hadGL) ccCheckGLError("CCDirector::end", __LINE__);
}

void CCDirector::purgeCachedData() { runCacheHooks(CacheSweep::Purge); }

void CCDirector::registerEndHook(const std::string& name, std::function<void()> hook, int order) {
    registerCacheHook(CacheSweep::End, name, std::move(hook), order);
}
void CCDirector::unregisterEndHook(const std::string& name) { unregisterCacheHook(CacheSweep::End, name); }
void CCDirector::registerPurgeHook(const std::string& name, std::function<void()> hook, int order) {
    registerCacheHook(CacheSweep::Purge, name, std::move(hook), order);
}
void CCDirector::unregisterPurgeHook(const std::string& name) { unregisterCacheHook(CacheSweep::Purge, name); }

void CCDirector::registerCacheHook(CacheSweep sweep, const std::string& name, std::function<void()> hook, int order) {
    // Registering a name again replaces its hook instead of adding a second one. The new serial
    // puts it behind the others of the same order: with orders 70, 10 and 70, the 10 runs first,
    // then the two 70s in order of registration.
    unregisterCacheHook(sweep, name);
    auto& hooks = cacheHooks(sweep == CacheSweep::Purge);
    hooks.push_back({name, order, ++s_cacheHookSerial, std::move(hook)});
    std::stable_sort(hooks.begin(), hooks.end(), [](const CacheHook& a, const CacheHook& b) {
        return a.order != b.order ? a.order < b.order : a.serial < b.serial;
    });
}

void CCDirector::unregisterCacheHook(CacheSweep sweep, const std::string& name) {
    // A name that is not registered is simply not found, so removing it does no harm.
    auto& hooks = cacheHooks(sweep == CacheSweep::Purge);
    hooks.erase(std::remove_if(hooks.begin(), hooks.end(), [&](const CacheHook& h) { return h.name == name; }),
                hooks.end());
}

void CCDirector::registerContentScaleHook(const std::string& name, std::function<void(float)> hook) {
    unregisterContentScaleHook(name);
    contentScaleHooks().emplace_back(name, std::move(hook));
}

void CCDirector::unregisterContentScaleHook(const std::string& name) {
    auto& hooks = contentScaleHooks();
    hooks.erase(std::remove_if(hooks.begin(), hooks.end(), [&](const auto& h) { return h.first == name; }),
                hooks.end());
}

void CCDirector::runCacheHooks(CacheSweep sweep) {
    // A copy: a hook may register or remove hooks.
    std::vector<CacheHook> hooks = cacheHooks(sweep == CacheSweep::Purge);
    for (auto& h : hooks)
        if (h.fn) h.fn();
}

// ---- Frame loop ------------------------------------------------------------------------------------

void CCDirector::startAnimation() { _nextDeltaTimeZero = true; }
void CCDirector::stopAnimation() {}
void CCDirector::setAnimationInterval(double interval) { (void)interval; }

void CCDirector::pause() {
    if (_isPaused) return;
    _oldAnimationInterval = _animationInterval;
    // Four frames a second: drawing goes on, time stands still.
    setAnimationInterval(1 / 4.0);
    _isPaused = true;
}

void CCDirector::resume() {
    if (!_isPaused) return;
    setAnimationInterval(_oldAnimationInterval);
    // Starts the clock again from now, so the time since the last paused frame does not go into
    // the next step.
    if (gettimeofday(&_lastUpdate, nullptr) != 0) platform::systemLogf("CCDirector: error in gettimeofday");
    _isPaused = false;
    _dt = 0;
}

void CCDirector::calculateDeltaTime() {
    struct timeval now;
    if (gettimeofday(&now, nullptr) != 0) {
        // If the clock cannot be read the frame gets a step of zero and _lastUpdate stays, so the
        // next good reading covers the gap.
        _dt = 0;
        return;
    }
    // Set by startAnimation: the time before the loop started must not arrive as one huge first
    // step.
    if (_nextDeltaTimeZero) {
        _dt = 0;
        _nextDeltaTimeZero = false;
    } else {
        // The microsecond part may be negative and still adds up: from 10.9 s to 12.1 s is 2 - 0.8
        // = 1.2 s.
        _dt = static_cast<float>((now.tv_sec - _lastUpdate.tv_sec) + (now.tv_usec - _lastUpdate.tv_usec) / 1000000.0);
        // The wall clock can be set back, and timers and actions must not be given negative time.
        _dt = std::max(0.0f, _dt);
    }
    _lastUpdate = now;
}

// A scene change asked for by a timer or action in step 3 takes effect in step 5 of the same
// frame. The old scene therefore still gets this frame's update, and the new one is drawn once
// before its own first update. While paused, scene changes and drawing go on.
void CCDirector::drawScene() {
    // 1. Delta time.
    calculateDeltaTime();
    // 2. The view's context.
    if (_view) _view->makeCurrent();
    // 3. Time moves unless paused: actions first (lowest priority), then updates and timers.
    if (!_isPaused && _scheduler) _scheduler->update(_dt);
    // 4. Clear.
    if (hasGL()) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // 5. Switch scenes: the new scene enters before its first draw.
    if (_nextScene) setNextScene();
    // 6-9. Draw the running scene, then the notification node.
    ccMatrixPush();
    if (_runningScene) _runningScene->visit();
    if (_notificationNode) _notificationNode->visit();
    if (_displayStats) showStats();
    ccMatrixPop();
    // 10-12.
    ++_totalFrames;
    if (_view) _view->swapBuffers();
    // Measured after the swap so that its cost is included. The statistics were drawn earlier in
    // the frame, so the time they show comes from a previous one.
    if (_displayStats) calculateMPF();
}

// Draws the current scene again without moving anything on: no time step, no scene switch and no
// counted frame. The full viewport is forced for the duration, since ordinary frames may be
// running with an empty one, and what was changed is put back after the swap.
void CCDirector::redrawScene() {
    if (_view) _view->makeCurrent();
    const unsigned long draws = ccDrawCallCount;
    const bool wasRasterised = _screenRasterised;
    setScreenRasterised(true);
    _redrawing = true;
    if (hasGL()) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ccMatrixPush();
    if (_runningScene) _runningScene->visit();
    if (_notificationNode) _notificationNode->visit();
    // The labels are drawn directly because showStats would count a frame and reset the draw
    // count.
    if (_displayStats && _statsDisplay) _statsDisplay->visitLabels();
    ccMatrixPop();
    if (_view) _view->swapBuffers();
    _redrawing = false;
    setScreenRasterised(wasRasterised);
    // Keeps the extra drawing out of the statistics.
    ccDrawCallCount = draws;
}

// ---- Statistics ------------------------------------------------------------------------------------

extern const unsigned char ccStatsImageSD[];
extern const unsigned long ccStatsImageSDLength;
extern const unsigned char ccStatsImageHD[];
extern const unsigned long ccStatsImageHDLength;

const unsigned char* CCDirector::getFPSImageData(unsigned long* length) {
    const int device = CCConfiguration::sharedConfiguration()->runningDevice();
    const bool hd = device == kCCDeviceiPhoneRetinaDisplay || device == kCCDeviceiPhone5RetinaDisplay ||
                    device == kCCDeviceiPadRetinaDisplay;
    // The length may be null if the caller does not want it. The data is a constant array, so the
    // caller must not free it.
    if (length) *length = hd ? ccStatsImageHDLength : ccStatsImageSDLength;
    return hd ? ccStatsImageHD : ccStatsImageSD;
}

void CCDirector::setDisplayStats(bool v) {
    _displayStats = v;
    // The first time statistics are shown the labels are made here; later views and scales remake them.
    if (v && !_statsDisplay) createStatsLabel();
}

void CCDirector::createStatsLabel() {
    // Existing labels are remade even if statistics are switched off at the moment. Their texture
    // is dropped from the cache and the file lookups are forgotten, so that the new labels load
    // the glyphs that fit the current scale.
    const bool had = _statsDisplay;
    if (had) {
        _statsDisplay.reset();
        CCTextureCache::sharedTextureCache()->removeTextureForKey("cc_fps_images");
        CCFileUtils::sharedFileUtils()->purgeCachedEntries();
    }
    // Made only once statistics are wanted: until then a view costs no glyph texture.
    if (_view && (had || _displayStats)) _statsDisplay = CCStatsLabels::statsLabels();
}

void CCDirector::showStats() {
    ++_frames;
    _accumDt += _dt;
    if (_displayStats && _statsDisplay) {
        // The texts change only once more than 0.1 s has gathered, so that they stay readable.
        // With steps of 0.03 s that happens at the fourth frame: 4 / 0.12 gives 33.3 frames a
        // second.
        if (_accumDt > 0.1f) {
            char spf[32], fps[32], draws[32];
            std::snprintf(spf, sizeof spf, "%.3f", _secondsPerFrame);
            _frameRate = _frames / _accumDt;
            _frames = 0;
            _accumDt = 0;
            std::snprintf(fps, sizeof fps, "%.1f", _frameRate);
            std::snprintf(draws, sizeof draws, "%4lu", ccDrawCallCount);
            _statsDisplay->setTexts(fps, spf, draws);
        }
        _statsDisplay->visitLabels();
    } else if (_displayStats && _accumDt > 0.1f) {
        _frameRate = _frames / _accumDt;
        _frames = 0;
        _accumDt = 0;
    }
    // Cleared whenever statistics are shown, so the next figure counts the draw calls made from
    // here on, not a running total.
    ccDrawCallCount = 0;
}

void CCDirector::calculateMPF() {
    struct timeval now;
    gettimeofday(&now, nullptr);
    // _lastUpdate was set by calculateDeltaTime at the start of the frame, so this is the time the
    // frame took, not the time between frames.
    _secondsPerFrame = (now.tv_sec - _lastUpdate.tv_sec) + (now.tv_usec - _lastUpdate.tv_usec) / 1000000.0f;
}

// ---- Display ---------------------------------------------------------------------------------------

float CCDirector::contentScaleFactor() const { return ccContentScale; }

void CCDirector::setContentScaleFactor(float scale) {
    if (scale == ccContentScale) return;
    ccContentScale = scale;
    // The size in points stays and only the pixels change: 480 x 320 points at scale 2 are 960 x
    // 640 pixels. The projection is made again below because it is computed from both.
    _winSizeInPixels = CGSize(_winSizeInPoints.width * scale, _winSizeInPoints.height * scale);
    if (_view) updateContentScaleFactor();
    setProjection(_projection);
}

void CCDirector::updateContentScaleFactor() {
    if (_view) _view->setContentScaleFactor(ccContentScale);
    _isContentScaleSupported = true;
}

// Returns whether the wanted state now holds, so asking for the scale already in use succeeds even
// without a view. A screen whose own scale is 1 refuses the change.
bool CCDirector::enableRetinaDisplay(bool enabled) {
    if (enabled && ccContentScale == 2) return true;
    if (!enabled && ccContentScale == 1) return true;
    // Without a view nothing can take a scale change.
    if (!_view) return false;
    if (platform::currentProfile().scale == 1) return false;
    const float newScale = enabled ? 2.0f : 1.0f;
    setContentScaleFactor(newScale);
    // Works on a copy, so a hook may register or remove hooks. The hooks run once the scale is set
    // and before the labels are remade, so the file lookup already has its new suffix order when
    // the glyphs are loaded.
    auto hooks = contentScaleHooks();
    for (auto& h : hooks)
        if (h.second) h.second(newScale);
    createStatsLabel();
    return true;
}

CCGLView* CCDirector::view() const { return _view; }

void CCDirector::setView(CCGLView* view) {
    if (view == _view) return;
    // The new view is retained before the old one is released, in case the old one holds the last
    // other reference to it.
    if (view) view->retain();
    if (_view) _view->release();
    _view = view;
    // Without a view this is the size given to setWinSizeWithoutView, so the window size stays
    // usable.
    const CGSize size = viewBoundsSize();
    _winSizeInPoints = size;
    _winSizeInPixels = size;
    if (!_view) _statsDisplay.reset();
    if (_view) {
        createStatsLabel();
        setGLDefaultValues();
        _winSizeInPixels = CGSize(size.width * ccContentScale, size.height * ccContentScale);
        if (ccContentScale != 1) updateContentScaleFactor();
        // Touches reach the dispatcher.
        if (_touchDispatcher) {
            _view->setTouchDelegate(_touchDispatcher.get());
            _touchDispatcher->setDispatchEvents(true);
        }
        // Only with a view: this must not create the configuration while shared instances are torn down.
        CCConfiguration::sharedConfiguration()->dumpInfo();
    }
}

void CCDirector::setWinSizeWithoutView(CGSize points) {
    // Remembered even while there is a view, and used once the view is gone.
    _winSizeWithoutView = points;
    if (!_view) reshapeProjection(points);
}

CGSize CCDirector::viewBoundsSize() const { return _view ? _view->bounds().size : _winSizeWithoutView; }

void CCDirector::reshapeProjection(CGSize newWindowSize) {
    (void)newWindowSize;  // the view's bounds are read again
    // The sizes are renewed before setProjection, which reads them, and the delegate is told last,
    // when the new projection is in place.
    _winSizeInPoints = viewBoundsSize();
    _winSizeInPixels = CGSize(_winSizeInPoints.width * ccContentScale, _winSizeInPoints.height * ccContentScale);
    setProjection(_projection);
    if (_delegate) _delegate->directorDidReshapeProjection(this);
}

void CCDirector::setViewport() {
    if (!hasGL()) return;
    ccQuadBatchFlush();  // waiting quads belong to the old viewport (and projection)
    if (!_screenRasterised) {
        // With an empty viewport the draw calls are still made but cover no pixels.
        glViewport(0, 0, 0, 0);
        return;
    }
    glViewport(0, 0, static_cast<GLsizei>(_winSizeInPixels.width), static_cast<GLsizei>(_winSizeInPixels.height));
}

void CCDirector::setScreenRasterised(bool on) {
    if (on == _screenRasterised) return;
    _screenRasterised = on;
    setViewport();
}

// Sets the viewport and then loads both matrix stacks from scratch. The 2D and 3D cases leave the
// model-view stack selected, as the drawing code pushes and pops there. The custom kind leaves the
// matrices to the delegate, and without one they stay as they were.
void CCDirector::setProjection(ccDirectorProjection kind) {
    const CGSize size = _winSizeInPoints;
    const CGSize sizePx = _winSizeInPixels;
    const float s = ccContentScale;
    setViewport();
    switch (kind) {
        case kCCDirectorProjection2D: {
            ccMatrixSelectMode(CC_GL_PROJECTION);
            ccMatrixLoadIdentity();
            kmMat4 ortho;
            // Pixels divided by the scale are points again, 960 / 2 = 480, so nodes use the same
            // coordinates at either scale.
            mat4MakeOrthographic(&ortho, 0, sizePx.width / s, 0, sizePx.height / s, -1024, 1024);
            ccMatrixMultiplyTop(&ortho);
            ccMatrixSelectMode(CC_GL_MODELVIEW);
            ccMatrixLoadIdentity();
            break;
        }
        case kCCDirectorProjection3D: {
            const float zeye = getZEye();
            kmMat4 perspective, lookAt;
            mat4SetIdentity(&perspective);  // kept when the figures are degenerate
            ccMatrixSelectMode(CC_GL_PROJECTION);
            ccMatrixLoadIdentity();
            // The far plane lies at twice the eye's distance, so content can reach as far behind
            // the z = 0 plane as the eye stands in front of it.
            mat4MakePerspective(&perspective, 60, sizePx.width / sizePx.height, 0.1f, zeye * 2);
            ccMatrixMultiplyTop(&perspective);
            ccMatrixSelectMode(CC_GL_MODELVIEW);
            ccMatrixLoadIdentity();
            kmVec3 eye{size.width / 2, size.height / 2, zeye};
            kmVec3 center{size.width / 2, size.height / 2, 0};
            kmVec3 up{0, 1, 0};
            mat4MakeLookAt(&lookAt, &eye, &center, &up);
            ccMatrixMultiplyTop(&lookAt);
            break;
        }
        case kCCDirectorProjectionCustom:
            if (_delegate) _delegate->updateProjection();
            break;
        default:
            platform::systemLogf("CCDirector: unrecognised projection %d", static_cast<int>(kind));
            break;
    }
    _projection = kind;
    ccMarkProjectionDirty();
}

void CCDirector::setGLDefaultValues() {
    setAlphaBlending(true);
    // Depth testing makes sense only if the view was made with a depth buffer.
    setDepthTest(_view && _view->depthFormat() != 0);
    setProjection(_projection);
    if (hasGL()) glClearColor(0, 0, 0, 1);
}

// The blend used when on expects colours already multiplied by their alpha, as the source is added
// at full strength.
void CCDirector::setAlphaBlending(bool on) {
    if (!hasGL()) return;
    // (ONE, ZERO) switches blending off.
    if (on)
        ccApplyBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    else
        ccApplyBlendFunc(GL_ONE, GL_ZERO);
}

void CCDirector::setDepthTest(bool on) {
    if (!hasGL()) return;
    // Quads still waiting were queued under the old depth state and must be drawn with it.
    ccQuadBatchFlush();
    if (on) {
        glClearDepthf(1.0f);
        glEnable(GL_DEPTH_TEST);
        // Less-or-equal lets a node at the same depth cover one drawn before it, so flat scenes
        // keep their drawing order.
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
}

// At this distance a 60 degree view shows the z = 0 plane at about window size: the visible height
// is 2 x tan 30° = 1.1547 times the distance. For 320 points the eye stands at 276.7 and sees
// about 319.5, so 3D and 2D scenes look nearly alike.
float CCDirector::getZEye() const { return _winSizeInPixels.height / 1.1566f / ccContentScale; }

CGPoint CCDirector::convertToGL(CGPoint viewPoint) const {
    const kmMat4 clip = clipTransform();
    kmMat4 inverse;
    mat4SetIdentity(&inverse);
    mat4Invert(&inverse, &clip);
    // The depth of the current node space's origin after projection. Using it for the touch puts
    // the result on the z = 0 plane, as long as that plane faces the screen.
    const float zClip = clip.mat[14] / clip.mat[15];
    const CGSize glSize = viewBoundsSize();
    const float x = viewPoint.x * 2.0f / glSize.width - 1.0f;
    // View points count down from the top and GL points up from the bottom, so y is flipped. In a
    // 480 x 320 view, (120, 80) becomes (-0.5, 0.5), which the 2D projection with an identity
    // model-view maps back to (120, 240).
    const float y = 1.0f - viewPoint.y * 2.0f / glSize.height;
    const kmVec3 g = transformPoint(inverse, x, y, zClip);
    return CGPoint(g.x, g.y);
}

CGPoint CCDirector::convertToUI(CGPoint glPoint) const {
    const kmMat4 clip = clipTransform();
    const kmVec3 c = transformPoint(clip, glPoint.x, glPoint.y, 0);
    const CGSize glSize = viewBoundsSize();
    // Reverses convertToGL for points with z = 0: (120, 240) projects to (-0.5, 0.5) and gives
    // (480 x 0.25, 320 x 0.25) = (120, 80).
    return CGPoint(glSize.width * (c.x * 0.5f + 0.5f), glSize.height * (0.5f - c.y * 0.5f));
}

bool CCDirector::shouldAutorotateToInterfaceOrientation(int orientation) {
    // Without a delegate every orientation is allowed.
    return _delegate ? _delegate->shouldAutorotateToInterfaceOrientation(orientation) : true;
}

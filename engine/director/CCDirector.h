// CCDirector: the one object that runs the engine. It owns the scene stack and the running scene, the
// engine's scheduler and action manager, and the GL view it draws into; each frame it measures the time
// since the last one, advances the scheduler, switches to a pending scene, visits the running scene and
// presents the frame. It is also the display: window size in points and pixels, content scale,
// projection, viewport, default GL state and the conversion between view and GL coordinates.
//
// Usage:
//   CCDirector* d = CCDirector::sharedDirector();   // a CCDirectorDisplayLink, created on first use
//   d->setView(view); d->setProjection(kCCDirectorProjection2D);
//   d->runWithScene(scene);                          // pushes it and draws its first frame at once
//   d->replaceScene(other);                          // switches at the next frame
//
// Without a view the director still runs frames (scheduler, scene switches, visits) and makes no GL calls.
// Caches empty themselves on `end` and on `purgeCachedData` (a memory warning) through hooks that each
// cache registers for the sweep it belongs to (`registerEndHook`, `registerPurgeHook`, see below).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <sys/time.h>
#include <thread>
#include <vector>

#include "support/NSObject.h"
#include "support/ccTypes.h"

class CCScene;
class CCNode;
class CCScheduler;
class CCActionManager;
class CCGLView;
class CCTouchDispatcher;
class CCDirector;
namespace platform {
struct Image;
}

enum ccDirectorProjection {
    kCCDirectorProjection2D = 0,
    kCCDirectorProjection3D = 1,
    kCCDirectorProjectionCustom = 2,
    kCCDirectorProjectionDefault = kCCDirectorProjection3D,
};

// The director's delegate; every method is optional (the defaults are the "not implemented" answers).
class CCDirectorDelegate {
public:
    virtual ~CCDirectorDelegate() = default;
    // Sent each time the projection is set while the kind is custom; set up the matrices here.
    virtual void updateProjection() {}
    virtual bool shouldAutorotateToInterfaceOrientation(int orientation) { (void)orientation; return true; }
    // Sent after the view changed size and the director recomputed its window size and projection.
    virtual void directorDidReshapeProjection(CCDirector* director) { (void)director; }
};

// The on-screen statistics (frames per second, seconds per frame, draw calls): the director makes its
// labels (`CCStatsLabels`) the first time statistics are shown with a view.
class CCStatsDisplay : public NSObject {
public:
    virtual void setTexts(const std::string& fps, const std::string& spf, const std::string& draws) = 0;
    // Draws the draw-call, frames-per-second and seconds-per-frame labels, in that order.
    virtual void visitLabels() = 0;
};

class CCDirector : public NSObject {
public:
    // The one director, created on first use (a CCDirectorDisplayLink). Torn down by the shared-instance
    // reset; a later call creates a new one.
    static CCDirector* sharedDirector();
    // Whether the shared director exists now (does not create it).
    static bool hasSharedDirector();

    CCDirector();
    ~CCDirector() override;
    bool init() override;
    std::string description() const override;

    // ---- Accessors ---------------------------------------------------------------------------------
    CCScene* runningScene() const;
    CCScheduler* scheduler() const;
    void setScheduler(CCScheduler* s);
    CCActionManager* actionManager() const;
    void setActionManager(CCActionManager* m);
    // A node drawn after the running scene every frame, outside the scene stack; owned.
    CCNode* notificationNode() const;
    void setNotificationNode(CCNode* node);
    // The touch dispatcher the view hands its touches to; owned.
    CCTouchDispatcher* touchDispatcher() const;
    void setTouchDispatcher(CCTouchDispatcher* d);
    CCDirectorDelegate* delegate() const { return _delegate; }
    void setDelegate(CCDirectorDelegate* d) { _delegate = d; }
    double animationInterval() const { return _animationInterval; }
    bool displayStats() const { return _displayStats; }
    // YES makes the statistics labels when there are none yet (with a view); they stay until `end`.
    void setDisplayStats(bool v);
    void setDisplayFPS(bool v) { setDisplayStats(v); }
    bool nextDeltaTimeZero() const { return _nextDeltaTimeZero; }
    void setNextDeltaTimeZero(bool v) { _nextDeltaTimeZero = v; }
    bool isPaused() const { return _isPaused; }
    bool getIsPaused() const { return isPaused(); }
    bool isAnimating() const { return _isAnimating; }
    bool sendCleanupToScene() const { return _sendCleanupToScene; }
    std::thread::id runningThread() const { return _runningThread; }
    unsigned int totalFrames() const { return _totalFrames; }
    float secondsPerFrame() const { return _secondsPerFrame; }
    // The delta time of the current frame.
    float deltaTime() const { return _dt; }
    // Number of scenes on the stack.
    unsigned int sceneStackCount() const { return static_cast<unsigned int>(_scenesStack.size()); }
    // Frames and delta time summed since the statistics were last refreshed, and the last frame rate.
    unsigned int framesSinceStatsRefresh() const { return _frames; }
    float accumulatedDeltaTime() const { return _accumDt; }
    float frameRate() const { return _frameRate; }

    // ---- Scenes ------------------------------------------------------------------------------------
    virtual void runWithScene(CCScene* scene);
    void pushScene(CCScene* scene);
    // On an empty stack this behaves as pushScene (and warns): there is nothing to replace.
    void replaceScene(CCScene* scene);
    void popScene();
    void popToRootScene() { popToSceneStackLevel(1); }
    void popToSceneStackLevel(unsigned int level);
    virtual void end();
    void purgeCachedData();

    // ---- Frame loop --------------------------------------------------------------------------------
    virtual void startAnimation();
    virtual void stopAnimation();
    virtual void setAnimationInterval(double interval);
    void pause();
    void resume();
    // One frame, in the engine's fixed order (see the source).
    virtual void drawScene();
    // Draws the frame drawScene drew last once more, as it stands and rasterised: no time moves, no scene
    // changes, the frame count, ccDrawCallCount and the rasterising setting stay as they were. For a picture
    // of a frame that was drawn onto an unrasterised screen: redraw, then read the pixels. Nodes that move
    // things as they are drawn (the overlay's tweens) move nothing while isRedrawing().
    void redrawScene();
    bool isRedrawing() const { return _redrawing; }

    // ---- Display -----------------------------------------------------------------------------------
    CGSize winSize() const { return _winSizeInPoints; }
    CGSize winSizeInPixels() const { return _winSizeInPixels; }
    float contentScaleFactor() const;
    void setContentScaleFactor(float scale);
    bool enableRetinaDisplay(bool enabled);

    CCGLView* view() const;
    void setView(CCGLView* view);
    CCGLView* openGLView() const { return view(); }
    void setOpenGLView(CCGLView* v) { setView(v); }

    // Sent by the view when it changed size; the size is re-read from the view.
    void reshapeProjection(CGSize newWindowSize);

    ccDirectorProjection projection() const { return _projection; }
    void setProjection(ccDirectorProjection kind);
    void setViewport();
    // Whether the screen's pixels are rasterised. A run that never looks at the screen (a headless run
    // with no picture to write) sets it off: every frame is still updated, visited and issued draw by draw
    // (counted in ccDrawCallCount), but onto an empty viewport, so the driver fills no pixel. Drawing into
    // textures (render textures, grids) keeps its own viewport and is not affected.
    void setScreenRasterised(bool on);
    bool screenRasterised() const { return _screenRasterised; }
    void setGLDefaultValues();
    void setAlphaBlending(bool on);
    void setDepthTest(bool on);
    // Eye distance of the 3D projection: window height in points ÷ 1.1566.
    float getZEye() const;

    // View coordinates (points, origin top left) to GL coordinates (origin bottom left) and back.
    CGPoint convertToGL(CGPoint viewPoint) const;
    CGPoint convertToUI(CGPoint glPoint) const;

    // A headless seam: the view size used while there is no view (zero by default), so the display
    // figures and conversions can be exercised without a GL context.
    void setWinSizeWithoutView(CGSize points);

    // ---- View-controller hooks (the platform window sends these) -----------------------------------
    void viewWillAppear() { startAnimation(); }
    void viewDidDisappear() { stopAnimation(); }
    void didReceiveMemoryWarning() { purgeCachedData(); }
    bool shouldAutorotateToInterfaceOrientation(int orientation);

    // ---- Statistics ---------------------------------------------------------------------------------
    void showStats();
    void calculateMPF();
    // Makes the statistics labels again (a new view, a new content scale), once statistics have been
    // shown; nothing without a view.
    void createStatsLabel();
    CCStatsDisplay* statsDisplay() const { return _statsDisplay.get(); }
    // The PNG bytes of the statistics glyph strip for the running device: 512 × 64 pixels on 2× screens,
    // else 256 × 32.
    static const unsigned char* getFPSImageData(unsigned long* length);

    // ---- Screen capture -----------------------------------------------------------------------------
    // The window's pixels (the current framebuffer) as an upright image: the whole window, or the
    // rectangle (x, y from the lower left, in pixels) clipped to the window. Empty without a view.
    platform::Image takeScreenAsImage();
    platform::Image takeScreenAsImage(CGRect pixelRect);
    // The reading itself, from whatever framebuffer is bound in the current context (window of the given
    // pixel size); the rectangle is clipped to the window, so nothing is read or written outside it.
    static platform::Image readFramebufferRect(CGRect pixelRect, CGSize windowPixels);

    // ---- Cache hooks -------------------------------------------------------------------------------
    // `end` and `purgeCachedData` each empty their own list of caches; a cache registers a hook for each
    // sweep it belongs to (a cache in both lists registers twice, under one name). Hooks run in
    // ascending `order`, then in registration order; registering a name again replaces its hook.
    //
    //   end (the engine stops):                    purgeCachedData (memory warning):
    //   10 bitmap-font configurations              10 bitmap-font configurations
    //   20 draw-primitives state
    //   30 animations
    //   40 sprite frames
    //   50 textures (the whole cache)              50 unused textures, only while there is a view
    //   60 shader programs
    //   70 file-lookup cache                       70 file-lookup cache
    //   80 GL state reset
    //
    // Nothing else is purged on a memory warning: sprite frames, animations and shaders stay.
    static void registerEndHook(const std::string& name, std::function<void()> hook, int order);
    static void unregisterEndHook(const std::string& name);
    static void registerPurgeHook(const std::string& name, std::function<void()> hook, int order);
    static void unregisterPurgeHook(const std::string& name);
    // Hooks run after the content scale changed through `enableRetinaDisplay` (the file lookup rebuilds
    // its resolution order here).
    static void registerContentScaleHook(const std::string& name, std::function<void(float scale)> hook);
    static void unregisterContentScaleHook(const std::string& name);

protected:
    virtual void calculateDeltaTime();
    void setNextScene();
    enum class CacheSweep { End, Purge };
    static void registerCacheHook(CacheSweep sweep, const std::string& name, std::function<void()> hook, int order);
    static void unregisterCacheHook(CacheSweep sweep, const std::string& name);
    static void runCacheHooks(CacheSweep sweep);
    void updateContentScaleFactor();
    CGSize viewBoundsSize() const;
    bool hasGL() const { return _view != nullptr; }

    double _animationInterval = 1.0 / 60;
    double _oldAnimationInterval = 1.0 / 60;
    bool _displayStats = false;
    unsigned int _frames = 0;
    unsigned int _totalFrames = 0;
    float _secondsPerFrame = 0;
    float _accumDt = 0;
    float _frameRate = 0;
    bool _isPaused = false;
    bool _isAnimating = false;
    Ref<CCScene> _runningScene;
    Ref<CCNode> _notificationNode;
    CCScene* _nextScene = nullptr;  // not owned: always an element of the stack
    bool _sendCleanupToScene = false;
    std::vector<Ref<CCScene>> _scenesStack;
    struct timeval _lastUpdate {};
    float _dt = 0;
    bool _nextDeltaTimeZero = false;
    ccDirectorProjection _projection = kCCDirectorProjectionDefault;
    CCDirectorDelegate* _delegate = nullptr;
    CGSize _winSizeInPoints;
    CGSize _winSizeInPixels;
    std::thread::id _runningThread;
    Ref<CCScheduler> _scheduler;
    Ref<CCActionManager> _actionManager;
    Ref<CCTouchDispatcher> _touchDispatcher;
    Ref<CCStatsDisplay> _statsDisplay;
    CCGLView* _view = nullptr;  // owned (retained by setView)
    bool _isContentScaleSupported = false;
    bool _screenRasterised = true;
    bool _redrawing = false;
    CGSize _winSizeWithoutView;
};

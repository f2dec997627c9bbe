// The view the engine draws into: owns the OpenGL ES 2.0 context through its renderer, presents each
// frame, tells the director (or a reshape callback) when its size changes, forwards touches to its
// touch delegate and reports window events to the application layer.
//
//   CCGLView* view = CCGLView::viewWithFrame(CGRectMake(0, 0, 320, 480), kEAGLColorFormatRGB565, 0,
//                                            false, nullptr, false, 0);
//   CCDirector::sharedDirector()->setView(view);
//   view->layoutSubviews();                    // first layout: the director learns the pixel size
//   while (view->processEvents()) { ...draw...; view->swapBuffers(); }
//
// Frames and bounds are in points; the surface is points × contentScaleFactor pixels (1 until the
// director enables the retina display), whatever the size of the window that shows it. On Linux the
// colour buffer is always RGBA8: pixelFormat() reports the format that was asked for.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "director/CCES2Renderer.h"
#include "support/NSObject.h"
#include "support/ccTypes.h"

namespace platform {
struct GLContextOptions;
struct WindowEvent;
struct Image;
}  // namespace platform
class CCTouchDelegate;
class NSSet;
class UIEvent;

inline constexpr const char* kEAGLColorFormatRGB565 = "EAGLColorFormat565";
inline constexpr const char* kEAGLColorFormatRGBA8 = "EAGLColorFormatRGBA8";

class CCGLView : public NSObject {
public:
    static CCGLView* viewWithFrame(CGRect frame);
    static CCGLView* viewWithFrame(CGRect frame, const std::string& pixelFormat);
    static CCGLView* viewWithFrame(CGRect frame, const std::string& pixelFormat, unsigned depthFormat);
    static CCGLView* viewWithFrame(CGRect frame, const std::string& pixelFormat, unsigned depthFormat,
                                   bool preserveBackbuffer, EAGLSharegroup* sharegroup, bool multiSampling,
                                   unsigned numberOfSamples);

    CCGLView();
    ~CCGLView() override;

    bool initWithFrame(CGRect frame);
    bool initWithFrame(CGRect frame, const std::string& pixelFormat);
    bool initWithFrame(CGRect frame, const std::string& pixelFormat, unsigned depthFormat, bool preserveBackbuffer,
                       EAGLSharegroup* sharegroup, bool multiSampling, unsigned numberOfSamples);
    bool setupSurfaceWithSharegroup(EAGLSharegroup* sharegroup);

    // GL_RGB565 for "EAGLColorFormat565", else GL_RGBA8_OES.
    static unsigned convertPixelFormat(const std::string& pixelFormat);

    // Resizes the drawable to bounds × scale, then reports the new size (reshape callback when set,
    // else the shared director's reshapeProjection).
    void layoutSubviews();
    void swapBuffers();
    void makeCurrent();
    void lockOpenGLContext() {}
    void unlockOpenGLContext() {}

    CGPoint convertPointFromViewToSurface(CGPoint point) const;
    CGRect convertRectFromViewToSurface(CGRect rect) const;

    void touchesBegan(NSSet* touches, UIEvent* event);
    void touchesMoved(NSSet* touches, UIEvent* event);
    void touchesEnded(NSSet* touches, UIEvent* event);
    void touchesCancelled(NSSet* touches, UIEvent* event);

    CGRect frame() const { return _frame; }
    // A new frame (the window was resized): lays the view out again.
    void setFrame(CGRect frame);
    CGRect bounds() const { return CGRect{{0, 0}, _frame.size}; }
    float contentScaleFactor() const { return _contentScaleFactor; }
    // Changes the drawable's pixel size (bounds × scale) and lays the view out again.
    void setContentScaleFactor(float scale);

    CGSize surfaceSize() const { return _size; }
    const std::string& pixelFormat() const { return _pixelformat; }
    unsigned depthFormat() const { return _depthFormat; }
    bool isMultiSampling() const { return _multiSampling; }
    void setMultiSampling(bool on) { _multiSampling = on; }
    bool preservesBackbuffer() const { return _preserveBackbuffer; }
    bool discardFramebufferSupported() const { return _discardFramebufferSupported; }
    platform::GLContext* context() const { return _context; }
    CCESRenderer* renderer() const { return _renderer.get(); }

    CCTouchDelegate* touchDelegate() const { return _touchDelegate; }
    void setTouchDelegate(CCTouchDelegate* d) { _touchDelegate = d; }  // not owned

    // Replaces the director as the receiver of size changes (tools and tests without a director).
    void setReshapeCallback(std::function<void(CGSize)> cb) { _reshape = std::move(cb); }

    // Window events for the application layer. Pointer events (points, origin top-left) go to
    // `pointer`, where touch handling turns them into touches.
    struct WindowCallbacks {
        std::function<void()> focusLost, focusGained, minimized, restored, closeRequested;
        std::function<void(const platform::WindowEvent&)> pointer;
        // Keys and text (KeyDown, TextInput, TextEditing), for the overlay's focused field or dialog.
        std::function<void(const platform::WindowEvent&)> keyboard;
    };
    void setWindowCallbacks(WindowCallbacks cb) { _callbacks = std::move(cb); }
    // Polls the window and hands its events to the callbacks (a resized window changes nothing of the
    // view: the window fits the view's picture into itself). Answers false once the window was asked to
    // close.
    bool processEvents();
    // One window event handed to its callback, as processEvents does with each polled event (a script
    // types through here, so its keys and text take the window's own road to the overlay).
    void dispatchWindowEvent(const platform::WindowEvent& event);

    // The current framebuffer as RGBA8, top row first (screenshots and tests).
    platform::Image readPixels() const;

    // Options for contexts made by later views: forcing headless, the window title.
    static void setContextDefaults(bool headless, const std::string& title);
    // How later views' windows open: screen pixels per point (0: the largest whole or half scale that fits
    // the display) and full screen. Either way the view draws its own points × content scale pixels.
    static void setWindowDefaults(float windowScale, bool fullscreen);

    std::string description() const override;

protected:
    Ref<CCES2Renderer> _renderer;
    platform::GLContext* _context = nullptr;  // the renderer's
    std::string _pixelformat;
    unsigned _depthFormat = 0;
    bool _preserveBackbuffer = false;
    CGSize _size{0, 0};
    bool _discardFramebufferSupported = false;
    CCTouchDelegate* _touchDelegate = nullptr;
    bool _multiSampling = false;
    unsigned _requestedSamples = 0;

private:
    CGRect _frame{{0, 0}, {0, 0}};
    float _contentScaleFactor = 1.0f;
    bool _closeRequested = false;
    std::function<void(CGSize)> _reshape;
    WindowCallbacks _callbacks;
};

// The older name of the class.
class EAGLView : public CCGLView {};

// A window with an OpenGL ES 2.0 context, or with no display a headless context.
//
//   platform::GLContextOptions o; o.width = 640; o.height = 960; o.contentScale = 2;
//   std::string err;
//   auto gl = platform::GLContext::create(o, &err);   // nullptr + err on failure
//   gl->bindDefaultFramebuffer(); glClear(...); auto rgba = gl->readPixels(); gl->present();
//
// Drawing always goes to a framebuffer object of the asked size in pixels (RGBA8 colour, optional
// depth/stencil) that stands in for the screen's framebuffer, so a picture is the same in a window and
// headless. Headless (no display, or options.headless) it is on an EGL context on Mesa's software
// rasteriser with no surface; present() flushes the GL work without waiting for it (readPixels waits for
// what it reads). In a window (SDL2) present() scales the picture into the window's drawable, its aspect
// ratio kept and centred with black bars (WindowLayout.h), and swaps; the window's size never changes the
// framebuffer's. The window opens at its points (width, height ÷ contentScale) × windowScale, by default
// the largest whole or half scale that fits the display's usable area, centred in it; F11 toggles full
// screen. Pointer positions arrive in the view's points, converted once here.
// Main thread only, except a shared context made for a loader thread.
// Creating the first context also sets the allocator up for frame drawing (Allocator.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/WindowLayout.h"

namespace platform {

struct GLContextOptions {
    int width = 640;   // the framebuffer drawing goes to, in pixels
    int height = 960;
    int depthBits = 0;    // 0, 16 or 24
    int stencilBits = 0;  // 0 or 8
    bool headless = false;  // force the headless context even when a display exists
    bool resizable = true;
    bool vsync = true;
    std::string title = "Obel";
    // A window only: framebuffer pixels per point, the window's screen pixels per point (0: the largest
    // whole or half scale that fits the display's usable area) and whether it starts full screen.
    float contentScale = 1;
    float windowScale = 0;
    bool fullscreen = false;
};

// What the window reports; the application layer turns these into its own callbacks and touches.
struct WindowEvent {
    enum class Type {
        FocusLost, FocusGained, Minimized, Restored, Resized, CloseRequested,
        PointerDown, PointerMoved, PointerUp, PointerCancelled,
        // Keyboard: a key the text field or a dialog acts on, committed text (UTF-8), and the input
        // method's composition in progress (text with its cursor, both counted in characters).
        KeyDown, TextInput, TextEditing
    };
    // The keys the overlay acts on; any other key is not reported.
    enum class Key { None, Return, Escape, Backspace, Delete, Left, Right, Home, End };
    Type type;
    // Pointer position in the view's points (origin top-left). A window converts its own coordinates
    // through its drawable size, the picture's place in it and the content scale; a press on the bars
    // beside the picture is not reported, a move or release there is clamped to the picture's edge.
    float x = 0, y = 0;
    int64_t pointerId = 0;  // stable for one press: mouse 0, fingers their SDL id + 1
    int width = 0, height = 0;  // Resized: the window's new drawable size in pixels (the picture is fitted to it)
    double timestamp = 0;  // seconds
    Key key = Key::None;   // KeyDown
    std::string text = {};  // TextInput, TextEditing
    int editStart = 0, editLength = 0;  // TextEditing
};

// A second context sharing objects with a GLContext, for a loader thread. makeCurrent on that thread.
class SharedGLContext {
public:
    virtual ~SharedGLContext() = default;
    virtual bool makeCurrent() = 0;
    virtual void clearCurrent() = 0;
};

class GLContext {
public:
    static std::unique_ptr<GLContext> create(const GLContextOptions& options, std::string* error = nullptr);
    virtual ~GLContext() = default;

    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    virtual bool isHeadless() const = 0;
    virtual bool makeCurrent() = 0;
    // Size of the framebuffer drawing goes to, in pixels.
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Size of the window in its own coordinates (the mouse's); equals width/height headless.
    virtual int windowWidth() const { return width(); }
    virtual int windowHeight() const { return height(); }
    // Reallocates the framebuffer's storage; a window keeps its size and shows the new picture fitted.
    virtual void resize(int width, int height) = 0;
    // Framebuffer pixels per point: pointer positions are reported in points.
    void setContentScale(float scale) {
        if (scale > 0) _contentScale = scale;
    }
    float contentScale() const { return _contentScale; }
    // The window, its drawable, the framebuffer and the content scale, for converting positions (headless
    // all three sizes are the framebuffer's).
    virtual WindowGeometry geometry() const;
    // Full screen (a window only): the picture fills the screen the same way, with bars where its shape
    // differs. Answers whether the window is full screen afterwards.
    virtual bool isFullscreen() const { return false; }
    virtual bool setFullscreen(bool) { return false; }
    // The stand-in framebuffer object drawing goes to.
    virtual unsigned defaultFramebuffer() const = 0;
    // Its colour render buffer (0 in a window, where the colour is a texture the window samples) and its
    // depth(-stencil) render buffer.
    virtual unsigned colorRenderbuffer() const { return 0; }
    virtual unsigned depthRenderbuffer() const { return 0; }
    void bindDefaultFramebuffer() const;
    // Shows the frame: in a window, draws the picture into the window and swaps; headless, flushes (the
    // rasteriser finishes it while the caller goes on) and waits for the frame presented before it, so that
    // at most two frames are being drawn. Either way the framebuffer keeps the frame, and read-backs need no
    // finish first: glReadPixels waits for the drawing it reads.
    virtual void present() = 0;
    virtual int depthBits() const = 0;
    virtual int stencilBits() const = 0;
    // Window events since the last call (none headless unless injected with pushEvent).
    virtual std::vector<WindowEvent> pollEvents();
    void pushEvent(const WindowEvent& e) { _injected.push_back(e); }
    virtual std::unique_ptr<SharedGLContext> createSharedContext() = 0;
    virtual void* procAddress(const char* name) const = 0;

    // RGBA8 pixels of the currently bound framebuffer, top row first; x, y measured from the bottom
    // left as GL does. The full-size form reads the whole drawable.
    std::vector<uint8_t> readPixels() const { return readPixels(0, 0, width(), height()); }
    static std::vector<uint8_t> readPixels(int x, int y, int w, int h);

    // The context most recently made current on this thread through this class, or nullptr.
    static GLContext* current();
    // A number no other context of the process has had: caches of GL state tell contexts apart by it (an
    // address can come back for a new context).
    uint64_t serial() const { return _serial; }

protected:
    GLContext();
    static void setCurrent(GLContext* c);
    std::vector<WindowEvent> _injected;
    float _contentScale = 1;

private:
    uint64_t _serial;
};

}  // namespace platform

#include "platform/GLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/Allocator.h"
#include "platform/Environment.h"
#include "platform/GL.h"
#include "platform/SystemLog.h"

namespace platform {

namespace {
thread_local GLContext* tCurrent = nullptr;

void setContextError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// ---------------------------------------------------------------------------------------------
// Headless: EGL on Mesa's surfaceless platform, drawing into a framebuffer object.

// One EGL display for the process, initialised with the first context: eglTerminate would invalidate
// every context on it.
struct EGLDisplayHolder {
    std::mutex mutex;
    EGLDisplay display = EGL_NO_DISPLAY;
    int users = 0;

    EGLDisplay acquire(std::string* error) {
        std::lock_guard<std::mutex> lock(mutex);
        if (display == EGL_NO_DISPLAY) {
            EGLDisplay d = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA,
                                                 reinterpret_cast<void*>(EGL_DEFAULT_DISPLAY), nullptr);
            if (d == EGL_NO_DISPLAY) {
                setContextError(error, "no surfaceless EGL display");
                return EGL_NO_DISPLAY;
            }
            EGLint major = 0, minor = 0;
            if (!eglInitialize(d, &major, &minor)) {
                setContextError(error, "eglInitialize failed: 0x" + std::to_string(eglGetError()));
                return EGL_NO_DISPLAY;
            }
            display = d;
        }
        ++users;
        return display;
    }
    void releaseOne() {
        std::lock_guard<std::mutex> lock(mutex);
        // The display stays initialised once made: terminating it lets the driver drop objects it
        // still points to (and a later initialise is slower than keeping it).
        if (users > 0) --users;
    }
};
EGLDisplayHolder& eglDisplayHolder() {
    static EGLDisplayHolder* h = new EGLDisplayHolder();  // never destroyed: outlives static contexts
    return *h;
}

void* eglProc(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

// Whether the display names `extension` among its extensions (a whole word of the list).
bool eglHasExtension(EGLDisplay display, const char* extension) {
    const char* list = eglQueryString(display, EGL_EXTENSIONS);
    if (!list) return false;
    const std::size_t n = std::strlen(extension);
    for (const char* p = std::strstr(list, extension); p; p = std::strstr(p + n, extension))
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

EGLConfig chooseConfig(EGLDisplay d) {
    const EGLint attrs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (eglChooseConfig(d, attrs, &config, 1, &count) && count > 0) return config;
    return EGL_NO_CONFIG_KHR;
}

class EGLSharedContext final : public SharedGLContext {
public:
    EGLSharedContext(EGLDisplay d, EGLContext c) : _display(d), _context(c) {}
    ~EGLSharedContext() override {
        if (eglGetCurrentContext() == _context) eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(_display, _context);
        eglDisplayHolder().releaseOne();
    }
    bool makeCurrent() override {
        return eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, _context) == EGL_TRUE;
    }
    void clearCurrent() override {
        eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglReleaseThread();
    }

private:
    EGLDisplay _display;
    EGLContext _context;
};

// The framebuffer object drawing goes to in both kinds of context: RGBA8 colour (a render buffer
// headless, a texture in a window, which samples it to show the picture) and an optional depth(-stencil)
// render buffer, all of the asked size.
class OffscreenTarget {
public:
    void create(int depthBits, int stencilBits, bool colourTexture) {
        _depthBits = depthBits;
        _stencilBits = stencilBits;
        glGenFramebuffers(1, &fbo);
        if (colourTexture) glGenTextures(1, &texture);
        else glGenRenderbuffers(1, &color);
        if (_depthBits > 0 || _stencilBits > 0) glGenRenderbuffers(1, &depth);
    }
    // With the owning context current.
    void destroy() {
        if (depth) glDeleteRenderbuffers(1, &depth);
        if (color) glDeleteRenderbuffers(1, &color);
        if (texture) glDeleteTextures(1, &texture);
        if (fbo) glDeleteFramebuffers(1, &fbo);
        depth = color = texture = fbo = 0;
    }
    bool allocate(int w, int h) {
        if (w < 1) w = 1;
        if (h < 1) h = 1;
        width = w;
        height = h;
        GLint prevFbo = 0, prevRb = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prevFbo);
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &prevRb);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        if (texture) {
            // The engine's state cache knows which texture each unit holds: put the binding back.
            GLint prevTexture = 0;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &prevTexture);
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(prevTexture));
        } else {
            glBindRenderbuffer(GL_RENDERBUFFER, color);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        }
        if (depth) {
            glBindRenderbuffer(GL_RENDERBUFFER, depth);
            GLenum format = GL_DEPTH24_STENCIL8_OES;
            if (_stencilBits == 0) format = _depthBits > 16 ? GL_DEPTH_COMPONENT24_OES : GL_DEPTH_COMPONENT16;
            else if (_depthBits == 0) format = GL_STENCIL_INDEX8;
            glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
            if (_depthBits > 0)
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
            if (_stencilBits > 0)
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        }
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // The stand-in framebuffer stays bound unless the caller had another one bound.
        glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(prevRb));
        if (prevFbo != 0) glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(prevFbo));
        return complete;
    }

    GLuint fbo = 0, color = 0, texture = 0, depth = 0;
    int width = 0, height = 0;

private:
    int _depthBits = 0, _stencilBits = 0;
};

class HeadlessContext final : public GLContext {
public:
    bool init(const GLContextOptions& o, std::string* error) {
        _depthBits = o.depthBits;
        _stencilBits = o.stencilBits;
        _display = eglDisplayHolder().acquire(error);
        if (_display == EGL_NO_DISPLAY) return false;
        _ownsDisplay = true;
        if (!eglBindAPI(EGL_OPENGL_ES_API)) {
            setContextError(error, "eglBindAPI(ES) failed");
            return false;
        }
        _config = chooseConfig(_display);
        const EGLint ctxAttrs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
        _context = eglCreateContext(_display, _config, EGL_NO_CONTEXT, ctxAttrs);
        if (_context == EGL_NO_CONTEXT) {
            setContextError(error, "eglCreateContext(ES 2.0) failed");
            return false;
        }
        if (!makeCurrent()) {
            setContextError(error, "eglMakeCurrent without a surface failed");
            return false;
        }
        if (eglHasExtension(_display, "EGL_KHR_fence_sync")) {
            _fences.create = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglProc("eglCreateSyncKHR"));
            _fences.wait = reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(eglProc("eglClientWaitSyncKHR"));
            _fences.destroy = reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglProc("eglDestroySyncKHR"));
        }
        glext::load(&eglProc);
        _target.create(_depthBits, _stencilBits, false);
        if (!_target.allocate(o.width, o.height)) {
            setContextError(error, "the offscreen framebuffer is not complete");
            return false;
        }
        glViewport(0, 0, _target.width, _target.height);
        return true;
    }

    ~HeadlessContext() override {
        GLContext* previous = current();
        if (_context != EGL_NO_CONTEXT) {
            makeCurrent();
            waitForEarlierFrame();
            _target.destroy();
            eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(_display, _context);
        }
        setCurrent(nullptr);
        if (previous && previous != this) previous->makeCurrent();
        if (_ownsDisplay) eglDisplayHolder().releaseOne();
    }

    bool isHeadless() const override { return true; }
    bool makeCurrent() override {
        if (eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, _context) != EGL_TRUE) return false;
        setCurrent(this);
        return true;
    }
    int width() const override { return _target.width; }
    int height() const override { return _target.height; }
    void resize(int w, int h) override { _target.allocate(w, h); }
    unsigned defaultFramebuffer() const override { return _target.fbo; }
    unsigned colorRenderbuffer() const override { return _target.color; }
    unsigned depthRenderbuffer() const override { return _target.depth; }
    // Hands the frame to the rasteriser without waiting for it, so the next frame's work overlaps its
    // drawing, and then waits for the frame before it, as a window's two buffers would: at most two frames
    // are in the rasteriser's hands. Unbounded, a loop that draws flat out queues frame after frame, each
    // holding its binned scene and vertex data (tens of megabytes). Whoever reads pixels back waits where
    // it reads (glReadPixels waits for the drawing).
    void present() override {
        if (!_fences.usable()) {
            glFlush();
            return;
        }
        EGLSyncKHR fence = _fences.create(_display, EGL_SYNC_FENCE_KHR, nullptr);  // flushes the frame
        if (fence == EGL_NO_SYNC_KHR) glFlush();
        waitForEarlierFrame();
        _earlierFrame = fence;
    }
    int depthBits() const override { return _depthBits; }
    int stencilBits() const override { return _stencilBits; }
    void* procAddress(const char* name) const override { return eglProc(name); }

    std::unique_ptr<SharedGLContext> createSharedContext() override {
        EGLDisplay d = eglDisplayHolder().acquire(nullptr);
        if (d == EGL_NO_DISPLAY) return nullptr;
        const EGLint ctxAttrs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
        EGLContext c = eglCreateContext(d, _config, _context, ctxAttrs);
        if (c == EGL_NO_CONTEXT) {
            eglDisplayHolder().releaseOne();
            return nullptr;
        }
        return std::make_unique<EGLSharedContext>(d, c);
    }

private:
    void waitForEarlierFrame() {
        if (_earlierFrame == EGL_NO_SYNC_KHR) return;
        _fences.wait(_display, _earlierFrame, 0, EGL_FOREVER_KHR);
        _fences.destroy(_display, _earlierFrame);
        _earlierFrame = EGL_NO_SYNC_KHR;
    }

    struct FenceCalls {
        PFNEGLCREATESYNCKHRPROC create = nullptr;
        PFNEGLCLIENTWAITSYNCKHRPROC wait = nullptr;
        PFNEGLDESTROYSYNCKHRPROC destroy = nullptr;
        bool usable() const { return create && wait && destroy; }
    };

    EGLDisplay _display = EGL_NO_DISPLAY;
    FenceCalls _fences;
    EGLSyncKHR _earlierFrame = EGL_NO_SYNC_KHR;  // the fence after the frame presented last
    bool _ownsDisplay = false;
    EGLConfig _config = nullptr;
    EGLContext _context = EGL_NO_CONTEXT;
    OffscreenTarget _target;
    int _depthBits = 0, _stencilBits = 0;
};

// ---------------------------------------------------------------------------------------------
// A window: SDL2 with an OpenGL ES 2.0 context; drawing goes to framebuffer 0.

class SDLSharedContext final : public SharedGLContext {
public:
    SDLSharedContext(SDL_Window* w, SDL_GLContext c) : _window(w), _context(c) {}
    ~SDLSharedContext() override { SDL_GL_DeleteContext(_context); }
    bool makeCurrent() override { return SDL_GL_MakeCurrent(_window, _context) == 0; }
    void clearCurrent() override { SDL_GL_MakeCurrent(_window, nullptr); }

private:
    SDL_Window* _window;
    SDL_GLContext _context;
};

void* sdlProc(const char* name) { return SDL_GL_GetProcAddress(name); }

GLuint compileShader(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Draws the game's picture (a texture of the shared framebuffer) into the window's drawable. It has a
// context of its own, sharing objects with the game's, so that presenting never disturbs the GL state the
// engine caches (program, textures, attributes, blending, viewport).
class PictureBlitter {
public:
    bool init() {
        static const char* kVertex =
            "attribute vec2 a_position;\n"
            "varying vec2 v_uv;\n"
            "void main() { v_uv = a_position * 0.5 + 0.5; gl_Position = vec4(a_position, 0.0, 1.0); }\n";
        static const char* kFragment =
            "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"
            "precision highp float;\n"
            "#else\n"
            "precision mediump float;\n"
            "#endif\n"
            "uniform sampler2D u_picture;\n"
            "varying vec2 v_uv;\n"
            "void main() { gl_FragColor = vec4(texture2D(u_picture, v_uv).rgb, 1.0); }\n";
        const GLuint vs = compileShader(GL_VERTEX_SHADER, kVertex);
        const GLuint fs = compileShader(GL_FRAGMENT_SHADER, kFragment);
        if (!vs || !fs) {
            if (vs) glDeleteShader(vs);
            if (fs) glDeleteShader(fs);
            return false;
        }
        _program = glCreateProgram();
        glAttachShader(_program, vs);
        glAttachShader(_program, fs);
        glBindAttribLocation(_program, 0, "a_position");
        glLinkProgram(_program);
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint linked = 0;
        glGetProgramiv(_program, GL_LINK_STATUS, &linked);
        if (!linked) return false;
        // This context draws nothing else: its state is set once.
        glUseProgram(_program);
        glUniform1i(glGetUniformLocation(_program, "u_picture"), 0);
        glActiveTexture(GL_TEXTURE0);
        glEnableVertexAttribArray(0);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        return true;
    }
    void destroy() {
        if (_program) glDeleteProgram(_program);
        _program = 0;
    }
    // With the blitter's context current on the window.
    void draw(GLuint texture, int frameWidth, int frameHeight, int drawableWidth, int drawableHeight) {
        static const GLfloat kQuad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, drawableWidth, drawableHeight);
        glClear(GL_COLOR_BUFFER_BIT);
        const PictureRect r = fitPicture(drawableWidth, drawableHeight, frameWidth, frameHeight);
        if (r.width <= 0 || r.height <= 0) return;
        // GL counts rows from the bottom.
        glViewport(r.x, drawableHeight - r.y - r.height, r.width, r.height);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Pixel for pixel at the picture's own size; smoothed when scaled.
        const GLint filter = (r.width == frameWidth && r.height == frameHeight) ? GL_NEAREST : GL_LINEAR;
        if (filter != _filter || texture != _texture) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            _filter = filter;
            _texture = texture;
        }
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kQuad);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

private:
    GLuint _program = 0;
    GLint _filter = 0;
    GLuint _texture = 0;
};

class WindowContext final : public GLContext {
public:
    bool init(const GLContextOptions& o, std::string* error) {
        if (!startVideo(error)) return false;
        _sdlStarted = true;
        _depthBits = o.depthBits;
        _stencilBits = o.stencilBits;
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        // The window's own framebuffer only shows the picture: depth and stencil live beside the picture.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);

        // The window's size: the drawing's points at the asked scale, or at the largest whole or half
        // scale that fits the display's usable area (the desktop less its panels).
        const float contentScale = o.contentScale > 0 ? o.contentScale : 1.0f;
        _pointsWidth = std::max(1, static_cast<int>(std::lround(static_cast<float>(o.width) / contentScale)));
        _pointsHeight = std::max(1, static_cast<int>(std::lround(static_cast<float>(o.height) / contentScale)));
        _forcedScale = o.windowScale > 0 ? o.windowScale : 0;
        const SDL_Rect usable = usableBounds(0);
        const float scale = _forcedScale > 0 ? _forcedScale
                                             : windowScaleToFit(_pointsWidth, _pointsHeight, usable.w, usable.h);
        _windowed = placeWindow(usable, scale, 0, 0, 0, 0);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
        if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
        _window = SDL_CreateWindow(o.title.c_str(), _windowed.x, _windowed.y, _windowed.w, _windowed.h, flags);
        if (!_window) {
            setContextError(error, std::string("SDL window: ") + SDL_GetError());
            return false;
        }
        _context = SDL_GL_CreateContext(_window);
        if (!_context) {
            setContextError(error, std::string("SDL GL ES 2.0 context: ") + SDL_GetError());
            return false;
        }
        if (!makeCurrent()) {
            setContextError(error, std::string("SDL make current: ") + SDL_GetError());
            return false;
        }
        glext::load(&sdlProc);
        _target.create(_depthBits, _stencilBits, true);
        if (!_target.allocate(o.width, o.height)) {
            setContextError(error, "the framebuffer of the picture is not complete");
            return false;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, _target.fbo);
        glViewport(0, 0, _target.width, _target.height);
        // The context that shows the picture: made while the game's is current, so it shares its objects.
        _presentContext = SDL_GL_CreateContext(_window);
        if (!_presentContext || !_blitter.init()) {
            setContextError(error, std::string("SDL GL ES 2.0 context for showing the picture: ") + SDL_GetError());
            return false;
        }
        SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
        if (!makeCurrent()) {
            setContextError(error, std::string("SDL make current: ") + SDL_GetError());
            return false;
        }
        if (o.fullscreen) setFullscreen(true);
        SDL_ShowWindow(_window);
        if (!_fullscreen) fitDecorations(usable);
        return true;
    }

    ~WindowContext() override {
        if (current() == this) setCurrent(nullptr);
        if (_presentContext) {
            SDL_GL_MakeCurrent(_window, _presentContext);
            _blitter.destroy();
            SDL_GL_MakeCurrent(_window, nullptr);
            SDL_GL_DeleteContext(_presentContext);
        }
        if (_context) {
            if (SDL_GL_MakeCurrent(_window, _context) == 0) _target.destroy();
            SDL_GL_MakeCurrent(_window, nullptr);
            SDL_GL_DeleteContext(_context);
        }
        if (_window) SDL_DestroyWindow(_window);
        if (_sdlStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool isHeadless() const override { return false; }
    bool makeCurrent() override {
        if (SDL_GL_MakeCurrent(_window, _context) != 0) return false;
        setCurrent(this);
        return true;
    }
    int width() const override { return _target.width; }
    int height() const override { return _target.height; }
    int windowWidth() const override {
        int w = 0, h = 0;
        SDL_GetWindowSize(_window, &w, &h);
        return w;
    }
    int windowHeight() const override {
        int w = 0, h = 0;
        SDL_GetWindowSize(_window, &w, &h);
        return h;
    }
    WindowGeometry geometry() const override {
        WindowGeometry g;
        SDL_GetWindowSize(_window, &g.windowWidth, &g.windowHeight);
        SDL_GL_GetDrawableSize(_window, &g.drawableWidth, &g.drawableHeight);
        g.frameWidth = _target.width;
        g.frameHeight = _target.height;
        g.contentScale = contentScale();
        return g;
    }
    // The picture changes its size; the window keeps its own and shows the new picture fitted.
    void resize(int w, int h) override { _target.allocate(w, h); }
    unsigned defaultFramebuffer() const override { return _target.fbo; }
    unsigned depthRenderbuffer() const override { return _target.depth; }

    // The game's frame is finished before the other context samples it (objects shared between contexts
    // are only guaranteed up to date once the producer's work is complete); the window's own swap waits
    // for its drawing anyway.
    void present() override {
        glFinish();
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(_window, &dw, &dh);
        if (SDL_GL_MakeCurrent(_window, _presentContext) == 0) {
            _blitter.draw(_target.texture, _target.width, _target.height, dw, dh);
            SDL_GL_SwapWindow(_window);
        }
        makeCurrent();
    }
    int depthBits() const override { return _depthBits; }
    int stencilBits() const override { return _stencilBits; }
    void* procAddress(const char* name) const override { return sdlProc(name); }

    bool isFullscreen() const override { return _fullscreen; }
    bool setFullscreen(bool on) override {
        if (on == _fullscreen) return _fullscreen;
        if (on) {
            // Where the window was, to come back to (a window system without a manager does not restore it).
            SDL_GetWindowPosition(_window, &_windowed.x, &_windowed.y);
            SDL_GetWindowSize(_window, &_windowed.w, &_windowed.h);
            // An X server with no window manager ignores the request (SDL only notes the screen's size):
            // the window takes the screen's place and size itself first, which is where a manager puts
            // a full-screen window anyway.
            SDL_Rect screen{0, 0, 0, 0};
            const int display = SDL_GetWindowDisplayIndex(_window);
            if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &screen) == 0 && screen.w > 0 && screen.h > 0) {
                SDL_SetWindowPosition(_window, screen.x, screen.y);
                SDL_SetWindowSize(_window, screen.w, screen.h);
            }
            if (SDL_SetWindowFullscreen(_window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
                systemLog(std::string("no full screen: ") + SDL_GetError());
                return false;
            }
            _fullscreen = true;
        } else {
            if (SDL_SetWindowFullscreen(_window, 0) != 0) {
                systemLog(std::string("cannot leave full screen: ") + SDL_GetError());
                return true;
            }
            _fullscreen = false;
            SDL_SetWindowSize(_window, _windowed.w, _windowed.h);
            SDL_SetWindowPosition(_window, _windowed.x, _windowed.y);
        }
        return _fullscreen;
    }

    std::unique_ptr<SharedGLContext> createSharedContext() override {
        makeCurrent();
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
        SDL_GLContext c = SDL_GL_CreateContext(_window);
        makeCurrent();  // creating a context makes it current
        if (!c) return nullptr;
        return std::make_unique<SDLSharedContext>(_window, c);
    }

    std::vector<WindowEvent> pollEvents() override {
        std::vector<WindowEvent> out = GLContext::pollEvents();
        SDL_Event e;
        const Uint32 myId = SDL_GetWindowID(_window);
        // Pointer positions become the view's points, through the picture's place in the window as it is
        // now (a resize earlier in the queue has already changed it).
        auto pointer = [&](WindowEvent& w, float windowX, float windowY) {
            const bool onPicture = geometry().toPoints(windowX, windowY, &w.x, &w.y);
            // A press on the bars beside the picture touches nothing; a drag that leaves the picture goes
            // on at its edge, and its release still ends the touch.
            if (!onPicture && w.type == WindowEvent::Type::PointerDown) return;
            out.push_back(w);
        };
        while (SDL_PollEvent(&e)) {
            WindowEvent w{WindowEvent::Type::FocusLost};
            w.timestamp = e.common.timestamp / 1000.0;
            switch (e.type) {
            case SDL_QUIT:
                w.type = WindowEvent::Type::CloseRequested;
                out.push_back(w);
                break;
            case SDL_WINDOWEVENT:
                if (e.window.windowID != myId) break;
                switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST: w.type = WindowEvent::Type::FocusLost; out.push_back(w); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: w.type = WindowEvent::Type::FocusGained; out.push_back(w); break;
                case SDL_WINDOWEVENT_MINIMIZED: w.type = WindowEvent::Type::Minimized; out.push_back(w); break;
                case SDL_WINDOWEVENT_RESTORED: w.type = WindowEvent::Type::Restored; out.push_back(w); break;
                case SDL_WINDOWEVENT_CLOSE: w.type = WindowEvent::Type::CloseRequested; out.push_back(w); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    w.type = WindowEvent::Type::Resized;
                    SDL_GL_GetDrawableSize(_window, &w.width, &w.height);
                    out.push_back(w);
                    break;
                default: break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.windowID != myId || e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                    break;
                w.type = e.type == SDL_MOUSEBUTTONDOWN ? WindowEvent::Type::PointerDown : WindowEvent::Type::PointerUp;
                pointer(w, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.windowID != myId || e.motion.which == SDL_TOUCH_MOUSEID || !(e.motion.state & SDL_BUTTON_LMASK))
                    break;
                w.type = WindowEvent::Type::PointerMoved;
                pointer(w, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                break;
            case SDL_KEYDOWN: {
                if (e.key.keysym.sym == SDLK_F11) {
                    // The phone's screen is always full: F11 switches between that and a window.
                    if (!e.key.repeat) setFullscreen(!_fullscreen);
                    break;
                }
                using K = WindowEvent::Key;
                K key = K::None;
                switch (e.key.keysym.sym) {
                case SDLK_RETURN: case SDLK_KP_ENTER: key = K::Return; break;
                case SDLK_ESCAPE: key = K::Escape; break;
                case SDLK_BACKSPACE: key = K::Backspace; break;
                case SDLK_DELETE: key = K::Delete; break;
                case SDLK_LEFT: key = K::Left; break;
                case SDLK_RIGHT: key = K::Right; break;
                case SDLK_HOME: key = K::Home; break;
                case SDLK_END: key = K::End; break;
                default: break;
                }
                if (key == K::None) break;
                w.type = WindowEvent::Type::KeyDown;
                w.key = key;
                out.push_back(w);
                break;
            }
            case SDL_TEXTINPUT:
                w.type = WindowEvent::Type::TextInput;
                w.text = e.text.text;
                out.push_back(w);
                break;
            case SDL_TEXTEDITING:
                w.type = WindowEvent::Type::TextEditing;
                w.text = e.edit.text;
                w.editStart = e.edit.start;
                w.editLength = e.edit.length;
                out.push_back(w);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                w.type = e.type == SDL_FINGERDOWN   ? WindowEvent::Type::PointerDown
                         : e.type == SDL_FINGERUP   ? WindowEvent::Type::PointerUp
                                                    : WindowEvent::Type::PointerMoved;
                w.pointerId = static_cast<int64_t>(e.tfinger.fingerId) + 1;
                // Fingers come as fractions of the window.
                pointer(w, e.tfinger.x * static_cast<float>(windowWidth()), e.tfinger.y * static_cast<float>(windowHeight()));
                break;
            default: break;
            }
        }
        return out;
    }

private:
    // SDL falls back to its offscreen driver, silently, when the display refuses the connection (a busy X
    // server does so now and then, and the next connection goes through). With a display present and no
    // driver asked for, that is a failed attempt: SDL is started again, a few times at most.
    static bool startVideo(std::string* error) {
        constexpr int kAttempts = 10;
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        const bool driverAsked = asked && *asked;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
                setContextError(error, std::string("SDL video: ") + SDL_GetError());
                return false;
            }
            const char* driver = SDL_GetCurrentVideoDriver();
            const bool standIn = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
            if (!standIn || driverAsked) return true;
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
        setContextError(error, "the display refused every connection (SDL fell back to its offscreen driver)");
        return false;
    }
    static SDL_Rect usableBounds(int display) {
        SDL_Rect r{0, 0, 0, 0};
        if (SDL_GetDisplayUsableBounds(display, &r) != 0 || r.w <= 0 || r.h <= 0) SDL_GetDisplayBounds(display, &r);
        return r;
    }
    // The window's rectangle at `scale`, centred in the usable area inside the frame the window manager
    // adds (border sizes top, left, bottom, right); a window larger than the area keeps its top left on it.
    SDL_Rect placeWindow(const SDL_Rect& usable, float scale, int top, int left, int bottom, int right) const {
        SDL_Rect r;
        r.w = std::max(1, static_cast<int>(std::lround(static_cast<float>(_pointsWidth) * scale)));
        r.h = std::max(1, static_cast<int>(std::lround(static_cast<float>(_pointsHeight) * scale)));
        if (usable.w <= 0 || usable.h <= 0) {
            r.x = r.y = static_cast<int>(SDL_WINDOWPOS_CENTERED);
            return r;
        }
        r.x = usable.x + left + std::max(0, (usable.w - left - right - r.w) / 2);
        r.y = usable.y + top + std::max(0, (usable.h - top - bottom - r.h) / 2);
        return r;
    }
    // Once shown, the window manager's frame is known: the window and its frame together fit and are
    // centred (no frame, as on a bare X server, changes nothing).
    void fitDecorations(const SDL_Rect& usable) {
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(_window, &top, &left, &bottom, &right) != 0) return;
        if (top == 0 && left == 0 && bottom == 0 && right == 0) return;
        const float scale = _forcedScale > 0 ? _forcedScale
                                             : windowScaleToFit(_pointsWidth, _pointsHeight, usable.w - left - right,
                                                                usable.h - top - bottom);
        _windowed = placeWindow(usable, scale, top, left, bottom, right);
        SDL_SetWindowSize(_window, _windowed.w, _windowed.h);
        SDL_SetWindowPosition(_window, _windowed.x, _windowed.y);
    }

    bool _sdlStarted = false;
    SDL_Window* _window = nullptr;
    SDL_GLContext _context = nullptr;
    SDL_GLContext _presentContext = nullptr;
    OffscreenTarget _target;
    PictureBlitter _blitter;
    int _depthBits = 0, _stencilBits = 0;
    int _pointsWidth = 1, _pointsHeight = 1;
    float _forcedScale = 0;
    bool _fullscreen = false;
    SDL_Rect _windowed{0, 0, 1, 1};  // the window's place and size out of full screen
};
}  // namespace

std::unique_ptr<GLContext> GLContext::create(const GLContextOptions& options, std::string* error) {
    // A process that draws frames keeps the memory the driver frees each frame (see Allocator.h).
    keepFreedMemoryForFrames();
    GLContext* previous = current();
    if (!options.headless && !platform::isHeadless()) {
        std::string windowError;
        auto w = std::make_unique<WindowContext>();
        if (w->init(options, &windowError)) {
            w->setContentScale(options.contentScale);
            return w;
        }
        w.reset();
        if (previous) previous->makeCurrent();
        platform::systemLogf("No window (%s); rendering headless", windowError.c_str());
    }
    auto h = std::make_unique<HeadlessContext>();
    if (h->init(options, error)) {
        h->setContentScale(options.contentScale);
        return h;
    }
    if (previous) previous->makeCurrent();
    return nullptr;
}

void GLContext::bindDefaultFramebuffer() const { glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer()); }

WindowGeometry GLContext::geometry() const {
    WindowGeometry g;
    g.windowWidth = g.drawableWidth = g.frameWidth = width();
    g.windowHeight = g.drawableHeight = g.frameHeight = height();
    g.contentScale = contentScale();
    return g;
}

std::vector<WindowEvent> GLContext::pollEvents() {
    std::vector<WindowEvent> out;
    out.swap(_injected);
    return out;
}

std::vector<uint8_t> GLContext::readPixels(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return {};
    const size_t row = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> bottomUp(row * static_cast<size_t>(h));
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    std::vector<uint8_t> out(bottomUp.size());
    for (int r = 0; r < h; ++r)
        std::memcpy(out.data() + static_cast<size_t>(r) * row, bottomUp.data() + static_cast<size_t>(h - 1 - r) * row, row);
    return out;
}

GLContext::GLContext() {
    static std::atomic<uint64_t> next{1};
    _serial = next.fetch_add(1);
}

GLContext* GLContext::current() { return tCurrent; }
void GLContext::setCurrent(GLContext* c) { tCurrent = c; }

}  // namespace platform

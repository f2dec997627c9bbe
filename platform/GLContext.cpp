#include "platform/GLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL2/SDL.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/Allocator.h"
#include "platform/Environment.h"
#include "platform/GL.h"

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
        glGenFramebuffers(1, &_fbo);
        glGenRenderbuffers(1, &_color);
        if (_depthBits > 0 || _stencilBits > 0) glGenRenderbuffers(1, &_depth);
        if (!allocate(o.width, o.height)) {
            setContextError(error, "the offscreen framebuffer is not complete");
            return false;
        }
        glViewport(0, 0, _width, _height);
        return true;
    }

    ~HeadlessContext() override {
        GLContext* previous = current();
        if (_context != EGL_NO_CONTEXT) {
            makeCurrent();
            waitForEarlierFrame();
            if (_depth) glDeleteRenderbuffers(1, &_depth);
            if (_color) glDeleteRenderbuffers(1, &_color);
            if (_fbo) glDeleteFramebuffers(1, &_fbo);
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
    int width() const override { return _width; }
    int height() const override { return _height; }
    void resize(int w, int h) override { allocate(w, h); }
    unsigned defaultFramebuffer() const override { return _fbo; }
    unsigned colorRenderbuffer() const override { return _color; }
    unsigned depthRenderbuffer() const override { return _depth; }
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
    bool allocate(int w, int h) {
        if (w < 1) w = 1;
        if (h < 1) h = 1;
        _width = w;
        _height = h;
        GLint prevFbo = 0, prevRb = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prevFbo);
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &prevRb);
        glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
        glBindRenderbuffer(GL_RENDERBUFFER, _color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _color);
        if (_depth) {
            glBindRenderbuffer(GL_RENDERBUFFER, _depth);
            GLenum format = GL_DEPTH24_STENCIL8_OES;
            if (_stencilBits == 0) format = _depthBits > 16 ? GL_DEPTH_COMPONENT24_OES : GL_DEPTH_COMPONENT16;
            else if (_depthBits == 0) format = GL_STENCIL_INDEX8;
            glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
            if (_depthBits > 0)
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depth);
            if (_stencilBits > 0)
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depth);
        }
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // The stand-in framebuffer stays bound unless the caller had another one bound.
        glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(prevRb));
        if (prevFbo != 0) glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(prevFbo));
        return complete;
    }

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
    GLuint _fbo = 0, _color = 0, _depth = 0;
    int _width = 0, _height = 0;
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

class WindowContext final : public GLContext {
public:
    bool init(const GLContextOptions& o, std::string* error) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            setContextError(error, std::string("SDL video: ") + SDL_GetError());
            return false;
        }
        _sdlStarted = true;
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, o.depthBits);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, o.stencilBits);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;
        if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
        _window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   o.width, o.height, flags);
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
        SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
        glext::load(&sdlProc);
        SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &_depthBits);
        SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &_stencilBits);
        glViewport(0, 0, width(), height());
        return true;
    }

    ~WindowContext() override {
        if (current() == this) setCurrent(nullptr);
        if (_context) SDL_GL_DeleteContext(_context);
        if (_window) SDL_DestroyWindow(_window);
        if (_sdlStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool isHeadless() const override { return false; }
    bool makeCurrent() override {
        if (SDL_GL_MakeCurrent(_window, _context) != 0) return false;
        setCurrent(this);
        return true;
    }
    int width() const override {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(_window, &w, &h);
        return w;
    }
    int height() const override {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(_window, &w, &h);
        return h;
    }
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
    void resize(int w, int h) override { SDL_SetWindowSize(_window, w, h); }
    unsigned defaultFramebuffer() const override { return 0; }
    void present() override { SDL_GL_SwapWindow(_window); }
    int depthBits() const override { return _depthBits; }
    int stencilBits() const override { return _stencilBits; }
    void* procAddress(const char* name) const override { return sdlProc(name); }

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
                    w.width = width();
                    w.height = height();
                    out.push_back(w);
                    break;
                default: break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                w.type = e.type == SDL_MOUSEBUTTONDOWN ? WindowEvent::Type::PointerDown : WindowEvent::Type::PointerUp;
                w.x = static_cast<float>(e.button.x);
                w.y = static_cast<float>(e.button.y);
                out.push_back(w);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || !(e.motion.state & SDL_BUTTON_LMASK)) break;
                w.type = WindowEvent::Type::PointerMoved;
                w.x = static_cast<float>(e.motion.x);
                w.y = static_cast<float>(e.motion.y);
                out.push_back(w);
                break;
            case SDL_KEYDOWN: {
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
                w.x = e.tfinger.x * static_cast<float>(windowWidth());
                w.y = e.tfinger.y * static_cast<float>(windowHeight());
                w.pointerId = static_cast<int64_t>(e.tfinger.fingerId) + 1;
                out.push_back(w);
                break;
            default: break;
            }
        }
        return out;
    }

private:
    bool _sdlStarted = false;
    SDL_Window* _window = nullptr;
    SDL_GLContext _context = nullptr;
    int _depthBits = 0, _stencilBits = 0;
};
}  // namespace

std::unique_ptr<GLContext> GLContext::create(const GLContextOptions& options, std::string* error) {
    // A process that draws frames keeps the memory the driver frees each frame (see Allocator.h).
    keepFreedMemoryForFrames();
    GLContext* previous = current();
    if (!options.headless && !platform::isHeadless()) {
        auto w = std::make_unique<WindowContext>();
        if (w->init(options, error)) return w;
        if (previous) previous->makeCurrent();
        std::fprintf(stderr, "No window (%s); rendering headless\n", error ? error->c_str() : "?");
    }
    auto h = std::make_unique<HeadlessContext>();
    if (h->init(options, error)) return h;
    if (previous) previous->makeCurrent();
    return nullptr;
}

void GLContext::bindDefaultFramebuffer() const { glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer()); }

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

/*
 * Turns a frame in points and a content scale into a GL surface in pixels. The viewWithFrame
 * factories lead into the longest initWithFrame, which records the request and lets
 * setupSurfaceWithSharegroup build the renderer and its context from those members and the shared
 * context defaults. The defaults are read only during that setup, so they must be set before the
 * view is made. Later changes of frame or scale go through layoutSubviews, which resizes the
 * surface and reports its size. In a running loop, processEvents hands window events to the
 * callbacks and swapBuffers resolves, discards and presents what was drawn.
 */
#include "director/CCGLView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "director/CCConfiguration.h"
#include "director/CCDirector.h"
#include "nodes/CCTouchDelegateProtocol.h"
#include "platform/GL.h"
#include "platform/GLContext.h"
#include "platform/ImageIO.h"

namespace {
struct ContextDefaults {
    bool headless = false;
    std::string title = "Obel";
    float windowScale = 0;
    bool fullscreen = false;
};
// The static inside the function is built on first use, so the setters work however early they are
// called.
ContextDefaults& contextDefaults() {
    static ContextDefaults d;
    return d;
}

// Rounds to the nearest pixel and never goes below 1, so an empty frame still asks for a 1 x 1
// surface: 320 points at scale 2 give 640, 0.3 points at scale 1 give 1.
int toPixels(float points, float scale) { return std::max(1, static_cast<int>(std::lround(points * scale))); }
}  // namespace

void CCGLView::setContextDefaults(bool headless, const std::string& title) {
    contextDefaults().headless = headless;
    contextDefaults().title = title;
}

void CCGLView::setWindowDefaults(float windowScale, bool fullscreen) {
    // A negative scale or NaN fails the comparison and is stored as 0, the automatic choice.
    contextDefaults().windowScale = windowScale > 0 ? windowScale : 0;
    contextDefaults().fullscreen = fullscreen;
}

CCGLView* CCGLView::viewWithFrame(CGRect frame) {
    return obelCreate<CCGLView>([&](CCGLView* v) { return v->initWithFrame(frame); });
}
CCGLView* CCGLView::viewWithFrame(CGRect frame, const std::string& pixelFormat) {
    return obelCreate<CCGLView>([&](CCGLView* v) { return v->initWithFrame(frame, pixelFormat); });
}
CCGLView* CCGLView::viewWithFrame(CGRect frame, const std::string& pixelFormat, unsigned depthFormat) {
    return obelCreate<CCGLView>(
        [&](CCGLView* v) { return v->initWithFrame(frame, pixelFormat, depthFormat, false, nullptr, false, 0); });
}
CCGLView* CCGLView::viewWithFrame(CGRect frame, const std::string& pixelFormat, unsigned depthFormat,
                                  bool preserveBackbuffer, EAGLSharegroup* sharegroup, bool multiSampling,
                                  unsigned numberOfSamples) {
    return obelCreate<CCGLView>([&](CCGLView* v) {
        return v->initWithFrame(frame, pixelFormat, depthFormat, preserveBackbuffer, sharegroup, multiSampling,
                                numberOfSamples);
    });
}

CCGLView::CCGLView() = default;
CCGLView::~CCGLView() = default;  // the renderer (and with it the context) goes with the view

bool CCGLView::initWithFrame(CGRect frame) {
    return initWithFrame(frame, kEAGLColorFormatRGB565, 0, false, nullptr, false, 0);
}
bool CCGLView::initWithFrame(CGRect frame, const std::string& pixelFormat) {
    return initWithFrame(frame, pixelFormat, 0, false, nullptr, false, 0);
}

// The members are filled first because the surface setup reads them instead of taking parameters.
// The sharegroup is only passed on, not kept.
bool CCGLView::initWithFrame(CGRect frame, const std::string& pixelFormat, unsigned depthFormat, bool preserveBackbuffer,
                             EAGLSharegroup* sharegroup, bool multiSampling, unsigned numberOfSamples) {
    _frame = frame;
    _pixelformat = pixelFormat;
    _depthFormat = depthFormat;
    _preserveBackbuffer = preserveBackbuffer;
    _multiSampling = multiSampling;
    _requestedSamples = numberOfSamples;
    return setupSurfaceWithSharegroup(sharegroup);
}

// If no renderer can be made, this returns false before touching _renderer, _context or _size.
bool CCGLView::setupSurfaceWithSharegroup(EAGLSharegroup* sharegroup) {
    platform::GLContextOptions o;
    o.width = toPixels(_frame.size.width, _contentScaleFactor);
    o.height = toPixels(_frame.size.height, _contentScaleFactor);
    o.headless = contextDefaults().headless;
    o.title = contextDefaults().title;
    o.contentScale = _contentScaleFactor;
    o.windowScale = contextDefaults().windowScale;
    o.fullscreen = contextDefaults().fullscreen;
    CCES2Renderer* r = CCES2Renderer::rendererWithDepthFormat(_depthFormat, convertPixelFormat(_pixelformat), sharegroup,
                                                              _multiSampling, _requestedSamples, &o);
    if (!r) return false;
    _renderer = r;
    // A plain pointer borrowed from the renderer: it is valid only as long as _renderer holds that
    // renderer.
    _context = r->context();
    // The size comes from the context, not from the request, so it is right even if the context
    // settled on other dimensions.
    _size = CGSize(static_cast<float>(_context->width()), static_cast<float>(_context->height()));
    _discardFramebufferSupported = CCConfiguration::sharedConfiguration()->supportsDiscardFramebuffer();
    return true;
}

unsigned CCGLView::convertPixelFormat(const std::string& pixelFormat) {
    return pixelFormat == "EAGLColorFormat565" ? GL_RGB565 : GL_RGBA8_OES;
}

void CCGLView::layoutSubviews() {
    if (!_renderer) return;
    // Pointer positions come in points: the context converts them through this scale.
    if (_context) _context->setContentScale(_contentScaleFactor);
    // A 320 x 480 frame at scale 2 asks for 640 x 960 pixels. The size is then read back from the
    // renderer, so the listener hears what the renderer reports and not what was requested.
    _renderer->resizeFromLayer(toPixels(_frame.size.width, _contentScaleFactor),
                               toPixels(_frame.size.height, _contentScaleFactor));
    _size = _renderer->backingSize();
    if (_reshape) _reshape(_size);
    else CCDirector::sharedDirector()->reshapeProjection(_size);
}

void CCGLView::setFrame(CGRect frame) {
    _frame = frame;
    layoutSubviews();
}

void CCGLView::setContentScaleFactor(float scale) {
    // Written as a negated test so that NaN is refused along with zero and negatives. An unchanged
    // scale returns early, which spares a resize and a reshape report.
    if (!(scale > 0) || scale == _contentScaleFactor) return;
    _contentScaleFactor = scale;
    layoutSubviews();
}

void CCGLView::makeCurrent() {
    if (_context) _context->makeCurrent();
}

// The order matters: resolve the samples, discard what is no longer needed, present, then bind the
// framebuffer the next frame draws into.
void CCGLView::swapBuffers() {
    if (!_renderer || !_context) return;
    CCES2Renderer* r = _renderer.get();
    if (r->isMultiSampling()) {
        // The resolve reads from the multisample framebuffer and writes to the default one.
        // Without it the presented buffer would lack the frame, which was drawn into the samples.
        glBindFramebuffer(GL_READ_FRAMEBUFFER_APPLE, r->msaaFramebuffer());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER_APPLE, r->defaultFramebuffer());
        glResolveMultisampleFramebufferAPPLE();
    }
    if (_discardFramebufferSupported && platform::glext::DiscardFramebufferEXT) {
        // The window's own framebuffer names its buffers differently from a framebuffer object.
        const bool windowFramebuffer = r->defaultFramebuffer() == 0;
        // After the resolve the multisample colour is spent and can be discarded too. Colour must
        // stay first in the array, because without a depth format only the first entry is passed.
        if (r->isMultiSampling()) {
            const GLenum both[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT};
            glDiscardFramebufferEXT(GL_READ_FRAMEBUFFER_APPLE, _depthFormat ? 2 : 1, both);
            if (r->colorRenderbuffer()) glBindRenderbuffer(GL_RENDERBUFFER, r->colorRenderbuffer());
        } else if (_depthFormat) {
            // Only depth is named here: without multisampling, the colour buffer holds the very
            // picture about to be presented.
            const GLenum depth[] = {static_cast<GLenum>(windowFramebuffer ? GL_DEPTH_EXT : GL_DEPTH_ATTACHMENT)};
            glDiscardFramebufferEXT(GL_FRAMEBUFFER, 1, depth);
        }
    }
    _context->present();
    // The resolve left the default framebuffer bound for drawing, so the next frame would miss the
    // multisample buffer without this.
    if (r->isMultiSampling()) glBindFramebuffer(GL_FRAMEBUFFER, r->msaaFramebuffer());
}

// Scales by the ratio of surface to bounds: with bounds 320 wide and a surface 640 wide, x = 100
// becomes 200. The bounds need a non-zero width and height, as both are divisors.
CGPoint CCGLView::convertPointFromViewToSurface(CGPoint p) const {
    const CGRect b = bounds();
    return CGPoint((p.x - b.origin.x) / b.size.width * _size.width, (p.y - b.origin.y) / b.size.height * _size.height);
}

CGRect CCGLView::convertRectFromViewToSurface(CGRect r) const {
    const CGRect b = bounds();
    const CGPoint o = convertPointFromViewToSurface(r.origin);
    // The size is only scaled; the bounds' origin matters for the corner alone.
    return CGRect{o, {r.size.width * _size.width / b.size.width, r.size.height * _size.height / b.size.height}};
}

// Without a delegate the touches are dropped. The delegate is a plain pointer, so it must be
// cleared here before it is destroyed.
void CCGLView::touchesBegan(NSSet* touches, UIEvent* event) {
    if (_touchDelegate) _touchDelegate->touchesBegan(touches, event);
}
void CCGLView::touchesMoved(NSSet* touches, UIEvent* event) {
    if (_touchDelegate) _touchDelegate->touchesMoved(touches, event);
}
void CCGLView::touchesEnded(NSSet* touches, UIEvent* event) {
    if (_touchDelegate) _touchDelegate->touchesEnded(touches, event);
}
void CCGLView::touchesCancelled(NSSet* touches, UIEvent* event) {
    if (_touchDelegate) _touchDelegate->touchesCancelled(touches, event);
}

// The whole polled batch is dispatched before the answer is given, so events behind a close
// request still arrive. Nothing in this class resets the close flag, so after that each call
// answers false.
bool CCGLView::processEvents() {
    if (!_context) return false;
    for (const auto& e : _context->pollEvents()) dispatchWindowEvent(e);
    return !_closeRequested;
}

void CCGLView::dispatchWindowEvent(const platform::WindowEvent& e) {
    using T = platform::WindowEvent::Type;
    switch (e.type) {
        case T::FocusLost: if (_callbacks.focusLost) _callbacks.focusLost(); break;
        case T::FocusGained: if (_callbacks.focusGained) _callbacks.focusGained(); break;
        case T::Minimized: if (_callbacks.minimized) _callbacks.minimized(); break;
        case T::Restored: if (_callbacks.restored) _callbacks.restored(); break;
        case T::CloseRequested:
            // Set whether or not a callback exists, so a loop on processEvents ends even when
            // nobody listens.
            _closeRequested = true;
            if (_callbacks.closeRequested) _callbacks.closeRequested();
            break;
        case T::Resized:
            // The window shows the view's picture fitted into its new size: the view's points and
            // pixels (the device's screen) stay as they are.
            break;
        case T::KeyDown:
        case T::TextInput:
        case T::TextEditing:
            if (_callbacks.keyboard) _callbacks.keyboard(e);
            break;
        // Whatever has no case above counts as a pointer event, so a new kind of window event
        // needs its own case or it lands in the pointer callback.
        default:
            if (_callbacks.pointer) _callbacks.pointer(e);
            break;
    }
}

platform::Image CCGLView::readPixels() const {
    platform::Image img;
    if (!_context) return img;
    img.width = _context->width();
    img.height = _context->height();
    // This static call is given no context, so this view's context must be current, with the
    // wanted framebuffer bound.
    img.rgba = platform::GLContext::readPixels(0, 0, img.width, img.height);
    return img;
}

std::string CCGLView::description() const {
    char buf[160];
    std::snprintf(buf, sizeof buf, " | frame = (%g,%g %gx%g) surface = %gx%g>", _frame.origin.x, _frame.origin.y,
                  _frame.size.width, _frame.size.height, _size.width, _size.height);
    // The text ends with the closing bracket that the prefix leaves open.
    return descriptionPrefix() + buf;
}

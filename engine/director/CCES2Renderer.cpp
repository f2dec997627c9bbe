/*
 * Creates an OpenGL ES context and keeps the framebuffer that frames are drawn into matched to the
 * drawable's size. Initialisation makes the context current, records its framebuffer names and, if
 * multisampling is wanted and available, generates a second framebuffer that has no storage yet.
 * `resizeFromLayer` must therefore run before multisampled drawing: it allocates and attaches the
 * buffers and reports completeness. `_multiSampling` also decides who owns the depth buffer: this
 * object when set, the context otherwise.
 */
#include "director/CCES2Renderer.h"

#include <algorithm>
#include <cstdio>

#include "platform/GL.h"
#include "platform/GLContext.h"
#include "platform/SystemLog.h"
#include "render/ccGLError.h"


CCES2Renderer* CCES2Renderer::rendererWithDepthFormat(unsigned depthFormat, unsigned pixelFormat, EAGLSharegroup* sharegroup,
                                                      bool multiSampling, unsigned requestedSamples,
                                                      const platform::GLContextOptions* base) {
    return obelCreate<CCES2Renderer>([&](CCES2Renderer* r) {
        return r->initWithDepthFormat(depthFormat, pixelFormat, sharegroup, multiSampling, requestedSamples, base);
    });
}

CCES2Renderer::CCES2Renderer() = default;

unsigned CCES2Renderer::samplesFor(unsigned requested, int glMaximum) {
    // A negative maximum becomes 0 before the cast, which would otherwise turn it into a huge
    // unsigned number. Requesting 4 gives 4 with a maximum of 8, 2 with a maximum of 2, and 0 with
    // a maximum of -1.
    return std::min(requested, static_cast<unsigned>(std::max(glMaximum, 0)));
}

int CCES2Renderer::depthBitsFor(unsigned f) {
    switch (f) {
        case GL_DEPTH_COMPONENT16: return 16;
        case GL_DEPTH_COMPONENT24_OES:
        case GL_DEPTH24_STENCIL8_OES: return 24;
        // Any other format, including 0, asks the context for no depth bits.
        default: return 0;
    }
}

int CCES2Renderer::stencilBitsFor(unsigned f) { return f == GL_DEPTH24_STENCIL8_OES ? 8 : 0; }

bool CCES2Renderer::initWithDepthFormat(unsigned depthFormat, unsigned pixelFormat, EAGLSharegroup* sharegroup,
                                        bool multiSampling, unsigned requestedSamples,
                                        const platform::GLContextOptions* base) {
    // Objects are shared through platform::GLContext::createSharedContext; a sharegroup handle has
    // nothing to add here.
    (void)sharegroup;
    platform::GLContextOptions o;
    if (base) o = *base;
    // The depth format overrides whatever depth and stencil bits the base options carried; the
    // other options are kept.
    o.depthBits = depthBitsFor(depthFormat);
    o.stencilBits = stencilBitsFor(depthFormat);
    std::string error;
    _context = platform::GLContext::create(o, &error);
    if (!_context || !_context->makeCurrent()) {
        if (!error.empty()) platform::systemLogf("no OpenGL ES 2.0 context: %s", error.c_str());
        return false;
    }
    _depthFormat = depthFormat;
    _pixelFormat = pixelFormat;
    _multiSampling = multiSampling;

    _defaultFramebuffer = _context->defaultFramebuffer();
    _colorRenderbuffer = _context->colorRenderbuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, _defaultFramebuffer);
    if (_colorRenderbuffer) glBindRenderbuffer(GL_RENDERBUFFER, _colorRenderbuffer);

    if (_multiSampling) {
        GLint maxSamples = 0;
        // Without the extension's entry point the query is skipped and `maxSamples` stays 0, which
        // turns multisampling off below.
        if (platform::glext::RenderbufferStorageMultisampleAPPLE) glGetIntegerv(GL_MAX_SAMPLES_APPLE, &maxSamples);
        _samplesToUse = samplesFor(requestedSamples, maxSamples);
        if (_samplesToUse > 0) {
            glGenFramebuffers(1, &_msaaFramebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, _msaaFramebuffer);
        } else {
            _multiSampling = false;  // the GL offers no multisampled render buffers
        }
    }
    return true;
}

bool CCES2Renderer::resizeFromLayer(int pixelWidth, int pixelHeight) {
    if (!_context) return false;
    _context->makeCurrent();
    // Resizes the context only when the size differs. The backing size is then read back from the
    // context, so the buffers allocated below follow its actual size rather than the requested
    // one.
    if (pixelWidth != _context->width() || pixelHeight != _context->height()) _context->resize(pixelWidth, pixelHeight);
    _backingWidth = _context->width();
    _backingHeight = _context->height();
    _colorRenderbuffer = _context->colorRenderbuffer();

    if (_multiSampling) {
        // The multisampled colour buffer is deleted and generated anew on each call, whereas the
        // depth buffer further down keeps its name and just gets new storage.
        if (_msaaColorbuffer) {
            glDeleteRenderbuffers(1, &_msaaColorbuffer);
            _msaaColorbuffer = 0;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, _msaaFramebuffer);
        glGenRenderbuffers(1, &_msaaColorbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, _msaaColorbuffer);
        glRenderbufferStorageMultisampleAPPLE(GL_RENDERBUFFER, static_cast<GLsizei>(_samplesToUse), _pixelFormat,
                                              _backingWidth, _backingHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _msaaColorbuffer);
        // Colour is checked before depth is attached; a failure here returns with the multisampled
        // framebuffer still bound.
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    }
    ccCheckGLError("-[CCES2Renderer resizeFromLayer:]", __LINE__);

    if (_depthFormat) {
        if (_multiSampling) {
            if (!_depthBuffer) glGenRenderbuffers(1, &_depthBuffer);
            glBindRenderbuffer(GL_RENDERBUFFER, _depthBuffer);
            // Uses the same sample count and size as the colour buffer, since attachments with
            // differing sample counts make a framebuffer incomplete.
            glRenderbufferStorageMultisampleAPPLE(GL_RENDERBUFFER, static_cast<GLsizei>(_samplesToUse), _depthFormat,
                                                  _backingWidth, _backingHeight);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthBuffer);
            // The packed format holds depth and stencil in one buffer, so the same name is
            // attached at both points.
            if (_depthFormat == GL_DEPTH24_STENCIL8_OES)
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depthBuffer);
        } else {
            // The drawable's own depth buffer: the context sized it with the colour buffer.
            _depthBuffer = _context->depthRenderbuffer();
        }
        if (_colorRenderbuffer) glBindRenderbuffer(GL_RENDERBUFFER, _colorRenderbuffer);
    }
    ccCheckGLError("-[CCES2Renderer resizeFromLayer:]", __LINE__);
    // With multisampling the multisampled framebuffer stays bound, so the final check covers its
    // colour and depth attachments together, and later drawing goes there until something else is
    // bound.
    if (!_multiSampling) glBindFramebuffer(GL_FRAMEBUFFER, _defaultFramebuffer);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

CCES2Renderer::~CCES2Renderer() {
    if (!_context) return;
    // GL deletes names in the current context, so this one must be current before its objects are
    // deleted, and must outlive those deletions.
    _context->makeCurrent();
    if (_msaaFramebuffer) glDeleteFramebuffers(1, &_msaaFramebuffer);
    if (_msaaColorbuffer) glDeleteRenderbuffers(1, &_msaaColorbuffer);
    // Without multisampling `_depthBuffer` is the context's own name and must not be deleted here.
    if (_multiSampling && _depthBuffer) glDeleteRenderbuffers(1, &_depthBuffer);
    // The default framebuffer and its buffers belong to the context and go with it.
    _context.reset();
}

std::string CCES2Renderer::description() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, " | size = %ix%i>", _backingWidth, _backingHeight);
    return descriptionPrefix() + buf;
}

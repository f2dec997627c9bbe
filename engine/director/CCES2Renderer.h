// The framebuffer owner behind the GL view: an OpenGL ES 2.0 context and the framebuffer frames are
// drawn into and presented from.
//
// On a desktop the framebuffer is the window's (name 0); headless it is the context's stand-in
// framebuffer object with an RGBA8 colour render buffer and an optional depth(-stencil) buffer.
// Multisampling needs GL_APPLE_framebuffer_multisample; without it no samples are used.
#pragma once

#include <memory>

#include "support/NSObject.h"
#include "support/ccTypes.h"

namespace platform {
class GLContext;
struct GLContextOptions;
}  // namespace platform
class EAGLSharegroup;

// What the view needs of its renderer.
class CCESRenderer {
public:
    virtual ~CCESRenderer() = default;
    // Gives the colour buffer the drawable's size in pixels; answers whether the framebuffer is complete.
    virtual bool resizeFromLayer(int pixelWidth, int pixelHeight) = 0;
    virtual platform::GLContext* context() const = 0;
    virtual CGSize backingSize() const = 0;
    virtual unsigned colorRenderBuffer() const = 0;
    virtual unsigned defaultFrameBuffer() const = 0;
    virtual unsigned msaaFrameBuffer() const = 0;
    virtual unsigned msaaColorBuffer() const = 0;
};

class CCES2Renderer : public NSObject, public CCESRenderer {
public:
    // `base` supplies the initial drawable size, window title and headless choice; null uses defaults.
    static CCES2Renderer* rendererWithDepthFormat(unsigned depthFormat, unsigned pixelFormat, EAGLSharegroup* sharegroup,
                                                  bool multiSampling, unsigned requestedSamples,
                                                  const platform::GLContextOptions* base = nullptr);
    CCES2Renderer();
    ~CCES2Renderer() override;

    bool initWithDepthFormat(unsigned depthFormat, unsigned pixelFormat, EAGLSharegroup* sharegroup, bool multiSampling,
                             unsigned requestedSamples, const platform::GLContextOptions* base = nullptr);

    bool resizeFromLayer(int pixelWidth, int pixelHeight) override;
    platform::GLContext* context() const override { return _context.get(); }
    CGSize backingSize() const override {
        return CGSize(static_cast<float>(_backingWidth), static_cast<float>(_backingHeight));
    }
    unsigned colorRenderBuffer() const override { return _colorRenderbuffer; }
    unsigned defaultFrameBuffer() const override { return _defaultFramebuffer; }
    unsigned msaaFrameBuffer() const override { return _msaaFramebuffer; }
    unsigned msaaColorBuffer() const override { return _msaaColorbuffer; }
    unsigned colorRenderbuffer() const { return _colorRenderbuffer; }
    unsigned defaultFramebuffer() const { return _defaultFramebuffer; }
    unsigned msaaFramebuffer() const { return _msaaFramebuffer; }
    unsigned msaaColorbuffer() const { return _msaaColorbuffer; }

    unsigned samplesToUse() const { return _samplesToUse; }
    bool isMultiSampling() const { return _multiSampling; }
    unsigned depthFormat() const { return _depthFormat; }
    unsigned pixelFormat() const { return _pixelFormat; }
    unsigned depthBuffer() const { return _depthBuffer; }

    // The lesser of the requested samples and the GL's maximum.
    static unsigned samplesFor(unsigned requested, int glMaximum);
    // Depth and stencil bits of a depth format name (0, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT24_OES,
    // GL_DEPTH24_STENCIL8_OES).
    static int depthBitsFor(unsigned depthFormat);
    static int stencilBitsFor(unsigned depthFormat);

    std::string description() const override;

private:
    int _backingWidth = 0, _backingHeight = 0;
    unsigned _samplesToUse = 0;
    bool _multiSampling = false;
    unsigned _depthFormat = 0;
    unsigned _pixelFormat = 0;
    unsigned _defaultFramebuffer = 0;
    unsigned _colorRenderbuffer = 0;
    unsigned _depthBuffer = 0;
    unsigned _msaaFramebuffer = 0;
    unsigned _msaaColorbuffer = 0;
    std::unique_ptr<platform::GLContext> _context;
};

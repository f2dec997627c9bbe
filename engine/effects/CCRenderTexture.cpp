/*
 * Redirects drawing into a texture by swapping framebuffer, viewport and matrices in begin() and
 * putting them back in end(). initWithWidth() checks the size, makes the texture and framebuffer,
 * and hands the texture to a sprite that shows it. clear(), the automatic redraw in draw() and the
 * read-back in newCGImage() are built on the same pair, so the two calls must be matched; _oldFBO
 * has room for one saved framebuffer per object. Queued quads are flushed at both switches, since
 * they would otherwise land in the wrong target. saveToFile() encodes what newCGImage() reads.
 */
#include "effects/CCRenderTexture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "director/CCDirector.h"
#include "math/ccMatrixStack.h"
#include "math/kmMat4.h"
#include "platform/Environment.h"
#include "platform/GL.h"
#include "platform/RasterImage.h"
#include "platform/SafeFile.h"
#include "platform/SystemLog.h"
#include "render/CCTexture2D.h"
#include "render/ccQuadBatch.h"
#include "sprites/CCSprite.h"
#include "support/ccGlobals.h"
#include "support/ccUtils.h"

namespace {
// A file name inside the documents folder: one plain component, nothing that leaves the folder.
bool acceptableFileName(const std::string& name) {
    // A std::string can hold a NUL, which would end the path early once it is used as a C string,
    // so the file would get another name.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}
}  // namespace

CCRenderTexture* CCRenderTexture::renderTextureWithWidth(int w, int h, CCTexture2DPixelFormat format,
                                                         unsigned int depthStencilFormat) {
    return obelCreate<CCRenderTexture>(
        [&](CCRenderTexture* r) { return r->initWithWidth(w, h, format, depthStencilFormat); });
}

CCRenderTexture* CCRenderTexture::renderTextureWithWidth(int w, int h, CCTexture2DPixelFormat format) {
    return obelCreate<CCRenderTexture>([&](CCRenderTexture* r) { return r->initWithWidth(w, h, format); });
}

CCRenderTexture* CCRenderTexture::renderTextureWithWidth(int w, int h) {
    return renderTextureWithWidth(w, h, kCCTexture2DPixelFormat_RGBA8888, 0);
}

CCRenderTexture::CCRenderTexture() = default;

CCRenderTexture::~CCRenderTexture() {
    // A zero name means the object was not made. A failed init leaves its GL objects in these
    // fields, so they are deleted here as well.
    if (_FBO) glDeleteFramebuffers(1, &_FBO);
    if (_depthRenderBufffer) glDeleteRenderbuffers(1, &_depthRenderBufffer);
}

bool CCRenderTexture::initWithWidth(int w, int h) { return initWithWidth(w, h, kCCTexture2DPixelFormat_RGBA8888); }

bool CCRenderTexture::initWithWidth(int w, int h, CCTexture2DPixelFormat format) {
    return initWithWidth(w, h, format, 0);
}

bool CCRenderTexture::initWithWidth(int w, int h, CCTexture2DPixelFormat format, unsigned int depthStencilFormat) {
    if (!CCNode::init()) return false;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);

    // The size decides an allocation: check it before it becomes pixels.
    const float scale = ccContentScale;
    const CCTextureDeviceCaps caps = ccTextureDeviceCaps();
    const float maxSide = static_cast<float>(caps.maxTextureSize);
    // The negated comparisons also refuse a NaN. A side must come to at least one pixel and at
    // most the largest texture: with scale 2 and a limit of 4096, 2048 points pass and 2049 do
    // not.
    if (w <= 0 || h <= 0 || !(w * scale >= 1.f) || !(h * scale >= 1.f) || w * scale > maxSide || h * scale > maxSide)
        return false;
    const auto pw = static_cast<unsigned int>(static_cast<int>(w * scale));
    const auto ph = static_cast<unsigned int>(static_cast<int>(h * scale));
    const bool npot = caps.supportsNPOT;
    // Without support for other sizes the storage is rounded up to a power of two, while the
    // content size stays pw by ph: 640 pixels get a side of 1024.
    const unsigned int tw = npot ? pw : ccNextPowerOfTwo(pw);
    const unsigned int th = npot ? ph : ccNextPowerOfTwo(ph);

    CCTexture2D* texture = new CCTexture2D();
    bool made = false;
    try {
        // Zeros give the texture defined contents before the first capture. Four bytes a pixel are
        // taken whatever the format, 1638400 for 640 by 640; if that cannot be allocated, init
        // returns false instead of throwing.
        const std::vector<uint8_t> zeros(static_cast<size_t>(tw) * th * 4, 0);
        made = texture->initWithData(zeros.data(), format, tw, th,
                                     CGSizeMake(static_cast<float>(pw), static_cast<float>(ph)));
    } catch (const std::bad_alloc&) {
        made = false;
    }
    if (!made) {
        texture->release();
        return false;
    }
    _pixelFormat = format;

    GLint oldRBO = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &oldRBO);
    glGenFramebuffers(1, &_FBO);
    glBindFramebuffer(GL_FRAMEBUFFER, _FBO);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->name(), 0);
    if (depthStencilFormat != 0) {
        glGenRenderbuffers(1, &_depthRenderBufffer);
        glBindRenderbuffer(GL_RENDERBUFFER, _depthRenderBufffer);
        glRenderbufferStorage(GL_RENDERBUFFER, depthStencilFormat, static_cast<GLsizei>(tw), static_cast<GLsizei>(th));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthRenderBufffer);
        // The packed format serves depth and stencil from one renderbuffer; other formats are
        // attached as depth alone.
        if (depthStencilFormat == GL_DEPTH24_STENCIL8_OES)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depthRenderBufffer);
    }
    // A target that cannot be drawn into would silently swallow every capture: refuse it.
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // The bindings go back before the result is tested, so a refused target leaves GL bound as it
    // was found.
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(oldRBO));
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
    if (!complete) {
        platform::systemLogf("CCRenderTexture: could not attach the texture to the framebuffer");
        texture->release();
        return false;
    }

    texture->setAliasTexParameters();
    setSprite(CCSprite::spriteWithTexture(texture));
    texture->release();  // the sprite owns it now
    // GL puts the first row of a rendered texture at the bottom, while a sprite shows it at the
    // top; without the flip the picture would stand on its head.
    _sprite->setScaleY(-1);
    // The texture holds colours already multiplied by alpha, and a source factor of GL_ONE keeps
    // them from being multiplied again.
    _sprite->setBlendFunc({GL_ONE, GL_ONE_MINUS_SRC_ALPHA});
    _sprite->setOpacityModifyRGB(true);
    _autoDraw = false;
    addChild(_sprite.get());
    return true;
}

void CCRenderTexture::setSprite(CCSprite* sprite) {
    _sprite = sprite;
    _texture = sprite ? sprite->texture() : nullptr;
    // The base class is named because this class's own setContentSize() ignores the size it is
    // given.
    CCNode::setContentSize(_texture ? _texture->contentSize() : CGSizeZero);
}

// ---- Drawing into the texture -----------------------------------------------------------------------

void CCRenderTexture::begin() {
    ccQuadBatchFlush();  // what was drawn before goes to the old target
    ccPutOffDrawsSuspend();  // what is drawn until end() goes to this one
    // Both stacks are saved before the projection and scaling below change them; end() pops them
    // again.
    ccMatrixSelectMode(CC_GL_PROJECTION);
    ccMatrixPush();
    ccMatrixSelectMode(CC_GL_MODELVIEW);
    ccMatrixPush();

    CCDirector* director = CCDirector::sharedDirector();
    director->setProjection(director->projection());

    const CGSize texSize = _texture->contentSizeInPixels();
    const CGSize winSize = director->winSizeInPixels();
    glViewport(0, 0, static_cast<GLsizei>(texSize.width), static_cast<GLsizei>(texSize.height));
    // Points from (0, 0) to the texture's size cover the whole texture.
    const float rw = winSize.width / texSize.width;
    const float rh = winSize.height / texSize.height;
    kmMat4 ortho;
    // With a window 640 pixels wide and a texture of 320, rw is 2 and the range is -0.5 to 0.5,
    // which doubles x. A point at the texture's right edge then lands where the window's right
    // edge would, and the viewport puts that at the texture's last column.
    mat4MakeOrthographic(&ortho, -1.f / rw, 1.f / rw, -1.f / rh, 1.f / rh, -1, 1);
    ccMatrixMultiplyTop(&ortho);

    // Read again here, since another target may be bound than at init. A second begin() on this
    // object before end() would store _FBO itself and lose the way back.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, _FBO);
}

void CCRenderTexture::clearWith(float r, float g, float b, float a, float depthValue, int stencilValue,
                                unsigned int flags) {
    // Quads queued so far belong under the clear; flushed later, they would appear on top of it.
    ccQuadBatchFlush();
    GLfloat oldColor[4] = {0, 0, 0, 0};
    GLfloat oldDepth = 0;
    GLint oldStencil = 0;
    if (flags & GL_COLOR_BUFFER_BIT) {
        // Clear values are global GL state, so a value is saved before it is changed and put back
        // after glClear().
        glGetFloatv(GL_COLOR_CLEAR_VALUE, oldColor);
        glClearColor(r, g, b, a);
    }
    if (flags & GL_DEPTH_BUFFER_BIT) {
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &oldDepth);
        glClearDepthf(depthValue);
    }
    if (flags & GL_STENCIL_BUFFER_BIT) {
        glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &oldStencil);
        glClearStencil(stencilValue);
    }
    glClear(flags);
    if (flags & GL_COLOR_BUFFER_BIT) glClearColor(oldColor[0], oldColor[1], oldColor[2], oldColor[3]);
    if (flags & GL_DEPTH_BUFFER_BIT) glClearDepthf(oldDepth);
    if (flags & GL_STENCIL_BUFFER_BIT) glClearStencil(oldStencil);
}

void CCRenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue,
                                     unsigned int flags) {
    // Leaves the target open: the caller has to finish with end().
    begin();
    clearWith(r, g, b, a, depthValue, stencilValue, flags);
}

void CCRenderTexture::beginWithClear(float r, float g, float b, float a) {
    // The zero depth and stencil are ignored by clearWith(), as their flags are not set.
    beginWithClear(r, g, b, a, 0, 0, GL_COLOR_BUFFER_BIT);
}

void CCRenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue) {
    beginWithClear(r, g, b, a, depthValue, 0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void CCRenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue) {
    beginWithClear(r, g, b, a, depthValue, stencilValue,
                   GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void CCRenderTexture::end() {
    // Quads still queued belong to the texture and must reach it before the old framebuffer is
    // bound.
    ccQuadBatchFlush();
    ccPutOffDrawsResume();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
    CCDirector::sharedDirector()->setViewport();
    ccMatrixSelectMode(CC_GL_PROJECTION);
    ccMatrixPop();
    // Modelview comes last so that it stays selected; visit() pushes and pops without choosing a
    // stack.
    ccMatrixSelectMode(CC_GL_MODELVIEW);
    ccMatrixPop();
}

void CCRenderTexture::clear(float r, float g, float b, float a) {
    // Opens and closes a capture of its own, so it must not be called between begin() and end() of
    // the same object: the inner begin() would overwrite _oldFBO.
    beginWithClear(r, g, b, a);
    end();
}

void CCRenderTexture::clearDepth(float depthValue) {
    begin();
    clearWith(0, 0, 0, 0, depthValue, 0, GL_DEPTH_BUFFER_BIT);
    end();
}

void CCRenderTexture::clearStencil(int stencilValue) { clearWith(0, 0, 0, 0, 0, stencilValue, GL_STENCIL_BUFFER_BIT); }

void CCRenderTexture::visit() {
    if (!_visible || putOffToGathered()) return;
    ccMatrixPush();
    if (isGridActive()) gridBeforeDraw();
    transform();
    // Of the children, the sprite alone is visited here; the others go into the texture through
    // draw() when _autoDraw is set.
    if (_sprite) _sprite->visit();
    draw();
    if (isGridActive()) gridAfterDraw();
    ccMatrixPop();
    _orderOfArrival = 0;
}

void CCRenderTexture::draw() {
    if (!_autoDraw) return;
    begin();
    // With no flags set the former contents stay, and the children are drawn over them.
    if (_clearFlags)
        clearWith(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a, _clearDepth, _clearStencil, _clearFlags);
    sortAllChildren();
    for (unsigned int i = 0; i < childrenCount(); ++i) {
        CCNode* child = childAt(i);
        // The sprite samples the very texture being drawn into, and GL leaves the result of such a
        // loop undefined.
        if (child != _sprite.get()) child->visit();
    }
    end();
}

// ---- Reading back -----------------------------------------------------------------------------------

std::unique_ptr<platform::RasterImage> CCRenderTexture::newCGImage() {
    if (!_texture) return nullptr;
    // The content size, not the storage size, so padding from rounding up to a power of two is not
    // read.
    const CGSize size = _texture->contentSizeInPixels();
    const auto w = static_cast<uint32_t>(size.width);
    const auto h = static_cast<uint32_t>(size.height);
    if (w == 0 || h == 0) return nullptr;
    std::vector<uint8_t> read, upright;
    try {
        // Both buffers are made before begin(), so a failed allocation returns with no capture
        // left open.
        read.assign(static_cast<size_t>(w) * h * 4, 0);
        upright.assign(read.size(), 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    begin();
    // Rows must follow each other without padding: an alignment of 8 would stretch a row of 3
    // pixels from 12 bytes to 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    end();
    // GL reads the bottom row first.
    const size_t row = static_cast<size_t>(w) * 4;
    // Row y lands at h - 1 - y: of 3 rows, 0 goes to 2, 1 stays and 2 goes to 0.
    for (uint32_t y = 0; y < h; ++y)
        std::copy(read.begin() + static_cast<std::ptrdiff_t>(y * row),
                  read.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                  upright.begin() + static_cast<std::ptrdiff_t>((h - 1 - y) * row));
    return platform::RasterImage::fromRGBA(w, h, std::move(upright), platform::ImageAlphaInfo::PremultipliedLast);
}

bool CCRenderTexture::saveToFile(const std::string& name, int format) {
    // Format, name and folder are checked first, so a refused call costs no read-back and leaves
    // GL untouched.
    if (format != kCCImageFormatJPEG && format != kCCImageFormatPNG) return false;
    if (!acceptableFileName(name)) return false;
    const std::string folder = platform::documentsDirectory();
    if (folder.empty()) return false;
    auto image = newCGImage();
    if (!image) return false;
    std::vector<uint8_t> bytes;
    const bool encoded =
        format == kCCImageFormatJPEG
            ? platform::RasterImage::encodeJPEG(image->width(), image->height(), image->pixels().data(), 90, bytes)
            : platform::RasterImage::encodePNG(image->width(), image->height(), image->pixels().data(), bytes);
    if (!encoded || bytes.empty()) return false;
    // A name that is there already as something else than a regular file (a link, a FIFO) is refused.
    return platform::writeOutputFile(folder + "/" + name, bytes.data(), bytes.size());
}

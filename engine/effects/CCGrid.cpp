/*
 * Redirects a node's drawing into a texture, then draws that texture over a mesh that effects can
 * bend. initWithSize has to succeed first: it fixes the cell count and step, attaches the texture
 * to the grabber's framebuffer and has the subclass build its arrays. In a frame, beforeDraw
 * switches to the texture, the subtree is drawn, and afterDraw restores the old target and calls
 * the virtual blit, which passes the subclass's arrays to drawMesh. The two meshes differ in
 * numbering: neighbouring cells share corners in one, while in the other each tile owns four
 * vertices.
 */
#include "effects/CCGrid.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "director/CCDirector.h"
#include "director/CCGLView.h"
#include "math/ccMatrixStack.h"
#include "math/kmMat4.h"
#include "nodes/CCCamera.h"
#include "platform/GL.h"
#include "platform/SystemLog.h"
#include "render/CCGLProgram.h"
#include "render/CCShaderCache.h"
#include "render/ccGLStateCache.h"
#include "render/ccQuadBatch.h"
#include "support/NSException.h"
#include "support/ccGlobals.h"
#include "support/ccUtils.h"

// ---- CCGrabber -------------------------------------------------------------------------------------

CCGrabber::CCGrabber() = default;

CCGrabber::~CCGrabber() {
    // The name is still 0 when init never ran or failed early, and then there is nothing to
    // delete.
    if (_FBO) glDeleteFramebuffers(1, &_FBO);
}

bool CCGrabber::init() {
    if (!NSObject::init()) return false;
    glGenFramebuffers(1, &_FBO);
    return true;
}

void CCGrabber::grab(CCTexture2D* texture) {
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, _FBO);
    // Without a texture, name 0 detaches the colour attachment; a framebuffer with nothing
    // attached is not complete, so a null texture ends in the raise below.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture ? texture->name() : 0, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        // The caller's framebuffer is bound again before the error leaves.
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
        NSException::raise("Frame Grabber", "Could not attach texture to framebuffer");
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
}

void CCGrabber::beforeRender(CCTexture2D*) {
    // The binding is read afresh on each call, so a grid drawn while another grid's framebuffer is
    // bound returns to that one and not to the screen.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, _FBO);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, oldClearColor_);
    // Transparent, so that parts of the window the subtree leaves unpainted stay see-through when
    // the mesh is drawn over the scene.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void CCGrabber::afterRender(CCTexture2D*) {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
    glClearColor(oldClearColor_[0], oldClearColor_[1], oldClearColor_[2], oldClearColor_[3]);
}

// ---- CCGridBase ------------------------------------------------------------------------------------

CCGridBase::CCGridBase() = default;
CCGridBase::~CCGridBase() = default;

bool CCGridBase::fitsIndices(CGSize size, bool tiled) {
    // Whole cells, at least one each way; NaN fails the comparisons.
    if (!(size.width >= 1 && size.height >= 1)) return false;
    // This bound also turns away infinity and keeps the sides small enough for the int conversions
    // made when the mesh is built.
    if (!(size.width <= 65536 && size.height <= 65536)) return false;
    const double w = std::floor(size.width), h = std::floor(size.height);
    // Indices run from 0 to 65535, so 65536 vertices are the limit. Tiles use four each: 128 x 128
    // gives exactly 65536 and fits. A shared mesh has one more point than cells each way: 255 x
    // 255 gives 256 * 256 = 65536 and fits, 256 x 255 gives 65792 and does not. Doubles hold these
    // products exactly.
    return tiled ? 4.0 * w * h <= 65536.0 : (w + 1) * (h + 1) <= 65536.0;
}

bool CCGridBase::initWithSize(CGSize size, CCTexture2D* texture, bool flipped) {
    if (!NSObject::init()) return false;
    // The limit depends on the kind of mesh, which is found from the object's dynamic type.
    if (!fitsIndices(size, dynamic_cast<CCTiledGrid3D*>(this) != nullptr)) {
        platform::systemLogf("%s: a grid of %gx%g cells does not fit 16-bit indices", className().c_str(),
                     static_cast<double>(size.width), static_cast<double>(size.height));
        return false;
    }
    _active = false;
    _reuseGrid = 0;
    _gridSize = size;
    setTexture(texture);
    _isTextureFlipped = flipped;
    const CGSize content = texture ? texture->contentSize() : CGSize();
    // The size of one cell: a 480 x 320 content with 16 x 10 cells gives a step of 30 x 32. The
    // size check above has already ruled out a division by zero.
    _step = CGPoint(content.width / _gridSize.width, content.height / _gridSize.height);
    Ref<CCGrabber> grabber = Ref<CCGrabber>::adopt(new CCGrabber());
    if (!grabber->init()) return false;
    _grabber = grabber;
    _grabber->grab(texture);
    _shaderProgram = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture);
    // Comes last because the subclass reads the grid size, step, texture and flip flag set above.
    calculateVertexPoints();
    return true;
}

bool CCGridBase::initWithSize(CGSize size) {
    CCDirector* director = CCDirector::sharedDirector();
    const CGSize s = director->winSizeInPixels();
    // Checked before the conversion to unsigned, which is undefined for negative, NaN or too large
    // floats.
    if (!(s.width >= 1 && s.height >= 1 && s.width <= 16384 && s.height <= 16384)) return false;
    // The texture may be larger than the window: 960 x 640 pixels gives 1024 x 1024. The window
    // size is passed on as the content size, so the mesh covers only the used part.
    const uint32_t w = ccNextPowerOfTwo(static_cast<uint32_t>(s.width));
    const uint32_t h = ccNextPowerOfTwo(static_cast<uint32_t>(s.height));
    CCGLView* view = director->view();
    const bool rgb565 = view && view->pixelFormat() == kEAGLColorFormatRGB565;
    const CCTexture2DPixelFormat format = rgb565 ? kCCTexture2DPixelFormat_RGB565 : kCCTexture2DPixelFormat_RGBA8888;
    const size_t bpp = rgb565 ? 2 : 4;
    // Zeroed memory, so the texture starts out blank; the buffer is freed after the upload whether
    // or not that succeeded.
    void* data = std::calloc(static_cast<size_t>(w) * h, bpp);
    if (!data) return false;
    Ref<CCTexture2D> texture = Ref<CCTexture2D>::adopt(new CCTexture2D());
    const bool made = texture->initWithData(data, format, w, h, s);
    std::free(data);
    if (!made) return false;
    return initWithSize(size, texture, false);
}

std::string CCGridBase::description() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, " | Dimensions = %ldx%ld>", static_cast<long>(_gridSize.width),
                  static_cast<long>(_gridSize.height));
    return descriptionPrefix() + buf;
}

void CCGridBase::setActive(bool active) {
    _active = active;
    if (!active) {
        CCDirector* director = CCDirector::sharedDirector();
        // Setting the projection to its own current value looks idle, but it makes the director
        // apply its matrices again.
        director->setProjection(director->projection());
    }
}

void CCGridBase::setIsTextureFlipped(bool flipped) {
    if (_isTextureFlipped != flipped) {
        _isTextureFlipped = flipped;
        calculateVertexPoints();
    }
}

// One unit becomes one window pixel, with the origin at the lower left. The model-view stack is
// left selected, so transforms that follow go there and not into the projection.
void CCGridBase::set2DProjection() {
    const CGSize size = CCDirector::sharedDirector()->winSizeInPixels();
    glViewport(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height));
    ccMatrixSelectMode(CC_GL_PROJECTION);
    ccMatrixLoadIdentity();
    kmMat4 ortho;
    mat4MakeOrthographic(&ortho, 0, size.width, 0, size.height, -1, 1);
    ccMatrixMultiplyTop(&ortho);
    ccMatrixSelectMode(CC_GL_MODELVIEW);
    ccMatrixLoadIdentity();
    ccMarkProjectionDirty();
}

void CCGridBase::beforeDraw() {
    ccQuadBatchFlush();  // what was drawn before goes to the old target
    // Remembered here because set2DProjection replaces the matrices and afterDraw has to know
    // which projection to ask for again.
    _directorProjection = CCDirector::sharedDirector()->projection();
    set2DProjection();
    _grabber->beforeRender(_texture);
}

void CCGridBase::afterDraw(CCNode* target) {
    ccQuadBatchFlush();  // the subtree's quads go to the grid's texture
    // The order matters: the flush above needs the grid's framebuffer still bound, and the mesh
    // below must be drawn with the caller's framebuffer and projection back in place.
    _grabber->afterRender(_texture);
    CCDirector::sharedDirector()->setProjection(static_cast<ccDirectorProjection>(_directorProjection));
    if (target) {
        CCCamera* camera = target->camera();
        if (camera->dirty()) {
            const CGPoint a = target->anchorPointInPoints();
            // The camera turns the finished picture about the node's anchor point. Matrices
            // multiply at the top of the stack, so a vertex is moved by minus the anchor first,
            // then through the camera, then back.
            ccMatrixTranslateTop(a.x, a.y, 0);
            camera->locate();
            ccMatrixTranslateTop(-a.x, -a.y, 0);
        }
    }
    ccBindTextureUnit0(_texture ? _texture->name() : 0);
    blit();
}

// These three are the subclass's part. initWithSize calls calculateVertexPoints, so a plain
// CCGridBase already raises during initialisation.
void CCGridBase::blit() { NSException::raise("GridBase", "Abstract class needs implementation"); }
void CCGridBase::reuse() { NSException::raise("GridBase", "Abstract class needs implementation"); }
void CCGridBase::calculateVertexPoints() { NSException::raise("GridBase", "Abstract class needs implementation"); }

// Width and height span the whole texture including its padding, since texture coordinates are
// fractions of that; imageHeight covers only the picture, which is what a flip has to mirror.
void CCGridBase::textureMeasures(float* width, float* height, float* imageHeight) const {
    *width = _texture ? static_cast<float>(_texture->pixelsWide()) : 0.f;
    *height = _texture ? static_cast<float>(_texture->pixelsHigh()) : 0.f;
    *imageHeight = _texture ? _texture->contentSizeInPixels().height : 0.f;
}

void CCGridBase::drawMesh(const float* vertices, const float* texCoords, const uint16_t* indices) {
    // Both meshes store six indices, two triangles, for each cell: 16 x 12 cells make 192 and draw
    // 1152 indices.
    const GLsizei n = static_cast<GLsizei>(_gridSize.width * _gridSize.height);
    ccEnableVertexAttributes(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_TexCoords);
    if (_shaderProgram) {
        _shaderProgram->use();
        _shaderProgram->setUniformsForBuiltins();
    }
    // Client-side arrays: no vertex array object or buffer may be bound.
    ccBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Stride 0 means tightly packed, so the vertex structs passed in by blit have to be plain runs
    // of three floats without padding.
    glVertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    glDrawElements(GL_TRIANGLES, n * 6, GL_UNSIGNED_SHORT, indices);
    ++ccDrawCallCount;
}

// ---- CCGrid3D --------------------------------------------------------------------------------------

size_t CCGrid3D::elementAt(CGPoint pos) const {
    // Points are numbered column by column, H + 1 to a column. With 16 x 12 cells, point (3, 4) is
    // 3 * 13 + 4 = 43. calculateVertexPoints uses the same numbering for its corners, so the two
    // must change together.
    return static_cast<size_t>(pos.x * (_gridSize.height + 1) + pos.y);
}

ccVertex3F CCGrid3D::vertex(CGPoint pos) const { return _vertices[elementAt(pos)]; }
ccVertex3F CCGrid3D::originalVertex(CGPoint pos) const { return _originalVertices[elementAt(pos)]; }
void CCGrid3D::setVertex(CGPoint pos, const ccVertex3F& v) { _vertices[elementAt(pos)] = v; }

void CCGrid3D::blit() {
    drawMesh(&_vertices.data()->x, _texCoordinates.data(), _indices.data());
}

// Only positions are taken over; texture coordinates stay, so each mesh point keeps its spot in
// the picture.
void CCGrid3D::reuse() { reuseGeometry(_originalVertices, _vertices); }

// Builds the flat mesh cell by cell from the step. Inner points are written by each cell that
// touches them, with the same position up to rounding, so the repeated writes do no harm.
void CCGrid3D::calculateVertexPoints() {
    float width, height, imageH;
    textureMeasures(&width, &height, &imageH);
    const int W = static_cast<int>(_gridSize.width), H = static_cast<int>(_gridSize.height);
    const size_t count = static_cast<size_t>(W + 1) * (H + 1);
    _vertices.assign(count, ccVertex3F{});
    _originalVertices.clear();
    _texCoordinates.assign(count * 2, 0.f);
    _indices.assign(static_cast<size_t>(W) * H * 6, 0);
    for (int x = 0; x < W; ++x) {
        for (int y = 0; y < H; ++y) {
            // Cells fill the index array row by row although vertices are numbered by column; this
            // affects only the order in which triangles are drawn.
            const int idx = y * W + x;
            const float x1 = x * _step.x, x2 = x1 + _step.x;
            const float y1 = y * _step.y, y2 = y1 + _step.y;
            // The corners run round the cell: a at (x1, y1), b at (x2, y1), c at (x2, y2), d at
            // (x1, y2). The diagonal from b to d splits it into two triangles.
            const uint16_t a = static_cast<uint16_t>(x * (H + 1) + y);
            const uint16_t b = static_cast<uint16_t>((x + 1) * (H + 1) + y);
            const uint16_t c = static_cast<uint16_t>((x + 1) * (H + 1) + (y + 1));
            const uint16_t d = static_cast<uint16_t>(x * (H + 1) + (y + 1));
            const uint16_t tri[6] = {a, b, d, b, c, d};
            for (int k = 0; k < 6; ++k) _indices[static_cast<size_t>(idx) * 6 + k] = tri[k];
            const uint16_t corner[4] = {a, b, c, d};
            const ccVertex3F pos[4] = {{x1, y1, 0}, {x2, y1, 0}, {x2, y2, 0}, {x1, y2, 0}};
            for (int k = 0; k < 4; ++k) {
                _vertices[corner[k]] = pos[k];
                // A flip mirrors within the image height and then divides by the full height: y =
                // 0 in a 320-high image on a 512-high texture gives 320 / 512 = 0.625, not 1.
                const float v = _isTextureFlipped ? (imageH - pos[k].y) / height : pos[k].y / height;
                _texCoordinates[corner[k] * 2u] = pos[k].x / width;
                _texCoordinates[corner[k] * 2u + 1] = v;
            }
        }
    }
    // The untouched copy effects warp from; originalVertex reads it while setVertex changes only
    // _vertices.
    _originalVertices = _vertices;
}

// ---- CCTiledGrid3D ---------------------------------------------------------------------------------

size_t CCTiledGrid3D::elementAt(CGPoint pos) const { return static_cast<size_t>(pos.x * _gridSize.height + pos.y); }

void CCTiledGrid3D::setTile(CGPoint pos, const ccQuad3& coords) { _vertices[elementAt(pos)] = coords; }
ccQuad3 CCTiledGrid3D::originalTile(CGPoint pos) const { return _originalVertices[elementAt(pos)]; }
// Returns a copy, so a changed tile has to be written back with setTile.
ccQuad3 CCTiledGrid3D::tile(CGPoint pos) const { return _vertices[elementAt(pos)]; }

void CCTiledGrid3D::blit() {
    drawMesh(&_vertices.data()->bl.x, _texCoordinates.data(), _indices.data());
}

void CCTiledGrid3D::reuse() { reuseGeometry(_originalVertices, _vertices); }

void CCTiledGrid3D::calculateVertexPoints() {
    float width, height, imageH;
    textureMeasures(&width, &height, &imageH);
    const int W = static_cast<int>(_gridSize.width), H = static_cast<int>(_gridSize.height);
    const size_t tiles = static_cast<size_t>(W) * H;
    _vertices.assign(tiles, ccQuad3{});
    _originalVertices.clear();
    _texCoordinates.assign(tiles * 8, 0.f);
    _indices.assign(tiles * 6, 0);
    size_t k = 0;
    for (int x = 0; x < W; ++x) {
        // k grows down each column first and so equals x * H + y, the number elementAt computes
        // for the same tile.
        for (int y = 0; y < H; ++y, ++k) {
            const float x1 = x * _step.x, x2 = x1 + _step.x;
            float y1 = y * _step.y, y2 = y1 + _step.y;
            _vertices[k] = ccQuad3{{x1, y1, 0}, {x2, y1, 0}, {x1, y2, 0}, {x2, y2, 0}};
            if (_isTextureFlipped) {
                // Done after the positions are stored, so a flip changes only which part of the
                // picture the tile shows.
                y1 = imageH - y1;
                y2 = imageH - y2;
            }
            const float tex[8] = {x1 / width, y1 / height, x2 / width, y1 / height,
                                  x1 / width, y2 / height, x2 / width, y2 / height};
            for (int c = 0; c < 8; ++c) _texCoordinates[k * 8 + c] = tex[c];
        }
    }
    for (size_t t = 0; t < tiles; ++t) {
        // Tile 2 has vertices 8 to 11 and triangles 8, 9, 10 and 9, 10, 11. At the limit of 16384
        // tiles the last base is 65532 and the last index 65535, which still fits.
        const uint16_t base = static_cast<uint16_t>(t * 4);
        const uint16_t tri[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                                 static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                                 static_cast<uint16_t>(base + 3)};
        for (int c = 0; c < 6; ++c) _indices[t * 6 + c] = tri[c];
    }
    _originalVertices = _vertices;
}

/*
 * Keeps one textured quad in step with a node's transform, frame and colour, and gets it on
 * screen. Frames, flips and rectangles all pass through the three-argument setTextureRect, which
 * refreshes the texture coordinates and the trim offset. A self-drawn sprite holds positions in
 * its own space and hands the quad over in draw(). With a batch node set, setters raise dirty
 * flags, and the batch node's draw() calls updateTransform(), parents before children, to write
 * batch-space positions into the shared atlas. The batch node assigns the atlas indices, so
 * adding, removing and reordering children is reported to it.
 */
#include "sprites/CCSprite.h"

#include <cstdio>

#include "math/CGGeometry.h"
#include "platform/GL.h"
#include "render/CCGLProgram.h"
#include "render/CCShaderCache.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureAtlas.h"
#include "render/CCTextureCache.h"
#include "render/ccGLStateCache.h"
#include "render/ccQuadBatch.h"
#include "sprites/CCAnimation.h"
#include "sprites/CCAnimationCache.h"
#include "sprites/CCSpriteBatchNode.h"
#include "sprites/CCSpriteFrame.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/ccGlobals.h"
#include "support/Foundation.h"

CCSprite::CCSprite() = default;
CCSprite::~CCSprite() = default;

CCSpriteFrame* CCSprite::frameByName(const std::string& name) {
    return CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name);
}

bool CCSprite::init() { return initWithTexture(nullptr, CGRectZero, false); }

// Virtual, and the point where the other init methods here meet, so a subclass that overrides it
// is reached from each of them. `_batchNode` is cleared before setTexture and setTextureRect run:
// with a batch node set, the first would return at once and the second would leave the positions
// unwritten.
bool CCSprite::initWithTexture(CCTexture2D* texture, const CGRect& rect, bool rotated) {
    if (!CCNodeRGBA::init()) return false;
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    _recursiveDirty = _dirty = false;
    _opacityModifyRGB = true;
    // Stays in force for a new sprite without a texture: setTexture(nullptr) then finds no change
    // and skips updateBlendFunc.
    _blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    _flipX = _flipY = false;
    _anchorPoint = ccp(0.5f, 0.5f);
    _offsetPosition = CGPointZero;
    _hasChildren = false;
    _batchNode = nullptr;

    _quad = ccV3F_C4B_T2F_Quad{};
    const ccColor4B white = ccc4(255, 255, 255, 255);
    _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = white;

    setTexture(texture);
    setTextureRect(rect, rotated, rect.size);
    setBatchNode(nullptr);
    return true;
}

bool CCSprite::initWithTexture(CCTexture2D* texture) {
    CGRect rect = CGRectZero;
    if (texture) rect.size = texture->contentSize();
    return initWithTexture(texture, rect, false);
}

// A file that cannot load fails the init, whereas initWithCGImage and initWithSpriteFrame accept
// null and leave an empty sprite.
bool CCSprite::initWithFile(const std::string& file) {
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(file);
    if (!texture) return false;
    CGRect rect = CGRectZero;
    rect.size = texture->contentSize();
    return initWithTexture(texture, rect, false);
}

bool CCSprite::initWithFile(const std::string& file, const CGRect& rect) {
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(file);
    if (!texture) return false;
    return initWithTexture(texture, rect, false);
}

bool CCSprite::initWithSpriteFrame(CCSpriteFrame* frame) {
    // An unknown frame gives an empty sprite rather than a failure.
    if (!frame) return initWithTexture(nullptr, CGRectZero, false);
    // The rectangle goes in unrotated at first; setDisplayFrame then brings the trim offset,
    // rotation and original size, and lays the quad out again with them.
    if (!initWithTexture(frame->texture(), frame->rect(), false)) return false;
    setDisplayFrame(frame);
    return true;
}

bool CCSprite::initWithSpriteFrameName(const std::string& name) { return initWithSpriteFrame(frameByName(name)); }

// The texture is taken over before the batch node is set, since setTexture does nothing
// afterwards. The sprite has no atlas index yet; it gets one when the batch node takes it in, for
// instance through addChild. A null batch node gives a self-drawn sprite without a texture.
bool CCSprite::initWithBatchNode(CCSpriteBatchNode* batchNode, const CGRect& rect) {
    if (!initWithTexture(batchNode ? batchNode->texture() : nullptr, rect)) return false;
    setBatchNode(batchNode);
    return true;
}

bool CCSprite::initWithCGImage(const platform::RasterImage* image, const std::string& key) {
    CCTexture2D* texture = image ? CCTextureCache::sharedTextureCache()->addCGImage(image, key) : nullptr;
    return initWithTexture(texture);
}

std::string CCSprite::description() const {
    char buf[256];
    // snprintf cuts the text at 255 characters, so a long class name shortens the description and
    // cannot overrun the buffer.
    std::snprintf(buf, sizeof buf, "<%s = %p | Rect = (%.2f,%.2f,%.2f,%.2f) | tag = %ld | atlasIndex = %ld>",
                  className().c_str(), static_cast<const void*>(this), static_cast<double>(_rect.origin.x),
                  static_cast<double>(_rect.origin.y), static_cast<double>(_rect.size.width),
                  static_cast<double>(_rect.size.height), static_cast<long>(_tag), static_cast<long>(_atlasIndex));
    return buf;
}

// ---- Batch membership -------------------------------------------------------------------------------

void CCSprite::setBatchNode(CCSpriteBatchNode* batchNode) {
    // Switches the space the quad's positions are in. On leaving a batch they may hold batch
    // coordinates, or zeros if the sprite was hidden, so they are rewritten for self-drawing. On
    // joining they stay as they are until updateTransform runs, so the caller has to assign an
    // atlas index and mark the sprite dirty, as appendChild does.
    _batchNode = batchNode;
    if (!batchNode) {
        _atlasIndex = CCSpriteIndexNotInitialized;
        _textureAtlas = nullptr;
        _recursiveDirty = _dirty = false;
        writeQuadPositionsInNodeSpace();
    } else {
        _transformToBatch = CGAffineTransformIdentity;
        _textureAtlas = batchNode->textureAtlas();
    }
}

// The node's own transform is left out: corners are relative to the node's origin and moved by the
// trim offset. An offset of (20,10) with a 60x40 rectangle gives corners from (20,10) to (80,50).
void CCSprite::writeQuadPositionsInNodeSpace() {
    const float x1 = _offsetPosition.x, y1 = _offsetPosition.y;
    const float x2 = x1 + _rect.size.width, y2 = y1 + _rect.size.height;
    _quad.bl.vertices = {x1, y1, 0};
    _quad.br.vertices = {x2, y1, 0};
    _quad.tl.vertices = {x1, y2, 0};
    _quad.tr.vertices = {x2, y2, 0};
}

// ---- Texture rectangle ------------------------------------------------------------------------------

void CCSprite::setTextureRect(const CGRect& rect) { setTextureRect(rect, false, rect.size); }

// The order matters: setContentSize and setVertexRect store the two sizes from which the offset is
// derived below, and `_rectRotated` has to be set before setTextureCoords reads it.
void CCSprite::setTextureRect(const CGRect& rect, bool rotated, const CGSize& untrimmedSize) {
    _rectRotated = rotated;
    setContentSize(untrimmedSize);
    setVertexRect(rect);
    setTextureCoords(rect);

    // Turns an offset between centres into the lower left corner of the trimmed picture. With
    // content 100x80, rectangle 60x40 and offset (5,-3), the corner is (5+20, -3+20) = (25,17);
    // flipped in x it is (-5+20, 17) = (15,17), so the empty margin changes sides with the
    // picture.
    CGPoint relative = _unflippedOffsetPositionFromCenter;
    if (_flipX) relative.x = -relative.x;
    if (_flipY) relative.y = -relative.y;
    _offsetPosition.x = relative.x + (_contentSize.width - _rect.size.width) / 2;
    _offsetPosition.y = relative.y + (_contentSize.height - _rect.size.height) / 2;

    // Batched positions also need the transform to the batch, which updateTransform works out, so
    // the flag puts the work off until then.
    if (_batchNode) {
        _dirty = true;
        return;
    }
    writeQuadPositionsInNodeSpace();
}

// Converts a rectangle in points to fractions of the texture's pixel size. A batched sprite
// measures against the atlas's texture, as that is the one it is drawn with. Without a texture the
// old coordinates stay.
void CCSprite::setTextureCoords(const CGRect& r) {
    CCTexture2D* tex = _batchNode ? (_textureAtlas ? _textureAtlas->texture() : nullptr) : _texture.get();
    if (!tex) return;
    const float f = ccContentScale;
    const CGRect rect = CGRectMake(r.origin.x * f, r.origin.y * f, r.size.width * f, r.size.height * f);
    const float W = static_cast<float>(tex->pixelsWide());
    const float H = static_cast<float>(tex->pixelsHigh());
    // A rotated frame stands on its side in the texture: the sprite's x runs down the texture and its y
    // along it, so the frame's width and height, and the flips, change places.
    const bool rotated = _rectRotated;
    // For the rectangle (64,32,32,16), scale 1 and a 256x128 texture, left = 0.25, right = 96/256
    // = 0.375, top = 0.25 and bottom = 48/128 = 0.375. Rotated, the sizes trade places: right =
    // 80/256 = 0.3125 and bottom = 64/128 = 0.5.
    float left = rect.origin.x / W;
    float right = (rect.origin.x + (rotated ? rect.size.height : rect.size.width)) / W;
    float top = rect.origin.y / H;
    float bottom = (rect.origin.y + (rotated ? rect.size.width : rect.size.height)) / H;
    if (rotated ? _flipY : _flipX) std::swap(left, right);
    if (rotated ? _flipX : _flipY) std::swap(top, bottom);
    // The texture point at one of the sprite's corners.
    const auto corner = [&](bool onRight, bool onTop) -> ccTex2F {
        return rotated ? ccTex2F{onTop ? right : left, onRight ? bottom : top}
                       : ccTex2F{onRight ? right : left, onTop ? top : bottom};
    };
    // In the rotated example without flips, bl reads (0.25,0.25), br (0.25,0.5), tl (0.3125,0.25)
    // and tr (0.3125,0.5): going right on the sprite moves down the texture.
    _quad.bl.texCoords = corner(false, false);
    _quad.br.texCoords = corner(true, false);
    _quad.tl.texCoords = corner(false, true);
    _quad.tr.texCoords = corner(true, true);
}

// ---- Batched transform ------------------------------------------------------------------------------

void CCSprite::updateTransform() {
    // dirty() is virtual, so a subclass can ask for a rewrite on each pass whatever the flag says.
    // A child reads its parent's `_shouldBeHidden` and `_transformToBatch`, so a dirty parent has
    // to run first or the child would use stale values.
    if (dirty()) {
        auto* parentSprite = dynamic_cast<CCSprite*>(_parent);
        const bool parentHidden = _parent && _parent != static_cast<CCNode*>(_batchNode) && parentSprite &&
                                  parentSprite->_shouldBeHidden;
        if (!_visible || parentHidden) {
            // With all corners on one point the quad covers no pixels but keeps its slot, so no
            // other sprite's index moves. `_shouldBeHidden` passes the hiding on to children that
            // are themselves visible.
            _quad.br.vertices = _quad.tl.vertices = _quad.tr.vertices = _quad.bl.vertices = {0, 0, 0};
            _shouldBeHidden = true;
        } else {
            _shouldBeHidden = false;
            if (!_parent || _parent == static_cast<CCNode*>(_batchNode) || !parentSprite)
                _transformToBatch = nodeToParentTransform();
            else
                _transformToBatch = CGAffineTransformConcat(nodeToParentTransform(), parentSprite->_transformToBatch);

            // The transform is applied here because the batch node sets its program's uniforms
            // once for all its quads. With a = d = 2, b = c = 0, tx = 10 and ty = 5, the point
            // (3,4) lands on (16,13).
            const CGAffineTransform& t = _transformToBatch;
            const float x1 = _offsetPosition.x, y1 = _offsetPosition.y;
            const float x2 = x1 + _rect.size.width, y2 = y1 + _rect.size.height;
            const float z = _vertexZ;
            auto apply = [&](float x, float y) -> ccVertex3F {
                return {t.a * x + t.c * y + t.tx, t.b * x + t.d * y + t.ty, z};
            };
            _quad.bl.vertices = apply(x1, y1);
            _quad.br.vertices = apply(x2, y1);
            _quad.tl.vertices = apply(x1, y2);
            _quad.tr.vertices = apply(x2, y2);
        }
        if (_textureAtlas) _textureAtlas->updateQuad(&_quad, _atlasIndex);
        _recursiveDirty = _dirty = false;
    }
    // Runs even when this sprite was clean, since a child may have become dirty on its own.
    if (_hasChildren && _children) {
        const uint32_t n = _children->count();
        for (uint32_t i = 0; i < n; ++i)
            if (auto* s = dynamic_cast<CCSprite*>(childAt(i))) s->updateTransform();
    }
}

// ---- Drawing ----------------------------------------------------------------------------------------

void CCSprite::draw() {
    auto* program = static_cast<CCGLProgram*>(_shaderProgram.get());
    // Joins the sprites drawn just before it when they share texture, blend function and program.
    if (ccQuadBatchAppend(program, _texture ? _texture->name() : 0, _blendFunc.src, _blendFunc.dst, _quad,
                          _texture && _texture->isOpaque()))
        return;
    // Quads still queued were drawn earlier and belong beneath this one, so they go out before any
    // GL state changes.
    ccQuadBatchFlush();
    ccApplyServerState(static_cast<unsigned>(_glServerState));
    if (program) {
        program->use();
        program->setUniformsForBuiltins();
    }
    ccApplyBlendFunc(_blendFunc.src, _blendFunc.dst);
    ccBindTexture2D(_texture ? _texture->name() : 0);
    // The attributes point into this sprite's own quad and not into a vertex array's setup, hence
    // array 0. The strip reads four vertices in a row from `tl` and makes two triangles of them,
    // so the quad's corners must stay adjacent in memory and in strip order.
    ccBindVertexArray(0);
    ccEnableVertexAttributes(kCCVertexAttribFlag_PosColorTex);
    ccPointSpriteAttributesAt(&_quad.tl);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++ccDrawCallCount;
}

// ---- Children ---------------------------------------------------------------------------------------

void CCSprite::addChild(CCNode* child, int z, int tag) {
    if (!child) return;
    // A child that already has a parent is refused by the node: it must not reach the atlas either.
    if (_batchNode && !child->parent()) {
        // The atlas is asked first because it can refuse; returning then leaves the node tree
        // untouched. A child that is no sprite takes no quad but still joins the tree.
        auto* s = dynamic_cast<CCSprite*>(child);
        if (s && !_batchNode->appendChild(s)) return;  // refused: the batch's atlas is at its largest
        if (!_isReorderChildDirty) setReorderChildDirtyRecursively();
    }
    CCNode::addChild(child, z, tag);
    _hasChildren = true;
}

void CCSprite::reorderChild(CCNode* child, int z) {
    if (!child || z == child->zOrder()) return;
    if (_batchNode && !_isReorderChildDirty) {
        setReorderChildDirtyRecursively();
        _batchNode->reorderBatch(true);
    }
    CCNode::reorderChild(child, z);
}

void CCSprite::removeChild(CCNode* child, bool cleanup) {
    if (!child) return;
    // Takes the quads of the child's whole sprite tree out of the atlas while the child is still
    // linked to its parent.
    if (_batchNode)
        if (auto* s = dynamic_cast<CCSprite*>(child)) _batchNode->removeSpriteFromAtlas(s);
    CCNode::removeChild(child, cleanup);
    // Counted after the removal, because this flag decides whether updateTransform and
    // setDirtyRecursively walk the children at all.
    _hasChildren = childrenCount() > 0;
}

void CCSprite::removeAllChildrenWithCleanup(bool cleanup) {
    if (_batchNode && _children) {
        const uint32_t n = _children->count();
        for (uint32_t i = 0; i < n; ++i)
            if (auto* s = dynamic_cast<CCSprite*>(childAt(i))) _batchNode->removeSpriteFromAtlas(s);
    }
    CCNode::removeAllChildrenWithCleanup(cleanup);
    _hasChildren = false;
}

// Flags each sprite between here and the batch node. sortAllChildren returns at once on an
// unflagged sprite, so one unflagged ancestor would keep the sort from reaching this level. The
// walk stops short of the batch node, whose own flag is raised separately, for example in
// appendChild.
void CCSprite::setReorderChildDirtyRecursively() {
    if (_isReorderChildDirty) return;
    _isReorderChildDirty = true;
    for (CCNode* node = _parent; node && node != static_cast<CCNode*>(_batchNode); node = node->parent())
        if (auto* s = dynamic_cast<CCSprite*>(node)) s->_isReorderChildDirty = true;
}

void CCSprite::sortAllChildren() {
    if (!_isReorderChildDirty) return;
    CCNode::sortAllChildren();  // insertion sort by z, ties by arrival; clears the flag
    // The sort descends through the whole tree because updateAtlasIndex, which runs next in the
    // batch node, expects the children of each sprite to be in z order already.
    if (_batchNode && _children) {
        const uint32_t n = _children->count();
        for (uint32_t i = 0; i < n; ++i) childAt(i)->sortAllChildren();
    }
    _isReorderChildDirty = false;
}

void CCSprite::setDirtyRecursively(bool b) {
    _recursiveDirty = _dirty = b;
    if (_hasChildren && _children) {
        const uint32_t n = _children->count();
        for (uint32_t i = 0; i < n; ++i)
            if (auto* s = dynamic_cast<CCSprite*>(childAt(i))) s->setDirtyRecursively(true);
    }
}

// Children's batch positions build on this sprite's, so a move dirties the whole subtree.
// `_recursiveDirty` records that this has been done: setting position, rotation and scale in one
// frame walks the children once, until updateTransform clears the flag. A self-drawn sprite needs
// none of this, as its quad does not contain the transform.
void CCSprite::markDirtyAfterTransformChange() {
    if (_batchNode && !_recursiveDirty) {
        _recursiveDirty = _dirty = true;
        if (_hasChildren) setDirtyRecursively(true);
    }
}

void CCSprite::setPosition(const CGPoint& p) { CCNode::setPosition(p); markDirtyAfterTransformChange(); }
void CCSprite::setRotation(float d) { CCNode::setRotation(d); markDirtyAfterTransformChange(); }
void CCSprite::setRotationX(float d) { CCNode::setRotationX(d); markDirtyAfterTransformChange(); }
void CCSprite::setRotationY(float d) { CCNode::setRotationY(d); markDirtyAfterTransformChange(); }
void CCSprite::setSkewX(float d) { CCNode::setSkewX(d); markDirtyAfterTransformChange(); }
void CCSprite::setSkewY(float d) { CCNode::setSkewY(d); markDirtyAfterTransformChange(); }
void CCSprite::setScaleX(float s) { CCNode::setScaleX(s); markDirtyAfterTransformChange(); }
void CCSprite::setScaleY(float s) { CCNode::setScaleY(s); markDirtyAfterTransformChange(); }
void CCSprite::setScale(float s) { CCNode::setScale(s); markDirtyAfterTransformChange(); }
void CCSprite::setVertexZ(float z) { CCNode::setVertexZ(z); markDirtyAfterTransformChange(); }
void CCSprite::setAnchorPoint(const CGPoint& p) { CCNode::setAnchorPoint(p); markDirtyAfterTransformChange(); }
void CCSprite::setIgnoreAnchorPointForPosition(bool v) { CCNode::setIgnoreAnchorPointForPosition(v); }
void CCSprite::setVisible(bool v) { CCNode::setVisible(v); markDirtyAfterTransformChange(); }

// ---- Flips ------------------------------------------------------------------------------------------

void CCSprite::setFlipX(bool flip) {
    // A flip swaps texture edges and mirrors the trim offset, so the layout is rebuilt from the
    // current rectangle. The node transform is not touched, and children are therefore not
    // mirrored.
    if (_flipX == flip) return;
    _flipX = flip;
    setTextureRect(_rect, _rectRotated, _contentSize);
}

void CCSprite::setFlipY(bool flip) {
    if (_flipY == flip) return;
    _flipY = flip;
    setTextureRect(_rect, _rectRotated, _contentSize);
}

// ---- Colour -----------------------------------------------------------------------------------------

void CCSprite::updateColor() {
    ccColor4B c = ccc4(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    // Premultiplied blending adds the colour as it stands, so fading has to darken it here. At
    // opacity 128 the factor is about 0.502, and (200,100,40) becomes (100,50,20) with the
    // fractions cut off.
    if (_opacityModifyRGB) {
        const float k = _displayedOpacity / 255.f;
        c.r = static_cast<uint8_t>(c.r * k);
        c.g = static_cast<uint8_t>(c.g * k);
        c.b = static_cast<uint8_t>(c.b * k);
    }
    _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = c;
    // With an atlas slot the new colour is written at once, without waiting for a transform
    // update; without one the dirty flag leaves it to the next updateTransform.
    if (_batchNode) {
        if (_atlasIndex != CCSpriteIndexNotInitialized && _textureAtlas)
            _textureAtlas->updateQuad(&_quad, _atlasIndex);
        else
            _dirty = true;
    }
}

void CCSprite::setColor(const ccColor3B& color) { CCNodeRGBA::setColor(color); updateColor(); }
void CCSprite::updateDisplayedColor(const ccColor3B& parentColor) {
    CCNodeRGBA::updateDisplayedColor(parentColor);
    updateColor();
}
void CCSprite::setOpacity(uint8_t opacity) { CCNodeRGBA::setOpacity(opacity); updateColor(); }
void CCSprite::updateDisplayedOpacity(uint8_t parentOpacity) {
    CCNodeRGBA::updateDisplayedOpacity(parentOpacity);
    updateColor();
}
void CCSprite::setOpacityModifyRGB(bool value) {
    if (_opacityModifyRGB == value) return;
    _opacityModifyRGB = value;
    updateColor();
}

// ---- Frames -----------------------------------------------------------------------------------------

void CCSprite::setDisplayFrame(CCSpriteFrame* frame) {
    if (!frame) return;
    // Chosen: a sprite keeps the frame it shows alive (beside the texture it retains). The frame cache's
    // `removeUnusedSpriteFrames` drops frames held by the cache alone; without this reference it would
    // drop frames that live sprites show, and a later `spriteFrameByName` of them would answer nil.
    // The frame is kept until another frame is shown or the sprite is freed.
    _shownFrame = frame;
    // Has to be stored before setTextureRect, which derives `_offsetPosition` from it.
    _unflippedOffsetPositionFromCenter = frame->offset();
    CCTexture2D* newTexture = frame->texture();
    const unsigned newName = newTexture ? newTexture->name() : 0;
    const unsigned oldName = _texture ? _texture->name() : 0;
    // Textures are compared by GL name, so a second object with the same name does not reset the
    // blend function. The other test still lets in a texture whose name is 0 when the sprite has
    // none.
    if (newName != oldName || (newTexture && !_texture)) setTexture(newTexture);
    _rectRotated = frame->rotated();
    setTextureRect(frame->rect(), _rectRotated, frame->originalSize());
}

void CCSprite::setDisplayFrameWithAnimationName(const std::string& animationName, int frameIndex) {
    CCAnimation* a = CCAnimationCache::sharedAnimationCache()->animationByName(animationName);
    // An unknown animation, or an index outside 0 to count - 1, leaves the sprite showing what it
    // did.
    if (!a || frameIndex < 0 || static_cast<std::size_t>(frameIndex) >= a->frames()->count()) return;
    auto* frame = static_cast<CCAnimationFrame*>(a->frames()->objectAtIndex(static_cast<std::size_t>(frameIndex)));
    setDisplayFrame(frame->spriteFrame());
}

bool CCSprite::isFrameDisplayed(CCSpriteFrame* frame) const {
    // Compares what would be seen and not the pointers: another frame object with the same
    // rectangle, texture name and offset counts as displayed. Null does not.
    if (!frame) return false;
    CCTexture2D* t = frame->texture();
    const unsigned frameName = t ? t->name() : 0;
    const unsigned ownName = _texture ? _texture->name() : 0;
    return CGRectEqualToRect(frame->rect(), _rect) && frameName == ownName &&
           frame->offset().x == _unflippedOffsetPositionFromCenter.x &&
           frame->offset().y == _unflippedOffsetPositionFromCenter.y;
}

CCSpriteFrame* CCSprite::displayFrame() const {
    // The sprite's sizes are in points and are scaled back to pixels for the new frame: at a
    // content scale of 2, a rectangle 50 wide is passed as 100.
    const float f = ccContentScale;
    return CCSpriteFrame::frameWithTexture(
        _texture.get(), CGRectMake(_rect.origin.x * f, _rect.origin.y * f, _rect.size.width * f, _rect.size.height * f),
        _rectRotated, ccp(_unflippedOffsetPositionFromCenter.x * f, _unflippedOffsetPositionFromCenter.y * f),
        CGSizeMake(_contentSize.width * f, _contentSize.height * f));
}

// ---- Texture and blending ---------------------------------------------------------------------------

void CCSprite::updateBlendFunc() {
    // The blend function and the colour handling have to change together. Premultiplied colour is
    // added whole, so opacity must scale it in updateColor; straight colour is scaled by
    // GL_SRC_ALPHA, and doing both would fade it twice. This replaces a blend function set
    // earlier, so a custom one has to be set after the texture.
    if (_texture && _texture->hasPremultipliedAlpha()) {
        _blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
        setOpacityModifyRGB(false);
    }
}

void CCSprite::setTexture(CCTexture2D* texture) {
    // A batched sprite is drawn with the atlas's texture, so its own is left alone.
    if (_batchNode) return;
    if (_texture.get() != texture) {
        _texture = texture;
        updateBlendFunc();
    }
}

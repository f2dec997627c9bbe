/*
 * Draws a tree of sprites sharing one texture, their quads side by side in one atlas. The atlas's
 * quads, `_descendants` and the sprites' atlas indices describe the same order and have to change
 * together. appendChild puts a new sprite at the end and marks the order stale; on the next
 * visit(), sortAllChildren sorts by z and has updateAtlasIndex swap quads into drawing order,
 * after which draw() lets dirty sprites rewrite their quads and sends them out. The quad-level
 * methods near the end bypass parts of this bookkeeping, so their callers choose the indices
 * themselves.
 */
#include "sprites/CCSpriteBatchNode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "math/ccMatrixStack.h"
#include "platform/GL.h"
#include "platform/SystemLog.h"
#include "render/CCGLProgram.h"
#include "render/CCShaderCache.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureAtlas.h"
#include "render/CCTextureCache.h"
#include "render/ccQuadBatch.h"
#include "render/ccGLStateCache.h"
#include "sprites/CCSprite.h"

CCSpriteBatchNode::CCSpriteBatchNode() = default;
CCSpriteBatchNode::~CCSpriteBatchNode() = default;

bool CCSpriteBatchNode::init() {
    auto* tex = obelCreate<CCTexture2D>();
    return initWithTexture(tex, 0);
}

bool CCSpriteBatchNode::initWithFile(const std::string& file, unsigned int capacity) {
    CCTexture2D* tex = CCTextureCache::sharedTextureCache()->addImage(file);
    return initWithTexture(tex, capacity);
}

bool CCSpriteBatchNode::initWithTexture(CCTexture2D* tex, unsigned int capacity) {
    if (!CCNode::init()) return false;
    // Suits premultiplied textures and has to be set before updateBlendFunc below, which replaces
    // it for straight alpha and otherwise leaves it alone.
    _blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    // An atlas that cannot be made (a capacity beyond what one may hold) fails the batch node: every later
    // operation needs it.
    _textureAtlas = Ref<CCTextureAtlas>::adopt(new CCTextureAtlas());
    if (!_textureAtlas->initWithTexture(tex, capacity)) {
        _textureAtlas = nullptr;
        return false;
    }
    updateBlendFunc();
    // `_children` holds the direct children, `_descendants` each sprite with a place in the atlas
    // at whatever depth, so the second can be much longer than the first.
    _children = CCArray::arrayWithCapacity(capacity);
    _descendants = CCArray::arrayWithCapacity(capacity);
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    return true;
}

CCSprite* CCSpriteBatchNode::descendantAt(unsigned int i) const {
    return static_cast<CCSprite*>(_descendants->objectAtIndex(i));
}

std::string CCSpriteBatchNode::description() const {
    char buf[160];
    std::snprintf(buf, sizeof buf, "<%s = %p | Tag = %ld>", className().c_str(), static_cast<const void*>(this),
                  static_cast<long>(_tag));
    return buf;
}

// ---- Visiting and drawing ---------------------------------------------------------------------------

void CCSpriteBatchNode::visit() {
    // Leaves before the matrix push, so push and pop stay paired.
    if (!_visible || putOffToGathered()) return;
    ccMatrixPush();
    if (isGridActive()) {
        gridBeforeDraw();
        transformAncestors();
    }
    // Sorting comes before draw() because it hands out the atlas indices to which updateTransform
    // writes. The children are not visited themselves: their quads go out together in draw().
    sortAllChildren();
    transform();
    draw();
    if (isGridActive()) gridAfterDraw();
    ccMatrixPop();
    _orderOfArrival = 0;
}

void CCSpriteBatchNode::draw() {
    if (_textureAtlas->totalQuads() == 0) return;
    ccApplyServerState(static_cast<unsigned>(_glServerState));
    // Quads are brought up to date before either drawing path reads them. Each direct child passes
    // the call on to its own children.
    if (_children) {
        const uint32_t n = _children->count();
        for (uint32_t i = 0; i < n; ++i)
            if (auto* s = dynamic_cast<CCSprite*>(childAt(i))) s->updateTransform();
    }
    if (drawThroughQuadBatch()) return;
    auto* program = static_cast<CCGLProgram*>(_shaderProgram.get());
    // Sprites that are all opaque white (hidden ones draw nothing) need no colour multiply: the same pixels.
    if (program && allShownQuadsOpaqueWhite()) program = ccProgramForOpaqueWhiteQuads(program);
    if (program) {
        program->use();
        program->setUniformsForBuiltins();
    }
    ccApplyBlendFunc(_blendFunc.src, _blendFunc.dst);
    _textureAtlas->drawQuads();
}

bool CCSpriteBatchNode::drawThroughQuadBatch() {
    // Larger atlases (tile layers) draw from their own vertex buffer: moving thousands of quads into eye
    // space each frame would cost more than the draw call it saves.
    constexpr unsigned kMostQuadsBatched = 256;
    const unsigned n = _textureAtlas->totalQuads();
    auto* program = static_cast<CCGLProgram*>(_shaderProgram.get());
    // An atlas of 256 quads still goes through the quad batch, one of 257 does not. On false
    // nothing has been queued, and draw() carries on with the atlas's own draw call.
    if (n > kMostQuadsBatched || !ccQuadBatchTakes(program)) return false;
    CCTexture2D* texture = _textureAtlas->texture();
    const unsigned name = texture ? texture->name() : 0;
    const bool opaque = texture && texture->isOpaque();
    // Outside a visit the quads still go to GL together, before draw() returns.
    ccQuadBatchScope together;
    const ccV3F_C4B_T2F_Quad* quads = _textureAtlas->quads();
    for (unsigned i = 0; i < n; ++i) ccQuadBatchAppend(program, name, _blendFunc.src, _blendFunc.dst, quads[i], opaque);
    return true;
}

// Must run after the sprites' updateTransform calls, as it reads positions and colours straight
// from the atlas. One visible tinted or faded quad is enough for false; an atlas without quads
// gives true.
bool CCSpriteBatchNode::allShownQuadsOpaqueWhite() const {
    const ccV3F_C4B_T2F_Quad* quads = _textureAtlas->quads();
    const unsigned n = _textureAtlas->totalQuads();
    for (unsigned i = 0; i < n; ++i) {
        const ccV3F_C4B_T2F_Quad& q = quads[i];
        // A hidden sprite's quad is all zero: nothing drawn, whatever its colour.
        const bool empty = std::memcmp(&q.tl.vertices, &q.bl.vertices, sizeof q.tl.vertices) == 0 &&
                           std::memcmp(&q.tl.vertices, &q.tr.vertices, sizeof q.tl.vertices) == 0 &&
                           std::memcmp(&q.tl.vertices, &q.br.vertices, sizeof q.tl.vertices) == 0;
        if (!empty && !ccQuadIsOpaqueWhite(q)) return false;
    }
    return true;
}

// ---- Children ---------------------------------------------------------------------------------------

void CCSpriteBatchNode::addChild(CCNode* child, int z, int tag) {
    auto* sprite = dynamic_cast<CCSprite*>(child);
    if (!sprite || child->parent()) {
        CCNode::addChild(child, z, tag);  // refuses what it must
        return;
    }
    // A sprite tree the atlas cannot hold is refused whole, before it joins the node tree.
    if (!reserveQuads(spritesInTree(sprite))) return;
    CCNode::addChild(child, z, tag);
    // The result can be ignored: reserveQuads has just made room for the same tree, so the check
    // inside appendChild finds it there.
    appendChild(sprite);
}

void CCSpriteBatchNode::reorderChild(CCNode* child, int z) {
    if (!child || z == child->zOrder()) return;
    CCNode::reorderChild(child, z);
}

void CCSpriteBatchNode::removeChild(CCNode* child, bool cleanup) {
    if (!child) return;
    // The atlas entries go first, while the sprite is still a child here; removeSpriteFromAtlas
    // also takes out the sprites beneath it.
    if (auto* s = dynamic_cast<CCSprite*>(child)) removeSpriteFromAtlas(s);
    CCNode::removeChild(child, cleanup);
}

void CCSpriteBatchNode::removeChildAtIndex(unsigned int index, bool cleanup) {
    if (!_children || index >= _children->count()) return;
    removeChild(childAt(index), cleanup);
}

void CCSpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    // Every sprite in the atlas is released from the batch, grandchildren included, before the
    // lists are emptied. Clearing the atlas in one go avoids shifting the remaining indices once
    // per sprite, as removeSpriteFromAtlas would.
    const uint32_t n = _descendants->count();
    for (uint32_t i = 0; i < n; ++i) descendantAt(i)->setBatchNode(nullptr);
    CCNode::removeAllChildrenWithCleanup(cleanup);
    _descendants->removeAllObjects();
    _textureAtlas->removeAllQuads();
}

void CCSpriteBatchNode::sortAllChildren() {
    if (!_isReorderChildDirty) return;
    const uint32_t n = _children ? _children->count() : 0;
    // A single child needs no sorting, but the indices are still assigned below, because the order
    // inside its own subtree may have changed.
    if (n >= 2) CCNode::sortAllChildren();  // insertion sort by z, ties by arrival
    if (n > 0) {
        // Each subtree has to be sorted before indices are handed out, as updateAtlasIndex takes
        // the children in list order. `index` then runs on through all the trees, giving each
        // sprite the next free place.
        for (uint32_t i = 0; i < n; ++i) childAt(i)->sortAllChildren();
        int index = 0;
        for (uint32_t i = 0; i < n; ++i)
            if (auto* s = dynamic_cast<CCSprite*>(childAt(i))) updateAtlasIndex(s, &index);
    }
    _isReorderChildDirty = false;
}

// Numbers a sorted tree in drawing order: children with negative z, the sprite itself, then the
// others. If `*curIndex` is 3 and the sprite has children at z -1 and z 0, the first child gets 3,
// the sprite 4 and the second child 5. `*curIndex` is left at the next free place, 6.
void CCSpriteBatchNode::updateAtlasIndex(CCSprite* sprite, int* curIndex) {
    auto place = [&] {
        const uint32_t oldIndex = sprite->atlasIndex();
        sprite->setAtlasIndex(static_cast<uint32_t>(*curIndex));
        sprite->setOrderOfArrival(0);
        // The sprite already carries its new index, so swap() has to correct only the one it
        // displaces.
        if (oldIndex != static_cast<uint32_t>(*curIndex)) swap(static_cast<int>(oldIndex), *curIndex);
        ++*curIndex;
    };
    CCArray* kids = sprite->children();
    const uint32_t count = kids ? kids->count() : 0;
    if (count == 0) {
        place();
        return;
    }
    bool placed = false;
    // The list is sorted, so a first child at z 0 or above means none is negative and the sprite
    // comes before all of them.
    if (static_cast<CCNode*>(kids->objectAtIndex(0))->zOrder() >= 0) {
        place();
        placed = true;
    }
    for (uint32_t i = 0; i < count; ++i) {
        auto* child = static_cast<CCNode*>(kids->objectAtIndex(i));
        if (!placed && child->zOrder() >= 0) {
            place();
            placed = true;
        }
        if (auto* s = dynamic_cast<CCSprite*>(child)) updateAtlasIndex(s, curIndex);
    }
    // Reached when all children have negative z: the sprite is drawn on top of them and takes the
    // last index.
    if (!placed) place();
}

void CCSpriteBatchNode::swap(int oldIndex, int newIndex) {
    const uint32_t total = _textureAtlas->totalQuads();
    const uint32_t count = _descendants->count();
    // A sprite whose index went stale cannot be swapped safely; the next sort puts the order right.
    if (oldIndex < 0 || newIndex < 0 || static_cast<uint32_t>(oldIndex) >= count ||
        static_cast<uint32_t>(newIndex) >= count || static_cast<uint32_t>(oldIndex) >= total ||
        static_cast<uint32_t>(newIndex) >= total)
        return;
    ccV3F_C4B_T2F_Quad* quads = _textureAtlas->quads();
    // Quads and `_descendants` are exchanged together, so both lists keep the same order. After
    // swap(5, 3), the sprite that stood at 3 is at 5 and is told so below; the caller has set the
    // other one's index.
    std::swap(quads[oldIndex], quads[newIndex]);
    _descendants->exchangeObjectAtIndex(static_cast<uint32_t>(oldIndex), static_cast<uint32_t>(newIndex));
    descendantAt(static_cast<uint32_t>(oldIndex))->setAtlasIndex(static_cast<uint32_t>(oldIndex));
}

// ---- Atlas index bookkeeping ------------------------------------------------------------------------

void CCSpriteBatchNode::increaseAtlasCapacity() {
    // Growth stops at the most an atlas may hold instead of asking for more and being refused.
    const uint64_t quantity = (uint64_t(_textureAtlas->capacity()) + 1) * 4 / 3;
    _textureAtlas->resizeCapacity(static_cast<unsigned int>(std::min<uint64_t>(quantity, kCCTextureAtlasMaxCapacity)));
}

// Makes room for `count` more quads before anything is changed, so a caller can refuse a whole
// tree and not leave half of it in the atlas. With 28 quads, capacity 29 and 4 wanted, one step to
// 40 is enough. False means the capacity stopped growing; steps already taken are kept.
bool CCSpriteBatchNode::reserveQuads(uint64_t count) {
    CCTextureAtlas* atlas = _textureAtlas.get();
    while (uint64_t(atlas->totalQuads()) + count > atlas->capacity()) {
        const unsigned int before = atlas->capacity();
        increaseAtlasCapacity();
        if (atlas->capacity() <= before) {
            platform::systemLogf("CCSpriteBatchNode: no room for %llu more quads (capacity %u)",
                         static_cast<unsigned long long>(count), before);
            return false;
        }
    }
    return true;
}

// Counts the sprite and the sprites below it. A child that is no sprite is skipped with everything
// under it, just as appendChild and removeSpriteFromAtlas skip it, so the count matches the quads
// that will be added.
uint64_t CCSpriteBatchNode::spritesInTree(CCSprite* sprite) {
    uint64_t n = 1;
    if (CCArray* kids = sprite->children()) {
        const uint32_t k = kids->count();
        for (uint32_t i = 0; i < k; ++i)
            if (auto* child = dynamic_cast<CCSprite*>(kids->objectAtIndex(i))) n += spritesInTree(child);
    }
    return n;
}

// Renumbers a subtree starting at `index` and returns the next free number. It goes through the
// children twice, negative z first and the rest after the parent, so the two groups need not be
// separated in the list. Only the sprites' numbers change; quads and `_descendants` are not moved
// to match.
unsigned int CCSpriteBatchNode::rebuildIndexInOrder(CCSprite* parent, unsigned int index) {
    CCArray* kids = parent->children();
    const uint32_t n = kids ? kids->count() : 0;
    for (uint32_t i = 0; i < n; ++i) {
        auto* s = dynamic_cast<CCSprite*>(kids->objectAtIndex(i));
        if (s && s->zOrder() < 0) index = rebuildIndexInOrder(s, index);
    }
    if (static_cast<CCNode*>(parent) != static_cast<CCNode*>(this)) {
        parent->setAtlasIndex(index);
        ++index;
    }
    for (uint32_t i = 0; i < n; ++i) {
        auto* s = dynamic_cast<CCSprite*>(kids->objectAtIndex(i));
        if (s && s->zOrder() >= 0) index = rebuildIndexInOrder(s, index);
    }
    return index;
}

// Follows the last child downwards until a sprite has no children or its last child is not a
// sprite, and answers that sprite's index. The child lists have to be sorted for the last child to
// be the topmost.
unsigned int CCSpriteBatchNode::highestAtlasIndexInChild(CCSprite* sprite) {
    CCArray* kids = sprite->children();
    if (!kids || kids->count() == 0) return sprite->atlasIndex();
    if (auto* last = dynamic_cast<CCSprite*>(kids->lastObject())) return highestAtlasIndexInChild(last);
    return sprite->atlasIndex();
}

unsigned int CCSpriteBatchNode::lowestAtlasIndexInChild(CCSprite* sprite) {
    CCArray* kids = sprite->children();
    if (!kids || kids->count() == 0) return sprite->atlasIndex();
    if (auto* first = dynamic_cast<CCSprite*>(kids->objectAtIndex(0))) return lowestAtlasIndexInChild(first);
    return sprite->atlasIndex();
}

// Works out where a sprite's quad belongs from its place among its siblings, so the sprite must
// already be in its parent's child list, and the siblings before it must have their indices.
unsigned int CCSpriteBatchNode::atlasIndexForChild(CCSprite* sprite, int z) {
    CCNode* parent = sprite->parent();
    CCArray* siblings = parent ? parent->children() : nullptr;
    const uint32_t childIndex = siblings ? siblings->indexOfObject(sprite) : 0;
    const bool first = !siblings || childIndex == 0 || childIndex == CC_INVALID_INDEX;
    CCSprite* previous = first ? nullptr : dynamic_cast<CCSprite*>(siblings->objectAtIndex(childIndex - 1));

    if (parent == static_cast<CCNode*>(this)) {
        if (first || !previous) return 0;
        // Goes right behind everything the previous sibling's tree occupies: if that ends at 6,
        // the answer is 7.
        return highestAtlasIndexInChild(previous) + 1;
    }
    auto* parentSprite = dynamic_cast<CCSprite*>(parent);
    const unsigned int parentIndex = parentSprite ? parentSprite->atlasIndex() : 0;
    // For a parent at index 4, a first child with negative z gets 4 and pushes the parent up to 5
    // once it is inserted; with z of 0 or more it gets 5, just above the parent.
    if (first || !previous) return z < 0 ? parentIndex : parentIndex + 1;
    // Siblings on the same side of the parent follow one another. Otherwise this is the first
    // child at z 0 or above after negative ones, and it starts directly after the parent.
    if ((previous->zOrder() < 0 && z < 0) || (previous->zOrder() >= 0 && z >= 0))
        return highestAtlasIndexInChild(previous) + 1;
    return parentIndex + 1;
}

void CCSpriteBatchNode::insertChild(CCSprite* sprite, unsigned int index) {
    if (!reserveQuads(spritesInTree(sprite))) return;
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    sprite->setDirty(true);
    if (_textureAtlas->totalQuads() == _textureAtlas->capacity()) increaseAtlasCapacity();
    if (index > _textureAtlas->totalQuads()) index = _textureAtlas->totalQuads();
    const ccV3F_C4B_T2F_Quad quad = sprite->quad();
    // Quad and list entry go in at the same place, keeping atlas and `_descendants` parallel.
    _textureAtlas->insertQuad(&quad, index);
    if (index > _descendants->count()) index = _descendants->count();
    _descendants->insertObject(sprite, index);
    // Everything behind the new sprite has moved up one place: inserting at 2 among five sprites
    // turns indices 2, 3 and 4 into 3, 4 and 5.
    const uint32_t n = _descendants->count();
    for (uint32_t i = index + 1; i < n; ++i) {
        CCSprite* s = descendantAt(i);
        s->setAtlasIndex(s->atlasIndex() + 1);
    }
    if (CCArray* kids = sprite->children()) {
        const uint32_t k = kids->count();
        for (uint32_t i = 0; i < k; ++i)
            if (auto* child = dynamic_cast<CCSprite*>(kids->objectAtIndex(i)))
                insertChild(child, atlasIndexForChild(child, child->zOrder()));
    }
}

bool CCSpriteBatchNode::appendChild(CCSprite* sprite) {
    if (!reserveQuads(spritesInTree(sprite))) return false;
    // The sprite goes to the end whatever its z; this flag makes the next sortAllChildren move it
    // into drawing order.
    _isReorderChildDirty = true;
    sprite->setBatchNode(this);
    sprite->setDirty(true);
    if (_textureAtlas->totalQuads() == _textureAtlas->capacity()) increaseAtlasCapacity();
    _descendants->addObject(sprite);
    // With seven sprites listed before, the new one gets index 7 in both list and atlas, so no
    // other index has to shift. The quad inserted here still has its old positions; the dirty flag
    // makes updateTransform replace them before drawing.
    const uint32_t index = _descendants->count() - 1;
    sprite->setAtlasIndex(index);
    const ccV3F_C4B_T2F_Quad quad = sprite->quad();
    _textureAtlas->insertQuad(&quad, index);
    if (CCArray* kids = sprite->children()) {
        const uint32_t k = kids->count();
        for (uint32_t i = 0; i < k; ++i)
            if (auto* child = dynamic_cast<CCSprite*>(kids->objectAtIndex(i))) appendChild(child);
    }
    return true;
}

void CCSpriteBatchNode::removeSpriteFromAtlas(CCSprite* sprite) {
    // A sprite that never reached the atlas has no quad to take out.
    const uint32_t index = sprite->atlasIndex();
    if (index != CCSpriteIndexNotInitialized && index < _textureAtlas->totalQuads())
        _textureAtlas->removeQuadAtIndex(index);
    // Clears the sprite's atlas index, which is why the index was read beforehand.
    sprite->setBatchNode(nullptr);
    const uint32_t at = _descendants->indexOfObject(sprite);
    if (at != CC_INVALID_INDEX) {
        _descendants->removeObjectAtIndex(at);
        const uint32_t n = _descendants->count();
        // Closes the gap in the numbering. Taking B out of A, B, C, D moves C from 2 to 1 and D
        // from 3 to 2. If C is a child of B, the recursion below then finds it at its corrected
        // index 1 and removes the right quad.
        for (uint32_t i = at; i < n; ++i) {
            CCSprite* s = descendantAt(i);
            s->setAtlasIndex(s->atlasIndex() - 1);
        }
    }
    if (CCArray* kids = sprite->children()) {
        const uint32_t k = kids->count();
        for (uint32_t i = 0; i < k; ++i)
            if (auto* child = dynamic_cast<CCSprite*>(kids->objectAtIndex(i))) removeSpriteFromAtlas(child);
    }
}

// ---- Quad-level operations --------------------------------------------------------------------------

void CCSpriteBatchNode::insertQuadFromSprite(CCSprite* sprite, unsigned int index) {
    if (!sprite) return;
    // Two conditions have to hold before inserting: the index lies within the capacity and one
    // slot is free. The atlas grows step by step until both do, or the call gives up with the
    // sprite unchanged.
    while (index >= _textureAtlas->capacity() || _textureAtlas->capacity() == _textureAtlas->totalQuads()) {
        const unsigned int before = _textureAtlas->capacity();
        increaseAtlasCapacity();
        if (_textureAtlas->capacity() == before) return;  // cannot grow further
    }
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    const ccV3F_C4B_T2F_Quad quad = sprite->quad();
    _textureAtlas->insertQuad(&quad, std::min(index, _textureAtlas->totalQuads()));
    // Marked dirty and updated at once because the sprite joins neither the children nor
    // `_descendants`: draw() will not update it, so later changes need another call from the
    // owner.
    sprite->setDirty(true);
    sprite->updateTransform();
}

void CCSpriteBatchNode::updateQuadFromSprite(CCSprite* sprite, unsigned int index) {
    if (!sprite) return;
    while (index >= _textureAtlas->capacity() || _textureAtlas->capacity() == _textureAtlas->totalQuads()) {
        const unsigned int before = _textureAtlas->capacity();
        increaseAtlasCapacity();
        if (_textureAtlas->capacity() == before) return;
    }
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    sprite->setDirty(true);
    // Overwrites the quad at `index` through the sprite's own updateTransform; unlike
    // insertQuadFromSprite, it inserts nothing and moves no other quad.
    sprite->updateTransform();
}

CCSpriteBatchNode* CCSpriteBatchNode::addSpriteWithoutQuad(CCSprite* child, unsigned int z, int tag) {
    if (!child) return this;
    // Here `z` serves both as the atlas index and as the node's z order. The scan below finds the
    // first descendant whose index is not smaller, which keeps `_descendants` in ascending order
    // of index.
    child->setAtlasIndex(z);
    uint32_t i = 0;
    const uint32_t n = _descendants->count();
    while (i < n && descendantAt(i)->atlasIndex() < z) ++i;
    _descendants->insertObject(child, i);
    // Calls the base class directly, because this class's own addChild would append a quad for the
    // sprite.
    CCNode::addChild(child, static_cast<int>(z), tag);
    reorderBatch(false);
    return this;
}

// ---- Texture ----------------------------------------------------------------------------------------

void CCSpriteBatchNode::updateBlendFunc() {
    CCTexture2D* t = _textureAtlas->texture();
    if (t && !t->hasPremultipliedAlpha()) _blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
}

void CCSpriteBatchNode::setTexture(CCTexture2D* texture) {
    _textureAtlas->setTexture(texture);
    updateBlendFunc();
}

CCTexture2D* CCSpriteBatchNode::texture() const { return _textureAtlas->texture(); }

void CCSpriteBatchNode::setTextureAtlas(CCTextureAtlas* atlas) { _textureAtlas = atlas; }

/*
 * Manages one texture atlas shared by child particle systems and draws all their quads together.
 * Adding a system reserves a slice for it, reordering moves the slice, and removing it closes the
 * gap; with each such change updateAllAtlasIndexes() works out the start indexes anew from child
 * order and totalParticles. Child order and slice order must therefore agree, as must each
 * system's atlasIndex and the place of its quads.
 */
#include "particles/CCParticleBatchNode.h"

#include <cstdio>

#include "math/ccMatrixStack.h"
#include "particles/CCParticleSystem.h"
#include "platform/GL.h"
#include "platform/SystemLog.h"
#include "render/CCGLProgram.h"
#include "render/CCShaderCache.h"
#include "render/CCTexture2D.h"
#include "render/CCTextureAtlas.h"
#include "render/CCTextureCache.h"
#include "render/ccGLStateCache.h"

CCParticleBatchNode* CCParticleBatchNode::batchNodeWithTexture(CCTexture2D* texture, unsigned int capacity) {
    return obelCreate<CCParticleBatchNode>([&](CCParticleBatchNode* b) { return b->initWithTexture(texture, capacity); });
}

CCParticleBatchNode* CCParticleBatchNode::batchNodeWithFile(const std::string& file, unsigned int capacity) {
    return obelCreate<CCParticleBatchNode>([&](CCParticleBatchNode* b) { return b->initWithFile(file, capacity); });
}

CCParticleBatchNode::CCParticleBatchNode() = default;
CCParticleBatchNode::~CCParticleBatchNode() = default;

bool CCParticleBatchNode::initWithTexture(CCTexture2D* texture, unsigned int capacity) {
    if (!CCNode::init()) return false;
    auto* atlas = new CCTextureAtlas();
    const bool ok = atlas->initWithTexture(texture, capacity);
    if (ok) _textureAtlas = atlas;
    // The atlas starts with the creator's reference; _textureAtlas retains its own on success, so
    // this release balances the new and frees a failed atlas.
    atlas->release();
    if (!ok) return false;  // a capacity the atlas refuses
    _children = CCArray::arrayWithCapacity(capacity);
    _blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    return true;
}

bool CCParticleBatchNode::initWithFile(const std::string& file, unsigned int capacity) {
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(file);
    return initWithTexture(texture, capacity);
}

std::string CCParticleBatchNode::description() const {
    char buf[160];
    std::snprintf(buf, sizeof buf, "<%s = %p | Tag = %ld>", className().c_str(), static_cast<const void*>(this),
                  static_cast<long>(_tag));
    return buf;
}

CCParticleSystem* CCParticleBatchNode::systemAt(unsigned int i) const {
    return static_cast<CCParticleSystem*>(childAt(i));
}

// ---- Drawing ----------------------------------------------------------------------------------------

void CCParticleBatchNode::visit() {
    if (!_visible || putOffToGathered()) return;
    // The matrix push and pop confine the node's transform to this draw. An active grid is opened
    // before the transform and closed after the draw.
    ccMatrixPush();
    if (isGridActive()) gridBeforeDraw();
    transform();
    draw();
    if (isGridActive()) gridAfterDraw();
    ccMatrixPop();
}

void CCParticleBatchNode::draw() {
    if (!_textureAtlas || _textureAtlas->totalQuads() == 0) return;
    ccNodeDrawSetup(_shaderProgram.get(), _glServerState);
    ccApplyBlendFunc(_blendFunc.src, _blendFunc.dst);
    _textureAtlas->drawQuads();
}

// ---- Children ---------------------------------------------------------------------------------------

void CCParticleBatchNode::addChild(CCNode* child, int z, int tag) {
    auto* system = dynamic_cast<CCParticleSystem*>(child);
    // Only particle systems have quads to give; anything else would be drawn by nobody.
    if (!system || system->parent()) return;
    // Tested before insertion, while the count still shows whether this is the first child: that
    // one sets the blend function for the batch.
    if (childrenCount() == 0) setBlendFunc(system->blendFunc());
    const unsigned int pos = addChildHelper(system, z, tag);
    unsigned int atlasIndex = 0;
    if (pos != 0) {
        CCParticleSystem* previous = systemAt(pos - 1);
        // The new slice begins where the previous child's ends: a start of 200 with 100 particles
        // gives 300. With no child before it the slice begins at 0.
        atlasIndex = previous->atlasIndex() + previous->totalParticles();
    }
    insertChildInAtlasAtIndex(system, atlasIndex);
    system->setBatchNode(this);
}

unsigned int CCParticleBatchNode::addChildHelper(CCParticleSystem* child, int z, int tag) {
    if (!_children) _children = CCArray::arrayWithCapacity(4);
    const unsigned int pos = searchNewPositionInChildrenForZ(z);
    _children->insertObject(child, pos);
    child->setTag(tag);
    child->_setZOrder(z);
    child->setParent(this);
    if (_isRunning) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
    return pos;
}

unsigned int CCParticleBatchNode::searchNewPositionInChildrenForZ(int z) const {
    const unsigned int count = childrenCount();
    for (unsigned int i = 0; i < count; ++i)
        if (childAt(i)->zOrder() > z) return i;
    return count;
}

void CCParticleBatchNode::getCurrentIndex(unsigned int* oldIndex, unsigned int* newIndex, CCNode* child, int z) const {
    bool foundCurrent = false, foundNew = false;
    bool childBeforeNew = false;
    const unsigned int count = childrenCount();
    *oldIndex = 0;
    *newIndex = count;
    // With z orders 0, 1, 2, 3 and the first child going to 2, newIndex is found as 3 and becomes
    // 2 after the shift at the end.
    for (unsigned int i = 0; i < count; ++i) {
        CCNode* node = childAt(i);
        if (!foundNew && node->zOrder() > z) {
            *newIndex = i;
            foundNew = true;
        }
        // Must follow the test above: when the child itself is the first with a higher z, foundNew
        // is already set and no shift is applied. Both indexes then agree and reorderChild() moves
        // nothing.
        if (!foundCurrent && node == child) {
            *oldIndex = i;
            foundCurrent = true;
            if (!foundNew) childBeforeNew = true;
        }
    }
    // Taking the child out shifts the later positions down by one.
    if (childBeforeNew && *newIndex > 0) --*newIndex;
}

void CCParticleBatchNode::reorderChild(CCNode* child, int z) {
    if (!child || !_children || !_children->containsObject(child)) return;
    if (z == child->zOrder()) return;
    auto* system = static_cast<CCParticleSystem*>(child);
    if (childrenCount() > 1) {
        unsigned int oldIndex = 0, newIndex = 0;
        getCurrentIndex(&oldIndex, &newIndex, child, z);
        if (oldIndex != newIndex) {
            // The array may hold the last reference, so this keeps the child alive between removal
            // and insertion.
            Ref<CCNode> keep(child);
            _children->removeObjectAtIndex(oldIndex);
            _children->insertObject(child, newIndex);
            // Saved before the indexes are recomputed, since the quads still lie at the old place.
            // With slices of 10, 20 and 30 and the first sent to the end, its start goes from 0 to
            // 50.
            const unsigned int oldAtlasIndex = system->atlasIndex();
            updateAllAtlasIndexes();
            _textureAtlas->moveQuadsFromIndex(oldAtlasIndex, system->totalParticles(), system->atlasIndex());
            system->updateWithNoTime();
        }
    }
    child->_setZOrder(z);
}

void CCParticleBatchNode::removeChild(CCNode* child, bool cleanup) {
    if (!child || !_children || !_children->containsObject(child)) return;
    // The node's removal may drop the last reference; the atlas work below still needs the system.
    Ref<CCNode> keep(child);
    auto* system = static_cast<CCParticleSystem*>(child);
    CCNode::removeChild(child, cleanup);
    // The system's atlasIndex still names its old slice here, so the indexes may only be
    // recomputed after this.
    _textureAtlas->removeQuadsAtIndex(system->atlasIndex(), system->totalParticles());
    // The freed slots behind the remaining quads are blanked: taking 10 from 60 clears 50 to 59.
    _textureAtlas->fillWithEmptyQuadsFromIndex(_textureAtlas->totalQuads(), system->totalParticles());
    system->setBatchNode(nullptr);
    updateAllAtlasIndexes();
}

void CCParticleBatchNode::removeChildAtIndex(unsigned int index, bool cleanup) {
    if (index < childrenCount()) removeChild(childAt(index), cleanup);
}

void CCParticleBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    // Each system leaves the batch (and takes its own storage back) before the node lets it go.
    for (unsigned int i = 0; i < childrenCount(); ++i) systemAt(i)->setBatchNode(nullptr);
    CCNode::removeAllChildrenWithCleanup(cleanup);
    _textureAtlas->removeAllQuads();
}

// ---- Atlas ------------------------------------------------------------------------------------------

void CCParticleBatchNode::increaseAtlasCapacityTo(unsigned int quantity) {
    // Failure is only logged, so callers must check capacity() afterwards, as
    // insertChildInAtlasAtIndex() does.
    if (!_textureAtlas->resizeCapacity(quantity))
        platform::systemLogf("CCParticleBatchNode: not enough memory to resize the particle batch atlas");
}

void CCParticleBatchNode::disableParticle(unsigned int particleIndex) {
    // The index counts across the whole atlas, not within one system, and is checked against
    // capacity rather than the quads in use.
    if (particleIndex >= _textureAtlas->capacity()) return;
    ccV3F_C4B_T2F_Quad* quad = &_textureAtlas->quads()[particleIndex];
    // All four corners get an x and y of 0, which leaves no area to fill; colours and texture
    // coordinates stay as they were.
    quad->br.vertices.x = quad->br.vertices.y = 0;
    quad->tr.vertices.x = quad->tr.vertices.y = 0;
    quad->tl.vertices.x = quad->tl.vertices.y = 0;
    quad->bl.vertices.x = quad->bl.vertices.y = 0;
}

void CCParticleBatchNode::insertChildInAtlasAtIndex(CCParticleSystem* child, unsigned int index) {
    child->setAtlasIndex(index);
    const unsigned int amount = child->totalParticles();
    // Summed in 64 bits so that the total cannot wrap; the value passed on below is capped at the
    // 32-bit maximum.
    const uint64_t needed = uint64_t(_textureAtlas->totalQuads()) + amount;
    if (needed > _textureAtlas->capacity()) {
        increaseAtlasCapacityTo(static_cast<unsigned int>(std::min<uint64_t>(needed, 0xFFFFFFFFu)));
        if (needed > _textureAtlas->capacity()) return;  // the atlas could not grow: nothing is moved
        // Blanks the end of the grown atlas. With 450 quads at capacity 500, adding 100 asks for
        // 550, and at that size slots 450 to 549 are cleared.
        _textureAtlas->fillWithEmptyQuadsFromIndex(_textureAtlas->capacity() - amount, amount);
    }
    // A slice inserted before others pushes them up.
    if (uint64_t(index) + amount != needed) _textureAtlas->moveQuadsFromIndex(index, index + amount);
    // Raised only after the move, so that while moving totalQuads() still counts just the quads
    // already placed.
    _textureAtlas->increaseTotalQuadsWith(amount);
    updateAllAtlasIndexes();
}

void CCParticleBatchNode::updateAllAtlasIndexes() {
    // Each start is the sum of the totals before it: systems of 200, 100 and 50 start at 0, 200
    // and 300.
    unsigned int index = 0;
    for (unsigned int i = 0; i < childrenCount(); ++i) {
        CCParticleSystem* system = systemAt(i);
        system->setAtlasIndex(index);
        index += system->totalParticles();
    }
}

void CCParticleBatchNode::updateBlendFunc() {
    CCTexture2D* texture = _textureAtlas ? _textureAtlas->texture() : nullptr;
    // Unlike setTexture(), this replaces whatever blend function is set; a premultiplied or
    // missing texture changes nothing.
    if (texture && !texture->hasPremultipliedAlpha()) _blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
}

void CCParticleBatchNode::setTexture(CCTexture2D* texture) {
    _textureAtlas->setTexture(texture);
    if (texture && !texture->hasPremultipliedAlpha() && _blendFunc.src == GL_ONE &&
        _blendFunc.dst == GL_ONE_MINUS_SRC_ALPHA)
        _blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
}

CCTexture2D* CCParticleBatchNode::texture() const { return _textureAtlas ? _textureAtlas->texture() : nullptr; }

void CCParticleBatchNode::setTextureAtlas(CCTextureAtlas* atlas) { _textureAtlas = atlas; }

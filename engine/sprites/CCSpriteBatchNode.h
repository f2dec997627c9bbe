// Draws many sprites of one texture with a single draw call. Its children (at any depth) are sprites
// whose quads live in the batch node's atlas in drawing order; the sprites never draw themselves.
//   CCSpriteBatchNode* b = CCSpriteBatchNode::batchNodeWithFile("sheet.png");      // 29 quads reserved
//   b->addChild(CCSprite::spriteWithSpriteFrameName("a.png"));
// `visit` sorts after a change of order, refreshes dirty quads (`updateTransform`) and draws the atlas.
#pragma once

#include <cstdint>
#include <string>

#include "nodes/CCNode.h"
#include "sprites/CCTextureProtocol.h"

class CCSprite;
class CCTextureAtlas;
class CCTexture2D;

constexpr unsigned int kDefaultSpriteBatchCapacity = 29;

class CCSpriteBatchNode : public CCNode, public CCTextureProtocol {
public:
    template <class T = CCSpriteBatchNode>
    static T* batchNodeWithTexture(CCTexture2D* tex, unsigned int capacity = kDefaultSpriteBatchCapacity) {
        return obelCreate<T>([&](T* b) { return b->initWithTexture(tex, capacity); });
    }
    template <class T = CCSpriteBatchNode>
    static T* batchNodeWithFile(const std::string& file, unsigned int capacity = kDefaultSpriteBatchCapacity) {
        return obelCreate<T>([&](T* b) { return b->initWithFile(file, capacity); });
    }

    CCSpriteBatchNode();
    ~CCSpriteBatchNode() override;

    bool init() override;
    bool initWithFile(const std::string& file, unsigned int capacity);
    virtual bool initWithTexture(CCTexture2D* tex, unsigned int capacity);

    // Quad-level operations for sprites that are not children (tile layers).
    void insertQuadFromSprite(CCSprite* sprite, unsigned int index);
    void updateQuadFromSprite(CCSprite* sprite, unsigned int index);
    CCSpriteBatchNode* addSpriteWithoutQuad(CCSprite* child, unsigned int z, int tag);

    std::string description() const override;

    void visit() override;
    void addChild(CCNode* child, int z, int tag) override;
    using CCNode::addChild;
    void reorderChild(CCNode* child, int z) override;
    void removeChild(CCNode* child, bool cleanup) override;
    using CCNode::removeChild;
    void removeChildAtIndex(unsigned int index, bool cleanup);
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void sortAllChildren() override;
    void updateAtlasIndex(CCSprite* sprite, int* curIndex);
    void swap(int oldIndex, int newIndex);
    void reorderBatch(bool reorder) { _isReorderChildDirty = reorder; }
    void draw() override;

    void increaseAtlasCapacity();
    unsigned int rebuildIndexInOrder(CCSprite* parent, unsigned int index);
    unsigned int highestAtlasIndexInChild(CCSprite* sprite);
    unsigned int lowestAtlasIndexInChild(CCSprite* sprite);
    unsigned int atlasIndexForChild(CCSprite* sprite, int z);
    void insertChild(CCSprite* sprite, unsigned int index);
    // Answers false, changing nothing, when the atlas cannot grow to hold the sprite and its sprite children.
    bool appendChild(CCSprite* sprite);
    void removeSpriteFromAtlas(CCSprite* sprite);

    void updateBlendFunc();
    void setTexture(CCTexture2D* texture) override;
    CCTexture2D* texture() const override;
    void setBlendFunc(const ccBlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    ccBlendFunc blendFunc() const override { return _blendFunc; }

    CCTextureAtlas* textureAtlas() const { return _textureAtlas.get(); }
    void setTextureAtlas(CCTextureAtlas* atlas);
    CCArray* descendants() const { return _descendants.get(); }

protected:
    CCSprite* descendantAt(unsigned int i) const;
    // Grows the atlas until it has room for count more quads; false when it cannot (at its largest).
    bool reserveQuads(uint64_t count);
    static uint64_t spritesInTree(CCSprite* sprite);
    // Whether every quad that draws anything has an opaque white colour.
    bool allShownQuadsOpaqueWhite() const;
    // A small atlas (a label's glyphs, a level's shadows) hands its quads to the engine's quad batch, where
    // they share draw calls with the sprites drawn around them; false when the batch does not take them.
    bool drawThroughQuadBatch();

    Ref<CCTextureAtlas> _textureAtlas;
    ccBlendFunc _blendFunc;
    Ref<CCArray> _descendants;
};

// CCParticleBatchNode: draws several quad particle systems that share one texture with one draw call.
// Each child system writes its quads straight into a slice of the batch node's texture atlas; the slices
// follow each other in child order (ascending z), each `totalParticles` quads long.
//
//   CCParticleBatchNode* batch = CCParticleBatchNode::batchNodeWithTexture(texture);   // capacity 500
//   batch->addChild(CCParticleSystemQuad::particleWithFile<CCParticleSystemQuad>("spark.plist"));
//
// The children are never visited one by one: the batch node's draw draws their quads in its own space.
// Only particle systems can be children (other nodes are refused); a system on another texture or with
// another blend function draws with the batch node's.
#pragma once

#include <string>

#include "nodes/CCNode.h"
#include "sprites/CCTextureProtocol.h"

class CCParticleSystem;
class CCTexture2D;
class CCTextureAtlas;

constexpr unsigned int kCCParticleDefaultCapacity = 500;

class CCParticleBatchNode : public CCNode, public CCTextureProtocol {
public:
    static CCParticleBatchNode* batchNodeWithTexture(CCTexture2D* texture,
                                                     unsigned int capacity = kCCParticleDefaultCapacity);
    static CCParticleBatchNode* batchNodeWithFile(const std::string& file,
                                                  unsigned int capacity = kCCParticleDefaultCapacity);

    CCParticleBatchNode();
    ~CCParticleBatchNode() override;

    bool initWithTexture(CCTexture2D* texture, unsigned int capacity);
    bool initWithFile(const std::string& file, unsigned int capacity);
    std::string description() const override;

    void visit() override;
    void draw() override;

    void addChild(CCNode* child, int z, int tag) override;
    using CCNode::addChild;
    void reorderChild(CCNode* child, int z) override;
    void removeChild(CCNode* child, bool cleanup) override;
    using CCNode::removeChild;
    void removeChildAtIndex(unsigned int index, bool cleanup);
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // The position a child of z order `z` is inserted at: after every child of lower or equal z.
    unsigned int searchNewPositionInChildrenForZ(int z) const;
    // Where `child` stands and where it would stand with z order `z`.
    void getCurrentIndex(unsigned int* oldIndex, unsigned int* newIndex, CCNode* child, int z) const;

    void increaseAtlasCapacityTo(unsigned int quantity);
    // Collapses the quad at that atlas index so it draws nothing.
    void disableParticle(unsigned int particleIndex);
    void insertChildInAtlasAtIndex(CCParticleSystem* child, unsigned int index);
    void updateAllAtlasIndexes();
    void updateBlendFunc();

    void setTexture(CCTexture2D* texture) override;
    CCTexture2D* texture() const override;
    void setBlendFunc(const ccBlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    ccBlendFunc blendFunc() const override { return _blendFunc; }
    CCTextureAtlas* textureAtlas() const { return _textureAtlas.get(); }
    void setTextureAtlas(CCTextureAtlas* atlas);

private:
    unsigned int addChildHelper(CCParticleSystem* child, int z, int tag);
    CCParticleSystem* systemAt(unsigned int i) const;

    Ref<CCTextureAtlas> _textureAtlas;
    ccBlendFunc _blendFunc;
};

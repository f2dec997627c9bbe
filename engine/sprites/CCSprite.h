// A textured rectangle: one quad showing a rectangle of a texture, placed by the node transform.
// Self-drawn (its quad joins the quad batch of ccQuadBatch.h, one draw call with like sprites drawn just before
// it) or batched (its quad lives in a CCSpriteBatchNode's atlas and is rewritten there when it is dirty).
//   CCSprite* s = CCSprite::spriteWithFile("ball.png");              // nil when the image cannot load
//   CCSprite* f = CCSprite::spriteWithSpriteFrameName("red_01.png");  // empty sprite for an unknown name
//   s->setFlipX(true); s->setOpacity(128); s->setDisplayFrame(frame);
// Class constructors take the class to build as a template argument, so subclasses get their own class.
// A sprite keeps no reference to the frame it shows: only the texture is retained.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "actions/CCFlippable.h"
#include "nodes/CCNodeRGBA.h"
#include "sprites/CCSpriteFrame.h"
#include "sprites/CCTextureProtocol.h"

class CCSpriteBatchNode;
class CCSpriteFrame;
class CCTextureAtlas;
class CCTexture2D;
namespace platform {
class RasterImage;
}

constexpr uint32_t CCSpriteIndexNotInitialized = 0xffffffff;

// A picture cut into nine parts for stretching: corners of the cap sizes stay as they are, the one-pixel
// column right of the left cap and the one-pixel row below the top cap are stretched.
struct CCStretchableImage {
    std::shared_ptr<const platform::RasterImage> image;
    float scale = 1;       // pixels of the picture per point
    int leftCapWidth = 0;  // points
    int topCapHeight = 0;  // points
};

class CCSprite : public CCNodeRGBA, public CCTextureProtocol, public CCFlippable {
public:
    template <class T = CCSprite>
    static T* spriteWithTexture(CCTexture2D* texture) {
        return obelCreate<T>([&](T* s) { return s->initWithTexture(texture); });
    }
    template <class T = CCSprite>
    static T* spriteWithTexture(CCTexture2D* texture, const CGRect& rect) {
        return obelCreate<T>([&](T* s) { return s->initWithTexture(texture, rect); });
    }
    template <class T = CCSprite>
    static T* spriteWithFile(const std::string& file) {
        return obelCreate<T>([&](T* s) { return s->initWithFile(file); });
    }
    template <class T = CCSprite>
    static T* spriteWithFile(const std::string& file, const CGRect& rect) {
        return obelCreate<T>([&](T* s) { return s->initWithFile(file, rect); });
    }
    template <class T = CCSprite>
    static T* spriteWithSpriteFrame(CCSpriteFrame* frame) {
        return obelCreate<T>([&](T* s) { return s->initWithSpriteFrame(frame); });
    }
    template <class T = CCSprite>
    static T* spriteWithSpriteFrameName(const std::string& name) {
        return spriteWithSpriteFrame<T>(frameByName(name));
    }
    template <class T = CCSprite>
    static T* spriteWithCGImage(const platform::RasterImage* image, const std::string& key) {
        return obelCreate<T>([&](T* s) { return s->initWithCGImage(image, key); });
    }
    template <class T = CCSprite>
    static T* spriteWithFile(const std::string& file, const CGSize& size, float leftCap, float topCap) {
        return obelCreate<T>([&](T* s) { return s->initWithFile(file, size, leftCap, topCap); });
    }
    template <class T = CCSprite>
    static T* spriteWithBatchNode(CCSpriteBatchNode* batchNode, const CGRect& rect) {
        return obelCreate<T>([&](T* s) { return s->initWithBatchNode(batchNode, rect); });
    }

    CCSprite();
    ~CCSprite() override;

    bool init() override;
    virtual bool initWithTexture(CCTexture2D* texture, const CGRect& rect, bool rotated);
    bool initWithTexture(CCTexture2D* texture, const CGRect& rect) { return initWithTexture(texture, rect, false); }
    bool initWithTexture(CCTexture2D* texture);
    bool initWithFile(const std::string& file);
    bool initWithFile(const std::string& file, const CGRect& rect);
    bool initWithSpriteFrame(CCSpriteFrame* frame);
    bool initWithSpriteFrameName(const std::string& name);
    bool initWithBatchNode(CCSpriteBatchNode* batchNode, const CGRect& rect);
    bool initWithCGImage(const platform::RasterImage* image, const std::string& key);

    // ---- Stretchable sprites ------------------------------------------------------------------------
    // A sprite of `size` points drawn from a nine-part picture into a new texture, cached under `key`
    // ("%0.2f-%0.2f-<file>" for the file form, so equal requests share one texture). These are defined in
    // the common library (they ask the device's system version): link it to use them.
    bool initWithFile(const std::string& file, const CGSize& size, float leftCap, float topCap);
    bool initWithStretchableImage(const CCStretchableImage& image, const std::string& key, const CGSize& size);
    // Not supported: answer nil and set nothing up.
    bool initWithResizableImage(const CCStretchableImage& image);
    bool initWithFile(const std::string& file, float insetTop, float insetLeft, float insetBottom, float insetRight);

    std::string description() const override;

    CCSpriteBatchNode* batchNode() const { return _batchNode; }
    virtual void setBatchNode(CCSpriteBatchNode* batchNode);

    void setTextureRect(const CGRect& rect);
    virtual void setTextureRect(const CGRect& rect, bool rotated, const CGSize& untrimmedSize);
    virtual void setVertexRect(const CGRect& rect) { _rect = rect; }
    virtual void setTextureCoords(const CGRect& rect);

    // Batched: rewrites the quad in the atlas when dirty, then passes the call to the children.
    virtual void updateTransform();
    void draw() override;

    void addChild(CCNode* child, int z, int tag) override;
    using CCNode::addChild;
    void reorderChild(CCNode* child, int z) override;
    void removeChild(CCNode* child, bool cleanup) override;
    using CCNode::removeChild;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void sortAllChildren() override;
    virtual void setReorderChildDirtyRecursively();
    virtual void setDirtyRecursively(bool b);

    void setPosition(const CGPoint& p) override;
    void setRotation(float degrees) override;
    void setRotationX(float degrees) override;
    void setRotationY(float degrees) override;
    void setSkewX(float degrees) override;
    void setSkewY(float degrees) override;
    void setScaleX(float s) override;
    void setScaleY(float s) override;
    void setScale(float s) override;
    void setVertexZ(float z) override;
    void setAnchorPoint(const CGPoint& p) override;
    void setIgnoreAnchorPointForPosition(bool v) override;
    void setVisible(bool v) override;

    void setFlipX(bool flip) override;
    bool flipX() const { return _flipX; }
    void setFlipY(bool flip) override;
    bool flipY() const { return _flipY; }

    virtual void updateColor();
    void setColor(const ccColor3B& color) override;
    void updateDisplayedColor(const ccColor3B& parentColor) override;
    void setOpacity(uint8_t opacity) override;
    void setOpacityModifyRGB(bool value) override;
    bool doesOpacityModifyRGB() const override { return _opacityModifyRGB; }
    void updateDisplayedOpacity(uint8_t parentOpacity) override;

    // Shows the frame and keeps it (retained) until another frame is shown or the sprite goes.
    virtual void setDisplayFrame(CCSpriteFrame* frame);
    void setDisplayFrameWithAnimationName(const std::string& animationName, int frameIndex);
    virtual bool isFrameDisplayed(CCSpriteFrame* frame) const;
    // A new autoreleased frame describing what the sprite shows now.
    virtual CCSpriteFrame* displayFrame() const;
    CCSpriteFrame* displayedFrame() const { return displayFrame(); }

    void updateBlendFunc();
    void setTexture(CCTexture2D* texture) override;
    CCTexture2D* texture() const override { return _texture.get(); }
    void setBlendFunc(const ccBlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    ccBlendFunc blendFunc() const override { return _blendFunc; }

    virtual bool dirty() const { return _dirty; }
    void setDirty(bool d) { _dirty = d; }
    ccV3F_C4B_T2F_Quad quad() const { return _quad; }
    uint32_t atlasIndex() const { return _atlasIndex; }
    void setAtlasIndex(uint32_t i) { _atlasIndex = i; }
    const CGRect& textureRect() const { return _rect; }
    bool textureRectRotated() const { return _rectRotated; }
    bool isTextureRectRotated() const { return _rectRotated; }
    CCTextureAtlas* textureAtlas() const { return _textureAtlas; }
    void setTextureAtlas(CCTextureAtlas* atlas) { _textureAtlas = atlas; }
    const CGPoint& offsetPosition() const { return _offsetPosition; }
    bool shouldBeHidden() const { return _shouldBeHidden; }
    bool hasChildren() const { return _hasChildren; }

protected:
    static CCSpriteFrame* frameByName(const std::string& name);
    // Marks the sprite (and its subtree) dirty after a transform change while batched.
    void markDirtyAfterTransformChange();
    void writeQuadPositionsInNodeSpace();

    CCTextureAtlas* _textureAtlas = nullptr;  // not owned
    uint32_t _atlasIndex = CCSpriteIndexNotInitialized;
    CCSpriteBatchNode* _batchNode = nullptr;  // not owned
    CGAffineTransform _transformToBatch;
    bool _dirty = false;
    bool _recursiveDirty = false;
    bool _hasChildren = false;
    bool _shouldBeHidden = false;
    ccBlendFunc _blendFunc;
    Ref<CCTexture2D> _texture;
    // The frame last given to `setDisplayFrame`, kept so the frame cache counts it as used.
    Ref<CCSpriteFrame> _shownFrame;
    CGRect _rect;
    bool _rectRotated = false;
    CGPoint _offsetPosition;
    CGPoint _unflippedOffsetPositionFromCenter;
    ccV3F_C4B_T2F_Quad _quad;
    bool _opacityModifyRGB = true;
    bool _flipX = false, _flipY = false;

    friend class CCSpriteBatchNode;
};

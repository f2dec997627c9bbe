// CCProgressTimer: shows part of a sprite's picture by a percentage, either as a pie sector swept
// clockwise from 12 o'clock about a midpoint (radial) or as a rectangle growing from a midpoint (bar).
// It draws its own vertex list made from the sprite's quad, with the sprite's texture and blending; the
// sprite itself is not drawn.
//
//   CCProgressTimer* bar = CCProgressTimer::progressWithSprite(CCSprite::spriteWithFile("bar.png"));
//   bar->setType(kCCProgressTimerTypeBar);
//   bar->setMidpoint(ccp(0, 0)); bar->setBarChangeRate(ccp(1, 0));   // grows left to right
//   bar->setPercentage(40);                                           // or run CCProgressTo on it
//
// The geometry is rebuilt by a percentage or type change only: a new midpoint, change rate, direction or
// sprite shows after the next such change.
#pragma once

#include <cstdint>

#include "actions/CCProgressTarget.h"
#include "nodes/CCNodeRGBA.h"

class CCSprite;

enum CCProgressTimerType { kCCProgressTimerTypeRadial = 0, kCCProgressTimerTypeBar = 1 };

class CCProgressTimer : public CCNodeRGBA, public CCProgressTarget {
public:
    static CCProgressTimer* progressWithSprite(CCSprite* sprite);

    CCProgressTimer();
    ~CCProgressTimer() override;

    bool init() override;
    bool initWithSprite(CCSprite* sprite);
    std::string description() const override;

    float percentage() const override { return _percentage; }
    void setPercentage(float percentage) override;
    CCSprite* sprite() const { return _sprite.get(); }
    void setSprite(CCSprite* sprite);
    int type() const { return _type; }
    void setType(int type);
    bool reverseDirection() const { return _reverseDirection; }
    bool isReverseDirection() const { return _reverseDirection; }
    void setReverseDirection(bool reverse);
    void setReverseProgress(bool reverse) { setReverseDirection(reverse); }
    const CGPoint& midpoint() const { return _midpoint; }
    void setMidpoint(const CGPoint& midpoint);
    const CGPoint& barChangeRate() const { return _barChangeRate; }
    void setBarChangeRate(const CGPoint& rate) { _barChangeRate = rate; }
    const ccV2F_C4B_T2F* vertexData() const { return _vertexData; }
    int vertexDataCount() const { return _vertexDataCount; }

    void setColor(const ccColor3B& color) override;
    ccColor3B color() const override;
    void setOpacity(uint8_t opacity) override;
    uint8_t opacity() const override;
    void setAnchorPoint(const CGPoint& p) override { CCNode::setAnchorPoint(p); }

    ccTex2F textureCoordFromAlphaPoint(CGPoint alpha) const;
    ccVertex2F vertexFromAlphaPoint(CGPoint alpha) const;
    // Corner i (0 … 3) of the unit square in sweep order; (0, 0) beyond.
    CGPoint boundaryTexCoord(char index) const;

    void updateColor();
    void updateProgress();
    void updateRadial();
    void updateBar();
    void draw() override;

private:
    // Hands the geometry to the engine's quad batch (a bar as its quads, a sweep as one quad a triangle);
    // false when the batch does not take it.
    bool drawThroughQuadBatch();
    void freeVertexData();
    bool allocVertexData(int count);

    int _type = kCCProgressTimerTypeRadial;
    float _percentage = 0;
    Ref<CCSprite> _sprite;
    int _vertexDataCount = 0;
    ccV2F_C4B_T2F* _vertexData = nullptr;  // malloc'd
    CGPoint _midpoint;
    CGPoint _barChangeRate;
    bool _reverseDirection = false;
};

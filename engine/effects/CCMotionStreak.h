// CCMotionStreak: a fading textured ribbon behind a moving point. Each frame it records the position last
// given to `setPosition`, ages the recorded points so each fades out over the fade time, and draws a
// triangle strip of two vertices a point, `stroke` wide. The ribbon lives in the parent's coordinate
// space: setting the position only feeds the next point; the node itself stays at the origin.
//
//   CCMotionStreak* s = CCMotionStreak::streakWithFade(0.5f, -1, 10, ccWHITE, "streak.png");
//   parent->addChild(s);
//   s->setPosition(finger);   // every frame
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nodes/CCNodeRGBA.h"
#include "sprites/CCTextureProtocol.h"

class CCTexture2D;

class CCMotionStreak : public CCNodeRGBA, public CCTextureProtocol {
public:
    static CCMotionStreak* streakWithFade(float fade, float minSeg, float stroke, const ccColor3B& color,
                                          const std::string& path);
    static CCMotionStreak* streakWithFade(float fade, float minSeg, float stroke, const ccColor3B& color,
                                          CCTexture2D* texture);

    CCMotionStreak();
    ~CCMotionStreak() override;

    bool initWithFade(float fade, float minSeg, float stroke, const ccColor3B& color, const std::string& path);
    // A fade that is negative, not finite, or would need more than kMaxPoints points is refused.
    bool initWithFade(float fade, float minSeg, float stroke, const ccColor3B& color, CCTexture2D* texture);

    void setPosition(const CGPoint& position) override;
    void tintWithColor(const ccColor3B& color);
    void setOpacity(uint8_t opacity) override;
    uint8_t opacity() const override { return 0; }
    void setOpacityModifyRGB(bool) override {}
    bool doesOpacityModifyRGB() const override { return false; }

    void update(float dt) override;
    void reset();
    void draw() override;

    CCTexture2D* texture() const override { return _texture.get(); }
    void setTexture(CCTexture2D* texture) override;
    ccBlendFunc blendFunc() const override { return _blendFunc; }
    void setBlendFunc(const ccBlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    bool isFastMode() const { return _fastMode; }
    void setFastMode(bool fast) { _fastMode = fast; }
    bool isStartingPositionInitialized() const { return _startingPositionInitialized; }
    void setStartingPositionInitialized(bool v) { _startingPositionInitialized = v; }

    // The recorded state, for tests and tools.
    unsigned int maxPoints() const { return _maxPoints; }
    unsigned int pointCount() const { return _nuPoints; }
    float minSegSquared() const { return _minSeg; }
    const CGPoint* pointVertexes() const { return _pointVertexes.data(); }
    const float* pointState() const { return _pointState.data(); }
    const ccVertex2F* vertices() const { return _vertices.data(); }
    const ccTex2F* texCoords() const { return _texCoords.data(); }
    const uint8_t* colorPointer() const { return _colorPointer.data(); }

    // The most points one streak records (a fade of about 18 minutes at 60 updates a second).
    static constexpr unsigned int kMaxPoints = 65536;

private:
    Ref<CCTexture2D> _texture;
    CGPoint _positionR;
    ccBlendFunc _blendFunc;
    float _stroke = 0;
    float _fadeDelta = 0;
    float _minSeg = 0;
    unsigned int _maxPoints = 0;
    unsigned int _nuPoints = 0;
    unsigned int _previousNuPoints = 0;
    std::vector<CGPoint> _pointVertexes;
    std::vector<float> _pointState;
    std::vector<ccVertex2F> _vertices;
    std::vector<ccTex2F> _texCoords;
    std::vector<uint8_t> _colorPointer;
    bool _fastMode = true;
    bool _startingPositionInitialized = false;
};

// The two edge vertices of points offset … offset + count − 1 of a polyline of offset + count points,
// half the stroke to each side, untwisted so that consecutive pairs do not cross.
void ccLineToPolygon(const CGPoint* points, float stroke, ccVertex2F* vertices, unsigned int offset,
                     unsigned int count);
// Whether the line through C and D meets the line through A and B; *s is where along AB (0 at A, 1 at B).
bool ccSegmentLinesCrossing(CGPoint A, CGPoint B, CGPoint C, CGPoint D, float* s);

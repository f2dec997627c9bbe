// Layers: nodes that cover the screen and may receive touches and accelerometer readings.
//   CCLayer          touch registration (all at once, or one by one with swallowing) and accelerometer
//   CCLayerRGBA      colour and opacity that cascade to children
//   CCLayerColor     a solid rectangle (the game's pop-up veil)
//   CCLayerGradient  a two-colour gradient rectangle along a vector
//   CCLayerMultiplex shows one of several layers
//
// Usage:
//   CCLayerColor* veil = CCLayerColor::layerWithColor(ccc4(0, 0, 0, 155));
//   layer->setTouchMode(kCCTouchesOneByOne); layer->setTouchPriority(-128); layer->setTouchEnabled(true);
//
// A touch-enabled layer registers with the director's touch dispatcher when it enters the stage and
// unregisters when it leaves; the dispatcher holds it meanwhile. Subclasses redefine
// `registerWithTouchDispatcher` and the touch callbacks.
#pragma once

#include <initializer_list>
#include <vector>

#include "director/UIAccelerometer.h"
#include "nodes/CCNodeRGBA.h"
#include "nodes/CCTouchDelegateProtocol.h"

enum { kCCTouchesAllAtOnce = 0, kCCTouchesOneByOne = 1 };

class CCLayer : public CCNode,
                public CCAccelerometerDelegate,
                public CCTouchAllAtOnceDelegate,
                public CCTouchOneByOneDelegate {
public:
    template <class T = CCLayer>
    static T* node() { return obelCreate<T>(); }

    bool init() override;

    virtual void registerWithTouchDispatcher();

    bool isTouchEnabled() const { return _touchEnabled; }
    virtual void setTouchEnabled(bool enabled);
    void setIsTouchEnabled(bool enabled) { setTouchEnabled(enabled); }
    int touchPriority() const { return _touchPriority; }
    void setTouchPriority(int priority);
    int touchMode() const { return _touchMode; }
    void setTouchMode(int mode);
    bool touchSwallow() const { return _touchSwallow; }
    void setTouchSwallow(bool swallow);

    bool isAccelerometerEnabled() const { return _accelerometerEnabled; }
    virtual void setAccelerometerEnabled(bool enabled);
    void setIsAccelerometerEnabled(bool enabled) { setAccelerometerEnabled(enabled); }
    void setAccelerometerInterval(float seconds);

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // Claims every touch.
    bool ccTouchBegan(UITouch* touch, UIEvent* event) override;

protected:
    bool _touchEnabled = false;
    int _touchPriority = 0;
    int _touchMode = kCCTouchesAllAtOnce;
    bool _touchSwallow = true;
    bool _accelerometerEnabled = false;
};

class CCLayerRGBA : public CCRGBACascade<CCLayer> {
public:
    template <class T = CCLayerRGBA>
    static T* node() { return obelCreate<T>(); }
    bool init() override;
};

class CCLayerColor : public CCLayerRGBA {
public:
    template <class T = CCLayerColor>
    static T* layerWithColor(ccColor4B color, float width, float height) {
        return obelCreate<T>([&](T* l) { return l->initWithColor(color, width, height); });
    }
    // The window's size.
    template <class T = CCLayerColor>
    static T* layerWithColor(ccColor4B color) {
        return obelCreate<T>([&](T* l) { return l->initWithColor(color); });
    }
    template <class T = CCLayerColor>
    static T* node() { return obelCreate<T>(); }

    bool init() override;  // transparent black, window size
    virtual bool initWithColor(ccColor4B color, float width, float height);
    virtual bool initWithColor(ccColor4B color);

    void setContentSize(const CGSize& size) override;
    void changeWidth(float w, float h) { setContentSize(CGSizeMake(w, h)); }
    void changeWidth(float w);
    void changeHeight(float h);

    void setColor(const ccColor3B& color) override;
    void setOpacity(uint8_t opacity) override;

    ccBlendFunc blendFunc() const { return _blendFunc; }
    void setBlendFunc(ccBlendFunc f) { _blendFunc = f; }

    // Draws the rectangle in its colours; nothing at all (no GL call, no draw call, nothing flushed) when that
    // drawing would leave every pixel as it is (drawsNothing).
    void draw() override;
    // Whether drawing changes no pixel: every corner's colour has alpha 0, the built-in colour program draws
    // it, and the blending weighs the source by its alpha (GL_SRC_ALPHA or GL_ZERO) and keeps the target
    // (GL_ONE_MINUS_SRC_ALPHA or GL_ONE), so each pixel gets itself back exactly. A holder layer left clear
    // (a page of a carousel, a veil faded out) then neither takes a draw call nor cuts the sprites' batches
    // drawn around it.
    bool drawsNothing() const;

    // The four corners (0,0), (w,0), (0,h), (w,h) and their colours, as drawn.
    const ccVertex2F* squareVertices() const { return _squareVertices; }
    const ccColor4F* squareColors() const { return _squareColors; }

protected:
    virtual void updateColor();

    ccVertex2F _squareVertices[4];
    ccColor4F _squareColors[4];
    ccBlendFunc _blendFunc;
};

class CCLayerGradient : public CCLayerColor {
public:
    template <class T = CCLayerGradient>
    static T* layerWithColor(ccColor4B start, ccColor4B end) {
        return obelCreate<T>([&](T* l) { return l->initWithColor(start, end); });
    }
    template <class T = CCLayerGradient>
    static T* layerWithColor(ccColor4B start, ccColor4B end, CGPoint vector) {
        return obelCreate<T>([&](T* l) { return l->initWithColor(start, end, vector); });
    }

    bool init() override;  // opaque black to opaque black
    bool initWithColor(ccColor4B start, ccColor4B end);  // top to bottom
    bool initWithColor(ccColor4B start, ccColor4B end, CGPoint vector);

    ccColor3B startColor() const { return color(); }
    void setStartColor(ccColor3B c) { setColor(c); }
    ccColor3B endColor() const { return _endColor; }
    void setEndColor(ccColor3B c);
    uint8_t startOpacity() const { return _startOpacity; }
    void setStartOpacity(uint8_t o);
    uint8_t endOpacity() const { return _endOpacity; }
    void setEndOpacity(uint8_t o);
    CGPoint vector() const { return _vector; }
    void setVector(CGPoint v);
    bool compressedInterpolation() const { return _compressedInterpolation; }
    void setCompressedInterpolation(bool on);

protected:
    void updateColor() override;
    using CCLayerColor::initWithColor;

    ccColor3B _endColor;
    uint8_t _startOpacity = 255;
    uint8_t _endOpacity = 255;
    CGPoint _vector;
    bool _compressedInterpolation = true;
};

class CCLayerMultiplex : public CCLayer {
public:
    static CCLayerMultiplex* layerWithArray(const std::vector<CCLayer*>& layers);
    static CCLayerMultiplex* layerWithLayers(std::initializer_list<CCLayer*> layers);
    bool initWithArray(const std::vector<CCLayer*>& layers);

    // Shows layer n instead of the current one (which is removed with cleanup). An index past the
    // layers, or a slot let go by `switchToAndReleaseMe`, is ignored.
    void switchTo(unsigned int n);
    // The same, and lets go of the layer that was shown.
    void switchToAndReleaseMe(unsigned int n);
    unsigned int enabledLayer() const { return _enabledLayer; }
    std::size_t layerCount() const { return _layers.size(); }

private:
    bool canSwitchTo(unsigned int n) const;
    unsigned int _enabledLayer = 0;
    std::vector<Ref<CCLayer>> _layers;
};

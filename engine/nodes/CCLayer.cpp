/*
 * Implements layers that take input, draw a coloured quad, or show one layer out of a set. Touch
 * settings are plain fields until the node runs: onEnter registers with them, onExit unregisters,
 * and a change in between switches touch off and on again. For the coloured layers, setContentSize
 * writes four corner positions, the virtual updateColor writes four corner colours, and draw()
 * hands both arrays to GL. The gradient replaces only the colour step, so sizing and drawing are
 * shared.
 */
#include "nodes/CCLayer.h"

#include <cmath>

#include "director/CCDirector.h"
#include "math/CGPointExtension.h"
#include "nodes/CCTouchDispatcher.h"
#include "platform/GL.h"
#include "render/CCGLProgram.h"
#include "render/CCShaderCache.h"
#include "render/ccGLStateCache.h"
#include "support/ccGlobals.h"

namespace {
CGSize windowSize() {
    return CCDirector::hasSharedDirector() ? CCDirector::sharedDirector()->winSize() : CGSizeZero;
}
}  // namespace

// ---- CCLayer -----------------------------------------------------------------------------------------

bool CCLayer::init() {
    if (!CCNode::init()) return false;
    setAnchorPoint(ccp(0.5f, 0.5f));
    setContentSize(windowSize());
    // Position then places the lower left corner, while rotation and scale still work about the
    // centre. For a 480x320 layer at (0,0), nodeToParentTransform adds (240,160) and, unrotated at
    // scale 1, takes the same amount off again.
    _ignoreAnchorPointForPosition = true;
    _touchEnabled = false;
    _touchPriority = 0;
    _touchMode = kCCTouchesAllAtOnce;
    _touchSwallow = true;
    _accelerometerEnabled = false;
    return true;
}

void CCLayer::registerWithTouchDispatcher() {
    CCTouchDispatcher* d = CCTouchDispatcher::sharedDispatcher();
    if (!d) return;
    // The swallow flag is passed on only in one-by-one mode; in the other mode it has no effect on
    // the registration.
    if (_touchMode == kCCTouchesAllAtOnce)
        d->addStandardDelegate(this, _touchPriority);
    else
        d->addTargetedDelegate(this, _touchPriority, _touchSwallow);
}

void CCLayer::setTouchEnabled(bool enabled) {
    if (_touchEnabled == enabled) return;
    _touchEnabled = enabled;
    // Before the layer runs, only the flag changes; onEnter does the registering.
    if (!_isRunning) return;
    if (enabled) {
        registerWithTouchDispatcher();
    } else if (CCTouchDispatcher* d = CCTouchDispatcher::sharedDispatcher()) {
        d->removeDelegate(this);
    }
}

void CCLayer::setTouchPriority(int priority) {
    if (_touchPriority == priority) return;
    _touchPriority = priority;
    // The dispatcher was given the old priority, so the layer has to register anew. The new value
    // is stored first because registerWithTouchDispatcher reads it: going from 0 to -128 removes
    // the delegate, then adds it with -128. On a layer that is not running, the two calls just
    // flip the flag and back.
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void CCLayer::setTouchMode(int mode) {
    if (_touchMode == mode) return;
    _touchMode = mode;
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void CCLayer::setTouchSwallow(bool swallow) {
    if (_touchSwallow == swallow) return;
    _touchSwallow = swallow;
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void CCLayer::setAccelerometerEnabled(bool enabled) {
    if (_accelerometerEnabled == enabled) return;
    _accelerometerEnabled = enabled;
    if (_isRunning) UIAccelerometer::sharedAccelerometer()->setDelegate(enabled ? this : nullptr);
}

void CCLayer::setAccelerometerInterval(float seconds) {
    // The interval belongs to the shared accelerometer, not to this layer, and is set whether or
    // not the layer is enabled or running.
    UIAccelerometer::sharedAccelerometer()->setUpdateInterval(seconds);
}

void CCLayer::onEnter() {
    // CCNode::onEnter enters the children, so registering before it puts this layer in the
    // dispatcher ahead of its child layers.
    if (_touchEnabled) registerWithTouchDispatcher();
    CCNode::onEnter();
}

void CCLayer::onEnterTransitionDidFinish() {
    // Taken up one step later than touches, once the transition is over. Enabling it on a layer
    // that already runs takes effect at once, in setAccelerometerEnabled.
    if (_accelerometerEnabled) UIAccelerometer::sharedAccelerometer()->setDelegate(this);
    CCNode::onEnterTransitionDidFinish();
}

void CCLayer::onExit() {
    // _touchEnabled stays set, so the layer registers again if it enters once more.
    if (_touchEnabled)
        if (CCTouchDispatcher* d = CCTouchDispatcher::sharedDispatcher()) d->removeDelegate(this);
    if (_accelerometerEnabled) UIAccelerometer::sharedAccelerometer()->setDelegate(nullptr);
    CCNode::onExit();
}

bool CCLayer::ccTouchBegan(UITouch*, UIEvent*) { return true; }

// ---- CCLayerRGBA -------------------------------------------------------------------------------------

bool CCLayerRGBA::init() {
    if (!CCLayer::init()) return false;
    resetRGBA();
    return true;
}

// ---- CCLayerColor ------------------------------------------------------------------------------------

bool CCLayerColor::init() { return initWithColor(ccc4(0, 0, 0, 0)); }

bool CCLayerColor::initWithColor(ccColor4B color) {
    CGSize s = windowSize();
    return initWithColor(color, s.width, s.height);
}

bool CCLayerColor::initWithColor(ccColor4B color, float width, float height) {
    if (!CCLayerRGBA::init()) return false;
    _blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    _displayedColor = _realColor = ccc3(color.r, color.g, color.b);
    _displayedOpacity = _realOpacity = color.a;
    // Must come before setContentSize, which writes only the coordinates that depend on the size
    // and relies on the others being 0. CCLayerRGBA::init has already reached that override with
    // the window's size, and this clears what it wrote.
    for (auto& v : _squareVertices) v = {0, 0};
    updateColor();
    setContentSize(CGSizeMake(width, height));
    if (CCDirector::sharedDirector()->view())
        setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionColor));
    return true;
}

void CCLayerColor::setContentSize(const CGSize& size) {
    // Written without comparing sizes, since CCNode::setContentSize returns early on an equal
    // size. Corners cleared during init are thus restored even when the layer is exactly as large
    // as the window.
    _squareVertices[1].x = size.width;
    _squareVertices[2].y = size.height;
    _squareVertices[3].x = size.width;
    _squareVertices[3].y = size.height;
    CCLayerRGBA::setContentSize(size);
}

void CCLayerColor::changeWidth(float w) { setContentSize(CGSizeMake(w, _contentSize.height)); }
void CCLayerColor::changeHeight(float h) { setContentSize(CGSizeMake(_contentSize.width, h)); }

void CCLayerColor::updateColor() {
    const ccColor4F c{_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                      _displayedOpacity / 255.0f};
    for (auto& sc : _squareColors) sc = c;
}

void CCLayerColor::setColor(const ccColor3B& color) {
    // The base goes first: updateColor reads the displayed colour, not the argument.
    CCLayerRGBA::setColor(color);
    updateColor();
}

void CCLayerColor::setOpacity(uint8_t opacity) {
    CCLayerRGBA::setOpacity(opacity);
    updateColor();
}

// ---- CCLayerGradient ---------------------------------------------------------------------------------

bool CCLayerGradient::init() { return initWithColor(ccc4(0, 0, 0, 255), ccc4(0, 0, 0, 255)); }

bool CCLayerGradient::initWithColor(ccColor4B start, ccColor4B end) { return initWithColor(start, end, ccp(0, -1)); }

bool CCLayerGradient::initWithColor(ccColor4B start, ccColor4B end, CGPoint vector) {
    // The gradient's fields are filled before the base init, because that init calls the virtual
    // updateColor, which reads them.
    _endColor = ccc3(end.r, end.g, end.b);
    _endOpacity = end.a;
    _startOpacity = start.a;
    _vector = vector;
    _compressedInterpolation = true;
    // Alpha 255 goes in as the layer's own opacity, which scales both ends; the start alpha lives
    // in _startOpacity. With a start alpha of 128 the start corner gets about 0.50, and after
    // setOpacity(128) about 0.25.
    return CCLayerColor::initWithColor(ccc4(start.r, start.g, start.b, 255));
}

void CCLayerGradient::updateColor() {
    CCLayerColor::updateColor();
    float h = ccVectorLength(_vector);
    // A zero vector has no direction to divide by. The corners keep the solid fill of the base
    // call, in the start colour at the layer's opacity.
    if (h == 0) return;

    const float c = 1.4142135f;
    CGPoint u = ccp(_vector.x / h, _vector.y / h);
    // Stretches u until |u.x| + |u.y| equals c, so the weights below reach exactly 0 and 1 at the
    // outermost corners. For (0,-1), u becomes (0,-1.414) and the weights are 0, 0, 1, 1;
    // uncompressed they are about 0.146 and 0.854, so neither pure colour is reached.
    if (_compressedInterpolation) {
        float h2 = 1 / (std::fabs(u.x) + std::fabs(u.y));
        u = ccpMult(u, h2 * c);
    }
    const float opacityf = _displayedOpacity / 255.0f;
    const ccColor4F S{_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                      _startOpacity * opacityf / 255.0f};
    const ccColor4F E{_endColor.r / 255.0f, _endColor.g / 255.0f, _endColor.b / 255.0f, _endOpacity * opacityf / 255.0f};
    // Share of the start colour at each corner, in the order of _squareVertices: 1 gives S, 0
    // gives E.
    const float k[4] = {
        (c + u.x + u.y) / (2.0f * c),
        (c - u.x + u.y) / (2.0f * c),
        (c + u.x - u.y) / (2.0f * c),
        (c - u.x - u.y) / (2.0f * c),
    };
    for (int i = 0; i < 4; ++i) {
        _squareColors[i].r = E.r + (S.r - E.r) * k[i];
        _squareColors[i].g = E.g + (S.g - E.g) * k[i];
        _squareColors[i].b = E.b + (S.b - E.b) * k[i];
        _squareColors[i].a = E.a + (S.a - E.a) * k[i];
    }
}

// Each of these setters recomputes the corners at once, as draw() only reads the finished array.
void CCLayerGradient::setEndColor(ccColor3B c) { _endColor = c; updateColor(); }
void CCLayerGradient::setStartOpacity(uint8_t o) { _startOpacity = o; updateColor(); }
void CCLayerGradient::setEndOpacity(uint8_t o) { _endOpacity = o; updateColor(); }
void CCLayerGradient::setVector(CGPoint v) { _vector = v; updateColor(); }
void CCLayerGradient::setCompressedInterpolation(bool on) { _compressedInterpolation = on; updateColor(); }

// ---- CCLayerMultiplex --------------------------------------------------------------------------------

CCLayerMultiplex* CCLayerMultiplex::layerWithArray(const std::vector<CCLayer*>& layers) {
    return obelCreate<CCLayerMultiplex>([&](CCLayerMultiplex* m) { return m->initWithArray(layers); });
}

CCLayerMultiplex* CCLayerMultiplex::layerWithLayers(std::initializer_list<CCLayer*> layers) {
    // The list ends at the first null, like a nil-terminated argument list.
    std::vector<CCLayer*> v;
    for (CCLayer* l : layers) {
        if (!l) break;
        v.push_back(l);
    }
    return layerWithArray(v);
}

bool CCLayerMultiplex::initWithArray(const std::vector<CCLayer*>& layers) {
    if (!CCLayer::init()) return false;
    _layers.clear();
    _layers.reserve(layers.size());
    // The references keep hidden layers alive. A null entry keeps its slot, so indices match the
    // caller's array, and canSwitchTo refuses it.
    for (CCLayer* l : layers) _layers.emplace_back(l);
    _enabledLayer = 0;
    if (!_layers.empty() && _layers[0]) addChild(_layers[0]);
    return true;
}

bool CCLayerMultiplex::canSwitchTo(unsigned int n) const { return n < _layers.size() && _layers[n]; }

void CCLayerMultiplex::switchTo(unsigned int n) {
    if (!canSwitchTo(n)) return;
    // The old layer leaves first, since addChild refuses a child that still has a parent; this
    // also lets n be the layer already shown. Cleanup stops its actions and schedules, so it comes
    // back without them.
    if (_enabledLayer < _layers.size() && _layers[_enabledLayer]) removeChild(_layers[_enabledLayer], true);
    _enabledLayer = n;
    addChild(_layers[n]);
}

void CCLayerMultiplex::switchToAndReleaseMe(unsigned int n) {
    if (!canSwitchTo(n)) return;
    if (_enabledLayer < _layers.size() && _layers[_enabledLayer]) {
        removeChild(_layers[_enabledLayer], true);
        // The slot is emptied, not erased, so the other layers keep their indices and layerCount()
        // stays the same.
        _layers[_enabledLayer].reset();
    }
    _enabledLayer = n;
    addChild(_layers[n]);
}

bool CCLayerColor::drawsNothing() const {
    for (const ccColor4F& c : _squareColors)
        if (c.a != 0) return false;
    const auto* program = dynamic_cast<const CCGLProgram*>(shaderProgram());
    // A layer with no program yet passes this test, because draw() would give it this same
    // built-in one.
    if (program && program != CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionColor)) return false;
    return (_blendFunc.src == GL_SRC_ALPHA || _blendFunc.src == GL_ZERO) &&
           (_blendFunc.dst == GL_ONE_MINUS_SRC_ALPHA || _blendFunc.dst == GL_ONE);
}

void CCLayerColor::draw() {
    if (drawsNothing()) return;
    // The program is picked at init when a view exists; a layer made before any GL context gets it here.
    auto* program = dynamic_cast<CCGLProgram*>(shaderProgram());
    if (!program) {
        program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionColor);
        setShaderProgram(program);
    }
    ccApplyServerState(0);
    // The program must be current before its uniforms are set, as GL writes them to the program in
    // use.
    program->use();
    program->setUniformsForBuiltins();
    ccEnableVertexAttributes(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_Color);
    // These are addresses in client memory, read at glDrawArrays; a buffer bound to
    // GL_ARRAY_BUFFER would turn them into offsets.
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, _squareVertices);
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_FLOAT, GL_FALSE, 0, _squareColors);
    ccApplyBlendFunc(_blendFunc.src, _blendFunc.dst);
    // The strip joins corners 0,1,2 and then 1,2,3, which fills the rectangle only with the
    // corners in their present order.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++ccDrawCallCount;
}

/*
 * Builds a hint bubble for each tutorial and closes it on touch. Each init method runs the layer's
 * own init first, has addBackGround assemble the bubble under one node, then calls doEnter on that
 * node, so frame, fill and text travel together. The first touch sets closed_ and hands the layer
 * and its opener to popLayerConfirm.
 */
#include "flow/FreshHelp.h"

#include "ui/CheatSprite.h"
#include "app/Layout.h"
#include "app/Localized.h"
#include "director/CCDirector.h"
#include "labels/CCLabelTTF.h"
#include "play/Ball.h"
#include "render/CCTexture2D.h"
#include "sprites/CCSprite.h"

namespace {
constexpr float kEnterTime = 0.5f;

// A one-pixel edge image of the archive, stretched to `length` points along x (or y) with hard edges.
CCSprite* stretchedEdge(const char* file, float length, bool alongX) {
    CCSprite* edge = CheatSprite::spriteWithFile(file);
    // Aliased (nearest) sampling is needed because smooth sampling would blend the single pixel
    // with what lies beyond its border and blur the ends of the stretched edge.
    if (CCTexture2D* t = edge->texture()) t->setAliasTexParameters();
    // One pixel measures 1 / contentScaleFactor points, so the scale has to include that factor:
    // 100 points at a factor of 2 need a scale of 200.
    const float scale = length * CCDirector::sharedDirector()->contentScaleFactor();
    if (alongX) edge->setScaleX(scale);
    else edge->setScaleY(scale);
    return edge;
}
}  // namespace

std::string FreshHelp::hintText(const std::string& key) { return Localized::text(key, ""); }

CCNode* FreshHelp::addBackGround(float width, float height, const std::string& txt, CGPoint pos, CGPoint posTxt) {
    CCNode* node = CCNode::node();
    node->setPosition(pos);
    addChild(node);
    bubble_ = node;
    // The inner size, around which all pieces are laid with the node's origin as centre. The
    // customer bubble's 138.885 × 27.025 leaves 108.385 × 1.025. Both arguments must exceed the
    // insets, or the edges get negative scales.
    const float w = width - kWidthInset, h = height - kHeightInset;

    CCSprite* bottom = stretchedEdge("freshhelpbg3.png", w, true);
    // Sprites are placed by their centre, so each edge sits half its own thickness outside the
    // inner rectangle. The thickness axis is not stretched, so contentSize gives it directly.
    bottom->setPosition(CGPointMake(0, -bottom->contentSize().height / 2 - h / 2));
    node->addChild(bottom);
    CCSprite* top = stretchedEdge("freshhelpbg2.png", w, true);
    top->setPosition(CGPointMake(0, top->contentSize().height / 2 + h / 2));
    node->addChild(top);
    CCSprite* left = stretchedEdge("freshhelpbg5.png", h, false);
    left->setPosition(CGPointMake(-left->contentSize().width / 2 - w / 2, 0));
    node->addChild(left);
    CCSprite* right = stretchedEdge("freshhelpbg5.png", h, false);
    right->setFlipX(true);
    right->setPosition(CGPointMake(right->contentSize().width / 2 + w / 2, 0));
    node->addChild(right);

    CCLayerColor* fill = CCLayerColor::layerWithColor(ccc4(255, 247, 153, 255), w, h);
    // A colour layer is placed by its lower left corner, unlike the sprites, hence the shift by
    // half the inner size.
    fill->setPosition(CGPointMake(-w / 2, -h / 2));
    node->addChild(fill);

    // Side -1 is the left pair of corners and 1 the right pair, which uses the same images
    // mirrored.
    for (int side : {-1, 1}) {
        CCSprite* low = CheatSprite::spriteWithFile("freshhelpbg4.png");
        low->setFlipX(side > 0);
        low->setPosition(CGPointMake(side * (w / 2 + low->contentSize().width / 2), -(h / 2 + low->contentSize().height / 2)));
        node->addChild(low);
        CCSprite* high = CheatSprite::spriteWithFile("freshhelpbg1.png");
        high->setFlipX(side > 0);
        high->setPosition(CGPointMake(side * (w / 2 + high->contentSize().width / 2), h / 2 + high->contentSize().height / 2));
        node->addChild(high);
    }

    // The text box takes the outer size, as the inner height may be about one point, too low for a
    // line of text.
    if (CCLabelTTF* label = CCLabelTTF::labelWithString(txt, kFont, kFontSize, CGSizeMake(width, height), kCCTextAlignmentLeft)) {
        label->setColor(ccc3(57, 15, 0));
        label->setPosition(posTxt);
        node->addChild(label);
    }
    return node;
}

bool FreshHelp::initCustomerHelp() {
    if (!CCLayer::init()) return false;
    CCNode* b = addBackGround(138.885f, 27.025f, hintText("fresh_help_customer"), CGPointMake(-94, 83.19f), CGPointMake(5, 0));
    b->doEnter(CGPointMake(156.745f, Y(83.19f, 127.19f)), kEnterTime, 0.8f);
    return true;
}

bool FreshHelp::initBarHelp() {
    if (!CCLayer::init()) return false;
    const float x = 158.7075f;
    CCSprite* pictures[] = {Ball::ballWithColor(2), Ball::ballWithColor(1), CCSprite::spriteWithSpriteFrameName("pao.png")};
    const float ys[] = {229.895f, 277.6f, 249.635f};
    for (int i = 0; i < 3; ++i) {
        // A picture that could not be made is skipped; the others keep their own heights, since
        // both arrays share the index.
        if (!pictures[i]) continue;
        pictures[i]->setRotation(-180);
        pictures[i]->setPosition(CGPointMake(x, Y(ys[i])));
        addChild(pictures[i], 1);
    }
    CCNode* b = addBackGround(103.73f, 26.45f, hintText("fresh_swap"), CGPointMake(696.6816f, 244.95f), CGPointZero);
    b->doEnter(CGPointMake(248.975f, 244.95f), kEnterTime, 0.8f);
    return true;
}

bool FreshHelp::initStartUpClear(CGPoint at) {
    if (!CCLayer::init()) return false;
    CCNode* b = addBackGround(138.885f, 27.025f, hintText("fresh_clear"), at, CGPointZero);
    b->doEnter(CGPointMake(at.x - 235, at.y), kEnterTime, 0.9f);
    return true;
}

void FreshHelp::onEnter() {
    setTouchEnabled(true);  // registers as the layer enters
    CCLayer::onEnter();
}

// Here and in onEnter the flag changes while the layer is not running, so the base methods do the
// registering and unregistering.
void FreshHelp::onExit() {
    CCLayer::onExit();
    setTouchEnabled(false);
}

void FreshHelp::ccTouchesBegan(NSSet*, UIEvent*) {
    if (closed_) return;
    // Set before the opener is told, so a further touch during or after the closing cannot report
    // it twice.
    closed_ = true;
    popLayerConfirm(this, par_);  // kept alive until the opener has been told
}

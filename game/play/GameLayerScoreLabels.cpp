// Score labels and clear effects: particle bursts where balls vanish, the floating stack at a clear's place
// (magic names, combo, score, gap bonus, 0.28 s apart, each visible for 0.96 s), and the praise picture
// after a long chain reaction. Pictures come from the sprite-frame cache, numbers are bitmap-font labels,
// the clear particles' textures "c%d-%d.png" from the bundle through the particle loader.
#include <cstdio>
#include <cstdlib>

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "app/SoundManager.h"
#include "director/CCDirector.h"
#include "play/GameLayerParent.h"
#include "labels/CCLabelBMFont.h"
#include "math/CGGeometry.h"
#include "particles/CCParticleSystemQuad.h"
#include "play/GameLayer.h"
#include "play/PlayEffects.h"
#include "support/NSDictionary.h"
#include "support/NSNumber.h"
#include "support/NSString.h"

namespace {
// Each label shown moves the next one back by this much: a clear with one magic name, a combo and
// a score starts them at 0, 0.28 and 0.56 s.
constexpr float kLabelStagger = 0.28f;

// printf-style names of pictures, fonts and texts.
template <class... A>
std::string format(const char* f, A... a) {
    // The arguments reach a printf-style formatter unchecked, so their types must match the
    // format. That is why callers cast to int for %d.
    return NSString::stringWithFormat(f, a...)->str();
}

// A floating picture at opacity 0 (nil when the frame is unknown).
CCSprite* floatingPicture(const std::string& frame) {
    CCSprite* s = CCSprite::spriteWithSpriteFrameName(frame);
    // The picture stays invisible through its start delay, until the fade-in of labelAction.
    if (s) s->setOpacity(0);
    return s;
}

// A number sitting on a picture, anchored at its left middle.
CCLabelBMFont* numberOn(CCSprite* picture, const std::string& text, const std::string& font, CGPoint offset,
                        float delay, GameLayer* layer) {
    CCLabelBMFont* n = CCLabelBMFont::labelWithString(text, font);
    if (!n) return nullptr;
    const CGSize s = picture->contentSize();
    n->setAnchorPoint(CGPointMake(0, 0.5f));
    // The offset counts from the picture's middle, while children are placed from its lower-left
    // corner. On a 100 by 40 picture, offset (28, 0.6) gives (78, 20.6).
    n->setPosition(CGPointMake(offset.x + s.width / 2, offset.y + s.height / 2));
    n->setOpacity(0);
    picture->addChild(n);
    // The number fades by its own action, with the picture's delay, so that both appear together.
    // It needs no removal step because it leaves with its parent.
    n->runAction(layer->labelChildAction(delay));
    return n;
}
}  // namespace

void GameLayer::ballClearAt(CGPoint place, int32_t color) {
    GameLayerParent* scene = levelScene();
    if (CCArray* set = scene ? scene->ballClearParticleSet() : nullptr) {
        // k counts the entries that are no dictionaries too, so a texture number stays tied to the
        // place in the set. Entry 0 keeps its own texture; entry 2 with colour 5 uses "c2-5.png".
        unsigned k = 0;
        for (NSObject* o : *set) {
            auto* d = dynamic_cast<NSDictionary*>(o);
            if (!d) {
                ++k;
                continue;
            }
            // The shared dictionary keeps the last colour's texture name, as the level's set always has.
            if (k >= 1)
                if (auto* m = dynamic_cast<NSMutableDictionary*>(d))
                    m->setObject(NSString::stringWithString(format("c%d-%d.png", static_cast<int>(k), color)),
                                 "textureFileName");
            // The emitter is set up from the dictionary here, so the texture name has to be in it
            // before this call.
            auto* fx = obelCreate<CCParticleSystemQuad>([&](CCParticleSystemQuad* p) { return p->initWithDictionary(d); });
            if (playfx::glowingAfterNeighbours(fx)) {
                fx->setAutoRemoveOnFinish(true);
                fx->setPosition(place);
                fx->setScale(0.5f);
                addChild(fx, kZLabel);
            }
            ++k;
        }
    }
    if (color == 8) SoundManager::singleton()->effect("boom.mp3");
}

// Lays out the labels of one clear in a fixed order: names, combo, score, gap bonus. They share
// one place and a running delay, and a part that is zero or absent takes no time slot.
void GameLayer::clearLabelSet(int32_t score, int32_t combo, int32_t throughGap, CCArray* magics, CGPoint place,
                              int32_t color) {
    float delay = 0;
    float x = place.x;
    const float y = place.y;
    const float width = CCDirector::sharedDirector()->winSize().width;

    if (magics) {
        for (NSObject* o : *magics) {
            auto* n = dynamic_cast<NSNumber*>(o);
            if (!n) continue;
            const int code = n->intValue();
            // Codes 48 and 24, which level set-up gives to gold balls and to the extra balls of
            // mode 2, show no name and use no delay.
            if (code == 48 || code == 24) continue;
            // Code 8 borrows the picture of code 7, so with colour 3 it shows "lim7-3.png".
            if (CCSprite* name = floatingPicture(format("lim%d-%d.png", code == 8 ? 7 : code, color))) {
                name->setPosition(inScreenPoint(CGPointMake(x, y), CGSizeMake(92, 36.8f)));
                keepFloatingInWindow(name);
                addChild(name, kZLabel);
                name->runAction(labelAction(delay));
            }
            // The delay grows even when the picture was not found, so the later labels keep their
            // times.
            delay += kLabelStagger;
        }
    }

    if (combo != 0) {
        // The shifted x is kept for the score and gap labels below, so they stay in line with the
        // combo. With a width of 480, x = 20 becomes 32.2 and x = 420 becomes 406.4.
        if (x - 46 <= 0) {
            x = 32.2f;
        } else if (x + 69 >= width) {
            x = width - 73.6f;
        }
        // The sign tells the two kinds of combo apart and the number shows its size: -3 picks the
        // "zh" picture with "x3".
        const bool player = combo > 0;
        if (CCSprite* picture = floatingPicture(format(player ? "ljjf%d.png" : "zh%d.png", color))) {
            picture->setPosition(CGPointMake(x, y));
            addChild(picture, kZLabel);
            numberOn(picture, format("x%d", std::abs(combo)), format("combo%d.fnt", color),
                     player ? CGPointMake(28.1658f, 0.598f) : CGPointMake(15.1156f, 0.3542f), delay, this);
            // Called after numberOn, so the measured box includes the number as well as the
            // picture.
            keepFloatingInWindow(picture);
            picture->runAction(labelAction(delay));
        }
        delay += kLabelStagger;
    }

    if (score != 0) {
        if (CCLabelBMFont* number = CCLabelBMFont::labelWithString(format("+%d", score), "floatScore.fnt")) {
            number->setPosition(CGPointMake(x, y));
            keepFloatingInWindow(number);
            number->setOpacity(0);
            addChild(number, kZLabel);
            number->runAction(labelAction(delay));
        }
        delay += kLabelStagger;
    }

    if (throughGap != 0) {
        if (CCSprite* picture = floatingPicture(format("qkjf%d.png", color))) {
            picture->setPosition(inScreenPoint(CGPointMake(x, y), CGSizeMake(138, 36.8f)));
            addChild(picture, kZLabel);
            numberOn(picture, format("+%d", throughGap), format("combo%d.fnt", color), CGPointMake(14.973f, 6.233f),
                     delay, this);
            keepFloatingInWindow(picture);
            picture->runAction(labelAction(delay));
        }
        delay += kLabelStagger;
    }
}

// The fade lasts 0.96 s after the delay. The rise starts with the fade-out at 0.62 s and runs to
// 1.18 s, so the label is gone from sight after about 9.8 of its 16.1 points. Removal waits for
// the longer of the two, which is why it comes last in the sequence.
CCAction* GameLayer::labelAction(float delay) {
    auto* fade = CCSequence::actions(CCFadeIn::actionWithDuration(0.12f), CCDelayTime::actionWithDuration(0.5f),
                                     CCFadeOut::actionWithDuration(0.34f));
    auto* rise = CCSequence::actions(CCDelayTime::actionWithDuration(0.62f),
                                     CCMoveBy::actionWithDuration(0.56f, CGPointMake(0, 16.1f)));
    return CCSequence::actions(CCDelayTime::actionWithDuration(delay), CCSpawn::actions(fade, rise),
                               CCCallBlockN::actionWithBlock([](CCNode* n) { n->removeFromParent(); }));
}

// Repeats the fade times of labelAction, and the two must be changed together. There is no rise,
// since the number moves with its picture.
CCAction* GameLayer::labelChildAction(float delay) {
    return CCSequence::actions(CCDelayTime::actionWithDuration(delay), CCFadeIn::actionWithDuration(0.12f),
                               CCDelayTime::actionWithDuration(0.5f), CCFadeOut::actionWithDuration(0.34f));
}

CCAction* GameLayer::bigLabelAction() {
    return CCSequence::actions(CCScaleTo::actionWithDuration(0.2f, 1.0f), CCScaleTo::actionWithDuration(0.15f, 1.3f),
                               CCScaleTo::actionWithDuration(0.5f, 1.1f),
                               CCSpawn::actions(CCScaleTo::actionWithDuration(0.15f, 4.0f), CCFadeOut::actionWithDuration(0.15f)),
                               CCCallBlockN::actionWithBlock([](CCNode* n) { n->removeFromParent(); }));
}

void GameLayer::showAmazingLabel() {
    // The remainders choose among files numbered 0 to 12 for the sound and 0 to 6 for the picture;
    // the two are drawn independently.
    SoundManager::singleton()->effect(format("happy%d.mp3", static_cast<int>(randomInt() % 13)));
    if (CCSprite* praise = CCSprite::spriteWithSpriteFrameName(format("wLabel-%d.png", static_cast<int>(randomInt() % 7)))) {
        const CGSize win = CCDirector::sharedDirector()->winSize();
        praise->setPosition(CGPointMake(win.width / 2, win.height / 2));
        addChild(praise, kZLabel);
        praise->runAction(bigLabelAction());
    }
}

// Moves a centred box of the given size sideways into the window and leaves y alone. With a width
// of 480 and a box 92 wide, x = 30 becomes 46 and x = 450 becomes 434.
CGPoint GameLayer::inScreenPoint(CGPoint point, CGSize size) {
    const float w = CCDirector::sharedDirector()->winSize().width;
    if (point.x - size.width / 2 <= 0) {
        point.x = size.width / 2;
    } else if (point.x + size.width / 2 >= w) {
        point.x = w - size.width / 2;
    }
    return point;
}

// Returns the nearest point at which the box, given relative to the point, fits the window. The
// rise is added to its top: with height 320, a box from -10 to 20 and a rise of 16.1, y = 300
// becomes 283.9.
CGPoint GameLayer::insideWindow(CGPoint point, CGRect box, float rise) {
    const CGSize win = CCDirector::sharedDirector()->winSize();
    // One axis: the span [lo, hi] (relative to the point) must fit in [0, size].
    const auto fit = [](float at, float lo, float hi, float size) {
        // A span from -100 to 300 in a size of 320 puts the point at 60, so it sticks out by 40 at
        // both ends.
        if (hi - lo >= size) return size / 2 - (lo + hi) / 2;  // too big: centred
        if (at + lo < 0) return -lo;
        if (at + hi > size) return size - hi;
        return at;
    };
    point.x = fit(point.x, CGRectGetMinX(box), CGRectGetMaxX(box), win.width);
    point.y = fit(point.y, CGRectGetMinY(box), CGRectGetMaxY(box) + rise, win.height);
    return point;
}

void GameLayer::keepFloatingInWindow(CCNode* node) {
    if (!node) return;
    // The element's box relative to its position, with the number it carries (children are placed in the
    // element's own space, whose origin is its box's lower-left corner).
    const CGPoint at = node->position();
    // The node's box is in its parent's space and a child's box is in the node's, so child boxes
    // are shifted by this origin. That shift is enough because these labels are neither scaled nor
    // turned.
    const CGRect own = node->boundingBox();
    CGRect box = own;
    if (CCArray* kids = node->children())
        for (NSObject* o : *kids)
            if (auto* child = dynamic_cast<CCNode*>(o))
                box = CGRectUnion(box, CGRectOffset(child->boundingBox(), own.origin.x, own.origin.y));
    node->setPosition(insideWindow(at, CGRectOffset(box, -at.x, -at.y), kLabelRise));
}

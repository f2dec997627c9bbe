// The tutorial overlay: the game's guides as the animations "xinshou<type>.json" ("-iphone5" twins on a
// tall screen), in three uses:
//   - start guide (`layerWithType`: black veil): a page with an OK button before the level begins; OK
//     hands the level's map back to the level scene (`didClickGuideWithMap`), which starts play. The
//     bad-ball guides (types 10, 12, 13, 15) have a second page, "xinshou16.json", showing the bad ball
//     (the ball sheets' frames "im20_0.png", "im15_0.png", "im13_0.png", "im17_0.png") twice, whose OK starts the level;
//   - prop guide (`propGuideWithType`: no veil, animation only); types 5, 7 and 9 are recorded as reached
//     (MorvantSettingEngine::setReachGuideType) as soon as the overlay is made;
//   - in-level guide (`normalGuideWithType`: no veil, animation only; type 4 plays "xinshou_boss.json").
// The OK button is the animation's node under key "3", in a menu on the node of the layer "xsjc.png". A
// start guide whose page has no such place (no layer "xsjc.png" or no layer of index 3) cannot be
// answered: it hands the map back by itself when its animation ends, with a log line.
//
// Touch rules by type (the touch in the overlay's space, the shooter at `obelPosition`):
//   0  a touch within 25.3 points of the shooter ends the guide (the parent's `cleanReplaceGun`) and goes
//      on to the game; any other is swallowed;
//   1  every touch goes on; the guide stays;
//   2  a touch whose direction from the shooter is less than 10 degrees from that of (243, 368) ((243, 412)
//      on a tall screen) ends the guide (the parent's `cleanHitVipGuide`) and goes on; any other (and one
//      exactly on the shooter) is swallowed;
//   4  any touch ends the guide and goes on;
//   any other type: swallowed (the page's own buttons take theirs first).
// A start guide that a touch rule ends still hands its map back, so its level starts.
//
//   GuideTopLayer* g = GuideTopLayer::layerWithType(12, map);   scene->addChild(g, 30);
//   GuideTopLayer* s = GuideTopLayer::normalGuideWithType(0);   s->setObelPosition(map->obelPosition());
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "anim/AeAnimation.h"
#include "ui/TopLayer.h"
#include "play/MapReader.h"

class BubbleMenuItem;

// What a guide asks of the node it stands on: the level scene takes a start guide's map back, the score bar
// ends the shooter and VIP guides. A parent answers the calls it implements; the others do nothing.
class GuideTopLayerParent {
public:
    virtual void didClickGuideWithMap(MapReader* map) { (void)map; }
    virtual void cleanReplaceGun() {}
    virtual void cleanHitVipGuide() {}

protected:
    ~GuideTopLayerParent() = default;
};

class GuideTopLayer : public TopLayer {
public:
    static constexpr float kShooterTouchRadius = 25.3f;
    static constexpr float kVipAngleTolerance = 10.0f;
    static constexpr int kBadBallPage = 16;
    static constexpr const char* kOkKey = "3";
    // The pictures of a page's fingers: the pointing hand and the ripple of its tap.
    static constexpr const char* kFingerImage = "xsjc_hand.png";
    static constexpr const char* kRippleImage = "xsjc_tap.png";

    // Which of the three uses made the overlay.
    enum class Use { Start, Prop, InLevel };

    static GuideTopLayer* layerWithType(int32_t type, MapReader* map) {
        return obelCreate<GuideTopLayer>([&](GuideTopLayer* l) { return l->initWithType(type, map); });
    }
    static GuideTopLayer* propGuideWithType(int32_t type) {
        return obelCreate<GuideTopLayer>([&](GuideTopLayer* l) { return l->initPropGuideWithType(type); });
    }
    static GuideTopLayer* normalGuideWithType(int32_t type) {
        return obelCreate<GuideTopLayer>([&](GuideTopLayer* l) { return l->initNormalGuideWithType(type); });
    }

    bool initWithType(int32_t type, MapReader* map);
    bool initPropGuideWithType(int32_t type);
    bool initNormalGuideWithType(int32_t type);

    // Stores the type; 5, 7 and 9 are recorded as reached.
    void setType(int32_t type);
    int32_t type() const { return type_; }
    Use use() const { return use_; }
    // 2 for the types with a bad-ball page (10, 12, 13, 15), else 1.
    void setStep();
    int32_t step() const { return step_; }
    void setObelPosition(CGPoint p) { obelPosition_ = p; }
    CGPoint obelPosition() const { return obelPosition_; }

    void initInterface();
    void initInterfaceForBadBall();
    void initInterfaceForPropGuide();
    void initInterfaceForNormal();

    bool ccTouchBegan(UITouch* touch, UIEvent* event) override;
    // The touch rule for a point in the overlay's space: whether the overlay swallows it.
    bool touchAt(CGPoint local);

    // The direction from `p2` to `p1` in degrees: arccos((p1.x - p2.x) / distance), negated when p1 is
    // above p2; 0 when the points are the same.
    static float computerAngleWithPoint(CGPoint p1, CGPoint p2);
    // The file of a page: "xinshou%d.json" made the screen's variant, in the bundle, with the number.
    static std::string guideFilePath(int32_t number);
    // The bad ball's picture number of a bad-ball guide type (20, 15, 13, 17), 0 for other types.
    static int32_t badBallPictureOfType(int32_t type);
    // The point the type-2 guide aims at.
    static CGPoint vipTarget();

    // The OK button's action.
    void okPressed();

    // The page's fingers, in the page's order: each a pointing hand ("xsjc_hand.png") and its ripple
    // ("xsjc_tap.png") tapping one place. Where finger `n` taps, in the overlay's space (nullopt when the page
    // has no finger n).
    std::optional<CGPoint> fingerTap(std::size_t n) const;
    // Makes finger `n` tap at `point` (the overlay's space) instead of where the page put it: the hand and its
    // ripple move together and go on with their own motion about the new place. NO when the page has no
    // finger n.
    bool setFingerTap(std::size_t n, CGPoint point);

    MapReader* mapData() const { return mapData_; }
    AeAnimation* page() const { return page_; }
    const std::string& pageFile() const { return pageFile_; }
    BubbleMenuItem* okButton() const { return okButton_; }
    bool onBadBallPage() const { return onBadBallPage_; }

private:
    AeAnimation* playPage(const std::string& path);
    // Puts the OK button into the page; false (and a log line) when the page has no place for it.
    bool addOkButton();
    // Without an OK button a start guide hands the map back at the page's end.
    void handBackAtPageEnd();
    void handBackMap();
    // Off the stage after a touch rule ended the guide; a start guide still hands its map back.
    void leaveByTouch();
    struct Finger {
        CCNode* hand = nullptr;    // in the page's node dictionary
        CCNode* ripple = nullptr;
        CGPoint place;             // where the page taps, in the hand's parent's space
        Ref<CCNode> holder;        // the pair's own node once it was moved, at the move's offset
    };
    void findFingers();

    int32_t type_ = 0;
    Use use_ = Use::Start;
    Ref<MapReader> mapData_;
    int32_t step_ = 1;
    CGPoint obelPosition_ = CGPointZero;
    Ref<AeAnimation> page_;
    std::string pageFile_;
    BubbleMenuItem* okButton_ = nullptr;  // in the page's node dictionary
    bool onBadBallPage_ = false;
    bool handedBack_ = false;
    std::vector<Finger> fingers_;
};

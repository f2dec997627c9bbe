// The passed-friend pop-up: over the modal veil, the player against each friend just overtaken on a
// level, one page a friend, with a show-off button and an OK that turns to the next page and, after the
// last, removes the pop-up.
//
//   NSArray* passed = FaceBook::getSingleton()->updateRankInfoWithLevel(level, score);  // or nil
//   if (PassFriendLayer* p = PassFriendLayer::layerWithRankArray(passed)) scene->addChild(p, 100);
//
// The array is the friends wrapper's overtaking result: the player's line first, then the friends just
// overtaken (PassFriendInfo records). An array without at least one friend after the player gives no
// pop-up (nil).
//
// A page is the animation "chaoyue.json": ranks and scores in "clothesPrice.fnt", names in "Marker Felt"
// 15 points, black, pictures at 56 × 57 points (the placeholder "map_photo.png" without one) in place of
// its holders, and 1.5 s after the page opens the particles "transcend.plist" start at the player's
// picture. The two buttons stand in one menu on the pop-up: show off ("xuanyao_cyhy.png", at the menu's
// origin, since the artwork has no place for it) and OK ("queding_cyhy.png", in place of
// "#queding_cyhy.png"). On a tall window the page and its menu stand 44 points higher.
#pragma once

#include "anim/AeAnimation.h"
#include "ui/TopLayer.h"
#include "support/NSArray.h"

class BubbleMenuItem;
class CCMenu;
class PassFriendInfo;
class UIImage;

class PassFriendLayer : public TopLayer {
public:
    static constexpr const char* kAnimationFile = "chaoyue.json";
    static constexpr const char* kParticleFile = "transcend.plist";
    static constexpr float kParticleDelay = 1.5f;
    static constexpr float kPictureWidth = 56, kPictureHeight = 57;
    static constexpr const char* kNumberFont = "clothesPrice.fnt";
    static constexpr const char* kNameFont = "Marker Felt";
    static constexpr float kNameFontSize = 15;

    // Nil when the array is nil or holds no friend after the player's line.
    static PassFriendLayer* layerWithRankArray(NSArray* rankArray);
    bool initWithRankArray(NSArray* rankArray);

    // Shows the next friend's page (nothing once every friend was shown).
    void initInterface();
    // The OK: the next page, or the pop-up removed after the last.
    void confirm();
    // The show-off: the friends wrapper's sharing of the player's score (an empty operation here).
    void showOff();

    NSArray* rankArray() const { return rankArray_.get(); }
    // The friend shown, from 1; 0 before the first page.
    int current() const { return current_; }
    // The number of friends (entries − 1).
    int total() const { return total_; }
    // The page shown and its buttons.
    AeAnimation* currentAe() const { return currentAe_.get(); }
    BubbleMenuItem* okItem() const { return okItem_; }
    BubbleMenuItem* showOffItem() const { return showOffItem_; }
    CCMenu* menu() const { return menu_; }

    // A person's picture at 56 × 57 points: the photo stretched to it, or the placeholder without one.
    static CCNode* pictureNode(UIImage* photo);

private:
    PassFriendInfo* entryAt(int index) const;
    void removePage();

    Ref<NSArray> rankArray_;
    Ref<AeAnimation> currentAe_;
    int current_ = 0;
    int total_ = 0;
    // The page's menu and buttons (children of the pop-up, not owned here).
    CCMenu* menu_ = nullptr;
    BubbleMenuItem* okItem_ = nullptr;
    BubbleMenuItem* showOffItem_ = nullptr;
};

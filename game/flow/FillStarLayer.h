// The win screen's star bar: a bar that fills from empty to the level's score while the score label counts
// up, two threshold marks on it and three strawberries (the game's stars) above it. Each time the filling
// score passes the one-, two- or three-star score of the level, that strawberry pops into its hole at a
// rising pitch and the next one starts to wobble; when the count reaches the score, the first strawberry
// not earned shrinks away and the bar posts "notification_Fill_Star_Over" (one frame after the count
// reached the score), on which the win screen shows its second stage.
//
//   FillStarLayer* bar = FillStarLayer::layerWithPack(pack, level, score, true);
//   screen->addChild(bar);
//   bar->startFill();            // 3.0 s; a bar made without animation fills at once, in 0.3 s
//
// The thresholds come from the level definitions (MapDiffcultyReader). One tick counter is shared by every
// bar for the life of the program and paces "startlight.mp3" (every fifth tick, counting across bars);
// tests reset it with resetSoundTicks.
#pragma once

#include <cstdint>

#include "nodes/CCLayer.h"
#include "support/ccTypes.h"

class CCLabelBMFont;
class CCNode;
class CCProgressTimer;
class CCSprite;

class FillStarLayer : public CCLayer {
public:
    static constexpr const char* kFillStarOverNotification = "notification_Fill_Star_Over";
    static constexpr float kAnimatedFillTime = 3.0f;
    static constexpr float kQuickFillTime = 0.3f;
    // Node tags: the marks, the small strawberries on the bar and the big ones in their holes.
    enum : int {
        kTagSmallStar1 = 100, kTagSmallStar2 = 200, kTagSmallStar3 = 300,
        kTagOneStarMark = 400, kTagTwoStarMark = 500,
        kTagStar1 = 1000, kTagStar2 = 1100, kTagStar3 = 1200,
    };
    // Action tags of the wobble.
    enum : int { kShakeActionTag = 1000, kScaleActionTag = 2000 };

    static constexpr const char* kFrameImage = "caomeibiaochi_dikuang.png";
    static constexpr const char* kBarImage = "caomeibiaochi_huang.png";
    static constexpr const char* kOneStarMarkImage = "chi_2.png";
    static constexpr const char* kTwoStarMarkImage = "chi2.png";
    static constexpr const char* kPassedMarkImage = "chi_1.png";
    static constexpr const char* kSmallStarImage = "xiaocaomei_hui.png";
    static constexpr const char* kSmallStarPassedImage = "xiaocaomei_cai.png";
    static constexpr const char* kHoleImage = "keng1.png";
    static constexpr const char* kStarImage = "caomei-1.png";
    static constexpr const char* kScoreFont = "winbig.fnt";
    static constexpr const char* kPassParticle = "star_explore.plist";
    static constexpr const char* kFillSound = "startlight.mp3";
    static constexpr const char* kShowSound = "starshow.mp3";
    static constexpr const char* kHideSound = "starnotshow.mp3";

    static FillStarLayer* layerWithPack(int32_t pack, int32_t level, int32_t targetScore, bool isAnimation);
    ~FillStarLayer() override;

    bool initLayerPack(int32_t pack, int32_t level, int32_t targetScore, bool isAnimation);
    void initInterface();
    void startFill();
    // One tick of the fill (scheduled every frame by startFill).
    void updateJinDuTiao(float dt);
    void runShakeAction(CCNode* node);
    void runStarShowAction(CCNode* node, float pitch, CCNode* nextStar);
    void runStarHideAction();

    // The program-wide tick counter of the filling sound.
    static int soundTicks();
    static void resetSoundTicks();

    int32_t pack() const { return pack_; }
    int32_t level() const { return level_; }
    int32_t targetScore() const { return targetScore_; }
    int32_t oneStarScore() const { return oneStarScore_; }
    int32_t twoStarScore() const { return twoStarScore_; }
    int32_t threeStarScore() const { return threeStarScore_; }
    float oneStarPercent() const { return oneStarPercent_; }
    float twoStarPercent() const { return twoStarPercent_; }
    int32_t starCount() const { return starCount_; }
    float totalTime() const { return totalTime_; }
    CCProgressTimer* jindutiao() const { return jindutiao_; }
    CCLabelBMFont* labelScore() const { return labelScore_; }
    int32_t currentScore() const { return currentScore_; }
    float timer() const { return timer_; }
    int32_t laststarTag() const { return LaststarTag_; }
    bool isOver() const { return isOver_; }
    bool isAnimation() const { return isAnimation_; }
    // The hole of a big strawberry by its tag (1000, 1100, 1200).
    static CGPoint holePosition(int tag);

private:
    // The tall-screen lift of the layout's y positions.
    float lift() const;

    int32_t pack_ = 0, level_ = 0;
    int32_t targetScore_ = 0;
    int32_t oneStarScore_ = 0, twoStarScore_ = 0, threeStarScore_ = 0;
    float oneStarPercent_ = 0, twoStarPercent_ = 0;
    int32_t starCount_ = 0;
    float totalTime_ = kAnimatedFillTime;
    CCProgressTimer* jindutiao_ = nullptr;  // children of the layer
    CCLabelBMFont* labelScore_ = nullptr;
    int32_t currentScore_ = 0;
    float timer_ = 0;
    int32_t LaststarTag_ = 0;
    bool isOver_ = false;
    bool isAnimation_ = false;
};

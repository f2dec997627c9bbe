// A decorative balloon that waits below the window for its delay and then rises to the top edge in 30 to
// 35 s, telling its delegate when it has gone. A level in progress saves its balloons as small
// dictionaries (`saveDic`) whose points are "{x, y}" texts.
//
//   Balloon* b = Balloon::balloon();                 // random colour, place, delay and rise
//   b->setDelegate(controller);  layer->addChild(b, 20);
//   NSMutableDictionary* d = b->saveDic();
//   Balloon* again = Balloon::balloonWithSaveDic(d); // nil when the dictionary cannot make a balloon
//
// Frames "balloon0.png" … "balloon6.png" come from the sprite-frame cache.
#pragma once

#include <cstdint>

#include "play/SavedNumbers.h"
#include "sprites/CCSprite.h"

class Balloon;
class NSDictionary;
class NSMutableDictionary;

class BalloonRemoveDelegate {
public:
    virtual ~BalloonRemoveDelegate() = default;
    virtual void didBalloonRemove(Balloon* balloon) { (void)balloon; }
};

class Balloon : public CCSprite {
public:
    // Saved places beyond this many points, and timers beyond this many seconds, refuse the dictionary.
    static constexpr float kMaxSavedCoordinate = savedNumbers::kMaxCoordinate;
    static constexpr float kMaxSavedSeconds = 3600.0f;

    static Balloon* balloon() { return obelCreate<Balloon>([](Balloon* b) { return b->initNormal(); }); }
    static Balloon* balloonWithSaveDic(NSDictionary* dic) {
        return obelCreate<Balloon>([&](Balloon* b) { return b->initwithSaveDic(dic); });
    }

    ~Balloon() override;

    bool initNormal();
    // False (no balloon) for a missing key, a point text that does not parse, a colour outside 0 … 6 or an
    // absurd number; the opacity is clamped to 0 … 255.
    bool initwithSaveDic(NSDictionary* dic);
    NSMutableDictionary* saveDic();

    void computerSpeed();
    void updateMove(float dt);

    BalloonRemoveDelegate* delegate() const { return delegate_; }
    void setDelegate(BalloonRemoveDelegate* d) { delegate_ = d; }

    float savedOpacity() const { return opacity_; }
    int32_t balloonColor() const { return balloonColor_; }
    float delayTimer() const { return delayTimer_; }
    float moveTimer() const { return moveTimer_; }
    float timer() const { return timer_; }
    CGPoint moveEndPosition() const { return moveEndPosition_; }
    CGPoint speed() const { return speed_; }

private:
    float opacity_ = 255;
    int32_t balloonColor_ = 0;
    float delayTimer_ = 0;
    float moveTimer_ = 0;
    float timer_ = 0;
    CGPoint moveEndPosition_;
    CGPoint speed_;
    BalloonRemoveDelegate* delegate_ = nullptr;
};

// What the level controller asks of the scene that holds it, so play needs nothing from the level scene's
// own folder: the revive offer, the hand-over of a finished level, the score bar's start-up guide and prop
// bar, and the particle set a cleared ball bursts into. The level scene implements it; the controller finds
// it as its content layer's parent (`GameLayer::levelScene`, nil while the controller stands elsewhere).
//
//   if (GameLayerParent* scene = levelScene()) scene->handOverWin(wfLayerInfos_);
//   if (LevelScoreBar* bar = scene->levelScoreBar()) bar->showDaojulan();
#pragma once

#include <cstdint>

class CCArray;
struct WinFailLayerInfos;

// The level's score bar as the controller drives it: the start-up and VIP guides it shows, the start-up
// guide's end, its pause, and the prop bar it opens when play begins.
class LevelScoreBar {
public:
    virtual void showFreshHelpStartUp() = 0;
    virtual void showHitVipGuide() = 0;
    virtual void freshHelpStartUpProcessEnd() = 0;
    virtual void pause(bool paused) = 0;
    virtual void showDaojulan() = 0;

protected:
    ~LevelScoreBar() = default;
};

class GameLayerParent {
public:
    // The revive offer (0 second chance, 1 demon); the controller has paused itself.
    virtual void doGameHelpLifeWithType(int32_t type) = 0;
    // A finished level, won or lost, with its record.
    virtual void handOverWin(const WinFailLayerInfos& info) = 0;
    virtual void handOverFail(const WinFailLayerInfos& info) = 0;
    // The score bar; nil before the scene has made it.
    virtual LevelScoreBar* levelScoreBar() const = 0;
    // The particle set a cleared ball bursts into; nil: none.
    virtual CCArray* ballClearParticleSet() const = 0;

protected:
    ~GameLayerParent() = default;
};

// Pausing and resuming a level under the pause menu.
#include "play/GameLayer.h"
#include "play/MapReader.h"
#include "support/NSDate.h"

void GameLayer::pause() {
    // The running stretch joins the play time; the clock stays stopped until the resume, so a second
    // pause (or a save while paused) counts no paused time.
    if (gameTimer) sInfo.gameTime += static_cast<float>(-gameTimer->timeIntervalSinceNow());
    gameTimer = nullptr;
    setTouchEnabled(false);
    pauseSchedulerAndActions();
    if (CCArray* kids = children())
        for (NSObject* o : *kids) static_cast<CCNode*>(o)->pauseSchedulerAndActions();
}

void GameLayer::resume() {
    gameTimer = NSDate::date();
    const bool firstLevel = isClassicMode_ && mapData && mapData->packNumber() == 0 && mapData->levelNumber() == 0;
    if (((gameState == kStatePlay || gameState == kStateFastEnter) && !isGunRotated_) ||
        (gameState == kStateStartLight && !firstLevel))
        setTouchEnabled(true);
    resumeSchedulerAndActions();
    if (CCArray* kids = children())
        for (NSObject* o : *kids) static_cast<CCNode*>(o)->resumeSchedulerAndActions();
}

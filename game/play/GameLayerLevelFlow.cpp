// The level flow's operations of the level controller: the balls-back effect, the exorcism, the magic
// bonus labels, the boss run-out and the level save. Props and good magic balls are in
// GameLayerProps.cpp, bad magic in GameLayerBadMagic.cpp, the boss in GameLayerBoss.cpp; the revive offer,
// the fail and the win in GameLayerEndOfPlay.cpp.
#include <algorithm>
#include <cstdio>
#include <optional>

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "app/Layout.h"
#include "app/NewGameModeReader.h"
#include "app/SoundManager.h"
#include "director/CCDirector.h"
#include "support/CCScheduler.h"
#include "play/GameLayerSavePack.h"
#include "play/GameLayerParent.h"
#include "play/GuideTopLayer.h"
#include "labels/CCLabelBMFont.h"
#include "play/Ball.h"
#include "play/Balloon.h"
#include "play/GameLayer.h"
#include "play/MagicBonus.h"
#include "play/MapReader.h"
#include "play/NodeContainer.h"
#include "play/ObelPointInfo.h"
#include "support/NSDictionary.h"

// ---- the in-level guides ------------------------------------------------------------------------------------

namespace {

// Shades (or lights) every ball of a chain from `from` up to and including its main engine's core; none
// when the core stands before `from` (or the chain has none).
void shadeUpToCore(NodeContainer* chain, ObelNode* from, bool shade) {
    if (!chain || chain->length() == 0 || !from) return;
    ObelNode* core = chain->mainEngine() ? chain->mainEngine()->engineCore() : nullptr;
    ObelNode* end = from;
    while (end && !chain->isSentinel(end) && end != core) end = end->nextNode();
    if (end != core || !core) return;
    for (ObelNode* n = from;; n = n->nextNode()) {
        if (Ball* body = n->body()) body->freshHelpShadow(shade);
        if (n == core) break;
    }
}

}  // namespace

void GameLayer::doStartUpClearHelp() {
    // The chains stand still and every ball but chain 1's first two is shaded: the player shoots between them.
    if (path1) path1->changeMainEnginePushForce(0);
    if (path2) path2->changeMainEnginePushForce(0);
    freshHelpClearProcessing = true;
    setTouchEnabled(true);
    if (path1 && path1->length() > 0) {
        ObelNode* third = path1->firstBall()->nextNode();
        third = third && !path1->isSentinel(third) ? third->nextNode() : nullptr;
        if (third && !path1->isSentinel(third)) shadeUpToCore(path1, third, true);
    }
    if (path2 && path2->length() > 0) shadeUpToCore(path2, path2->firstBall(), true);
    if (GuideTopLayer* guide = GuideTopLayer::normalGuideWithType(1)) {
        addChild(guide, kZFreshHelpGuide, kTagFreshHelpGuide);
        // The shot's finger taps the gap where the chain now stands still, not where the page puts it.
        if (const std::optional<CGPoint> gap = clearingGap())
            guide->setFingerTap(kClearingShotFinger, guide->convertToNodeSpace(convertToWorldSpace(*gap)));
    }
}

std::optional<CGPoint> GameLayer::clearingGap() const {
    if (!path1 || path1->length() < 2 || !mapData) return std::nullopt;
    ObelNode* first = path1->firstBall();
    ObelNode* second = first ? first->nextNode() : nullptr;
    if (!second || path1->isSentinel(second)) return std::nullopt;
    ObelPointInfo* info = mapData->infoOf((first->postionIndex() + second->postionIndex()) / 2, 1);
    if (!info) return std::nullopt;
    return info->position();
}

void GameLayer::undoStartUpClearHelp() {
    if (path1 && path1->length() > 0) shadeUpToCore(path1, path1->firstBall(), false);
    if (path2 && path2->length() > 0) shadeUpToCore(path2, path2->firstBall(), false);
    removeChildByTag(kTagFreshHelpGuide, true);
    confirm(nullptr);
    if (GuideTopLayer* guide = GuideTopLayer::normalGuideWithType(4)) addChild(guide, kZFreshHelpGuide, kTagFreshHelpGuide);
}

void GameLayer::confirm(NSObject* popup) {
    (void)popup;
    resume();
    freshHelpClearProcessing = false;
    // Back to the standard force; a speed effect still running (slow, fast or stop) ends here too.
    for (NodeContainer* chain : {path1.get(), path2.get()}) {
        if (!chain) continue;
        chain->setMagicIsEffectMainEnginePushForce(false);
        chain->setMagicEffectTimer(0);
        chain->magicEffectChangeMainEngienPushForce(chain->standardMainEnginePushForce());
        chain->changeMainEnginePushForceToStandard();
    }
    if (GameLayerParent* scene = levelScene()) {
        if (LevelScoreBar* bar = scene->levelScoreBar()) {
            bar->freshHelpStartUpProcessEnd();
            bar->pause(false);
        }
    }
}

void GameLayer::removeFalseBallsAndAllowTouch() {
    if (readyBullet && readyBullet->body()) readyBullet->body()->setVisible(true);
    if (nextBullet && nextBullet->body()) nextBullet->body()->setVisible(true);
    if (gun) {
        gun->removeChildByTag(kTagPlaceholderReady, true);
        gun->removeChildByTag(kTagPlaceholderNext, true);
    }
    GameLayerParent* scene = levelScene();
    LevelScoreBar* bar = scene ? scene->levelScoreBar() : nullptr;
    if (setFreshHelpBulletAndBall) {
        // The level waits for the score bar's start-up guide, whose end resumes it. Without that guide
        // nothing would ever resume it: the level goes on with touches on.
        if (guideType_ == 1 && bar) {
            pause();
            setTouchEnabled(true);
            bar->showFreshHelpStartUp();
        } else {
            setTouchEnabled(true);
        }
        return;
    }
    setTouchEnabled(true);
    if (guideType_ == 2) {
        pause();
        setTouchEnabled(true);
        // The tutorial gift stands where the gift guide points.
        const CGPoint at(kTutorialGiftX, Y(kTutorialGiftY, kTutorialGiftY + 44));
        if (MagicBonus* gift = MagicBonus::bonusForGuideWithPosition(at)) {
            if (magicBonus_) {
                magicBonus_->remove(false, isClassicMode_);
                releaseMagicBonus();
            }
            gift->retain();
            magicBonus_ = gift;
            gift->addToLayer(this, kZMagicBonus);
        }
        if (bar) bar->showHitVipGuide();
    }
}

void GameLayer::moveBackward() {
    ballsBack(path1);
    if (path2) ballsBack(path2);
}

void GameLayer::ballsBack(NodeContainer* chain) {
    // The balls-back effect belongs to play. It can still come once the level is decided: the pull-back
    // queued 0.7 s after the last ball entered, or a back ball cleared during the fail roll. It would set
    // the locked main engine to 0, and with no back engine stepping after play nothing would ever free it:
    // the roll would stand still short of the hole.
    if (!chain || gameIsOver() || gameState == kStateFailed) return;
    setTouchEnabled(false);
    ballsBackHoldsTouches_ = true;
    chain->activeObelEngine();
}

void GameLayer::moveBackwardForHelpLife() {
    SoundManager::singleton()->effect("back.mp3");
    ballBackForHelpLife(path1);
    if (path2) ballBackForHelpLife(path2);
}

void GameLayer::ballBackForHelpLife(NodeContainer* chain) {
    if (chain) chain->activeObelEngineForHelpLife();
}

void GameLayer::exorcismDemon() {
    exorcismDemon(path1);
    if (path2) exorcismDemon(path2);
}

void GameLayer::exorcismDemon(NodeContainer* chain) {
    if (!hasBalls(chain)) return;
    ObelNode* n = chain->firstBall();
    if (n->nextNode() == chain->tailBall()) return;
    // Every ball but the last: the demon look ends and the ball's own code comes back with a new timer.
    for (; n->nextNode() != chain->tailBall(); n = n->nextNode()) {
        const int32_t code = n->magicEffect();
        n->magicBallOutOfTime();
        n->addInBallMagicEffect(code);
    }
}

void GameLayer::magicBonus(int32_t kind, int32_t score, int32_t gold, CGPoint position, int32_t bulletColor) {
    char text[48];
    const auto floating = [&](CCNode* node, float delay) {
        node->setPosition(position);
        keepFloatingInWindow(node);
        if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(node)) rgba->setOpacity(0);
        addChild(node, kZLabel);
        node->runAction(labelAction(delay));
    };
    if (score != 0) {
        std::snprintf(text, sizeof text, "+%d", score);
        if (CCLabelBMFont* label = CCLabelBMFont::labelWithString(text, "floatScore.fnt")) floating(label, 0);
    }
    if (gold != 0) {
        std::snprintf(text, sizeof text, "+ $%d", gold);
        if (CCLabelBMFont* label = CCLabelBMFont::labelWithString(text, "clothesPrice.fnt"))
            floating(label, score != 0 ? 0.38f : 0.0f);
    }
    if (kind >= 4) {
        std::snprintf(text, sizeof text, "lom%d-%d.png", kind, bulletColor);
        if (CCSprite* picture = CCSprite::spriteWithSpriteFrameName(text)) floating(picture, 0);
    }
}

bool GameLayer::updateMainEngineForWinBoss(NodeContainer* chain) {
    if (!hasBalls(chain)) return true;
    Engine* engine = chain->mainEngine();
    ObelNode* core = engine->engineCore();
    if (!core || chain->isSentinel(core)) return true;
    const int32_t force = engine->pushForce();
    bool done = core->updateWinBossPositionIndex(force, false, nullptr) == 2;
    for (ObelNode* p = core, *s = core->previousNode(); s != chain->headBall(); p = s, s = s->previousNode()) {
        if (!s->closeNear(p)) break;
        if (s->updateWinBossPositionIndex(force, true, nullptr) == 2) done = true;
    }
    return done;
}

GameLayerSavePack* GameLayer::save() {
    // A level saved during the start light goes on, and comes back, in the fast entry: the start light
    // would hold touches back and walk the chains in again. The light ends as it would by itself (the
    // gun comes, the frame loop starts), so the running level really enters; a paused level stays paused.
    if (gameState == kStateStartLight) {
        CCScheduler* scheduler = CCDirector::sharedDirector()->scheduler();
        const bool paused = scheduler && scheduler->isTargetPaused(this);
        startLightFinish();
        if (paused) pause();
    }
    GameLayerSavePack* pack = GameLayerSavePack::pack();
    pack->path1 = path1;
    pack->path2 = path2;
    // The shot ball sliding into its chain is not stored (its slide belongs to the running level, which
    // keeps it and finishes the insertion).
    pack->insertingBall = insertingBullet;
    pack->magicBalls = magicBalls ? CCArray::arrayWithArray(magicBalls) : CCArray::array();
    pack->magicBonus = magicBonus_;
    pack->pointerShow = pointerShow;
    pack->pointerShowTimer = pointerShowTimer;
    pack->fastEnterTimer = fastEnterTimer;
    pack->gunAngle = gunAngle;
    pack->gunState = gunState;
    pack->singlePointTimes = singlePointTimes_;
    pack->gameState = gameState;
    pack->winIndex1 = winIndex1;
    pack->winIndex2 = winIndex2;
    pack->addBalloonTimer = addBalloonTimer;
    pack->addInBallMagicEffectTimer = addInBallMagicEffectTimer;
    pack->sInfo = sInfo;
    // Saved in play (not paused): the stretch since the clock last started counts too.
    if (gameTimer) pack->sInfo.gameTime += static_cast<float>(-gameTimer->timeIntervalSinceNow());
    pack->haveDoneObelVoiceBack = haveDoneObelVoiceBack;
    pack->isEasyGameMode = isEasyGameMode_;
    pack->isShoot = isShoot_;
    pack->isSendBallSlow = isSendBallSlow_;
    pack->sendBallSlowTimer = sendBallSlowTimer_;
    pack->isGunRotated = isGunRotated_;
    pack->gunRotatedTimer = gunRotatedTimer_;
    pack->balloonArray = balloonArray_ ? CCArray::arrayWithArray(balloonArray_) : CCArray::array();
    // Restoring from the record itself (without its archive) finds the balloons as the archive would.
    pack->balloonInfoArray = CCArray::array();
    for (NSObject* o : *pack->balloonArray)
        if (auto* b = dynamic_cast<Balloon*>(o))
            if (NSMutableDictionary* d = b->saveDic()) pack->balloonInfoArray->addObject(d);
    return pack;
}

// Matching, removal and scoring: every ball that leaves a chain in play goes through `removeNodes`, which
// takes it out with its sprites, scores the group by its reason and the combo counters, sets off magic
// balls, hands the chain's push engine on, wins the level when the last ball is gone and keeps the gun's
// colours playable. `checkAndDoClear` grows the group of touching same-coloured balls around a ball that
// has just arrived (after an insertion, or when a closing gap brings two balls together).
#include <algorithm>
#include <cstdio>

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "app/NewGameModeReader.h"
#include "app/SoundManager.h"
#include "director/CCDirector.h"
#include "math/CGPointExtension.h"
#include "play/Ball.h"
#include "play/EruptLayer.h"
#include "play/GameLayer.h"
#include "play/MapReader.h"
#include "support/NSNotificationCenter.h"
#include "support/NSNumber.h"

namespace {

// Calls of `resetPlayerCombo` in this run of the program (the sulk voice plays on every other one).
int64_t g_resetPlayerComboCalls = 0;

// The pitch of the clear and combo sounds by the player's combo.
float comboPitch(int32_t combo) {
    // Combos up to 5 play at 1.0, 6 at 1.1 and 10 at 1.5; from 11 on the pitch stays at 1.6.
    const int32_t over = std::max(combo - 5, 0);
    return over < 6 ? 1.0f + 0.1f * static_cast<float>(over) : 1.6f;
}

}  // namespace

// Gathers the group around `start`, first ahead and then behind, and removes it if it is large
// enough and holds `mustHave` when one is given. Returns whether it was removed. `inertiaCore`,
// when given, gets its inertia engine either way.
bool GameLayer::checkAndDoClear(ObelNode* start, ObelNode* mustHave, NodeContainer* chain, ObelNode* inertiaCore,
                                int32_t reason) {
    if (!start || !chain) return false;
    CCArray* group = CCArray::array();
    group->addObject(start);
    int32_t minimum = 3;
    ObelNode* core = chain->mainEngine()->engineCore();
    bool holdsCore = start == core;
    bool holdsRequired = start == mustHave;

    ObelNode* ahead = start->previousNode();
    // A ball with code 51 takes its neighbour's colour and needs no group of three. It is
    // recoloured before each scan, so either side is tested against the colour of its own
    // neighbour.
    if (ahead != chain->headBall() && start->magicEffect() == 51) {
        start->setColor(ahead->color());
        minimum = 1;
    }
    for (ObelNode *c = ahead, *behind = start; c != chain->headBall(); behind = c, c = c->previousNode()) {
        // The scan ends at the first ball that does not match or does not touch the one before it,
        // so a gap splits a group even between equal colours.
        if (!ObelNode::canClear(start, c) || !c->closeNear(behind)) break;
        group->addObject(c);
        holdsRequired = holdsRequired || c == mustHave;
        holdsCore = holdsCore || c == core;
    }

    ObelNode* stoppedAt = start->nextNode();
    ObelNode* last = start;
    // The main engine's core is the rear limit of a group: nothing behind it is gathered, and when
    // `start` is the core there is no backward scan at all.
    if (start != core) {
        if (stoppedAt != chain->tailBall() && start->magicEffect() == 51) {
            start->setColor(stoppedAt->color());
            minimum = 1;
        }
        while (stoppedAt != chain->tailBall()) {
            ObelNode* g = stoppedAt;
            if (!ObelNode::canClear(start, g) || !g->closeNear(g->previousNode())) break;
            group->addObject(g);
            holdsRequired = holdsRequired || g == mustHave;
            last = g;
            // After the loop this is the first ball behind the group, or the tail sentinel.
            stoppedAt = g->nextNode();
            if (g == core) {
                holdsCore = true;
                break;
            }
        }
    }

    const int32_t n = static_cast<int32_t>(group->count());
    // Two touching balls fall short of 3, while a code 51 ball with a neighbour passes even alone,
    // since its minimum is 1.
    const bool qualifies = n >= minimum && (!mustHave || holdsRequired);
    ObelNode* after = nullptr;
    if (qualifies) {
        // The ball touching the rear of the group must be found before the removal changes the
        // links. It is wanted only when the core stays in the chain.
        if (!holdsCore && stoppedAt != chain->tailBall() && start != core && stoppedAt->closeNear(last)) after = stoppedAt;
        removeNodes(group, chain, reason);
    }
    // The engine's force and time depend on the size of the gathered group, whether or not it was
    // cleared. The ball left behind a cleared group gets an equal engine of its own.
    if (inertiaCore) {
        auto addInertia = [&](ObelNode* ball) {
            Engine* e = Engine::engine();
            e->setEngineCore(ball);
            e->setPushForce(inertiaForce(n));
            e->setLifeTime(inertiaTime(static_cast<float>(n)));
            chain->addNewInertiaEngine(e);
        };
        addInertia(inertiaCore);
        if (after && !holdsCore) addInertia(after);
    }
    return qualifies;
}

// Works in a fixed order: combo, balls out of the chain, score, new engine core, win, magic
// effects, gun colours. `reason` selects the score, the sounds and how the sprites go; 0 is the
// match after an insertion and 5 the ball eater.
void GameLayer::removeNodes(CCArray* balls, NodeContainer* chain, int32_t reason) {
    if (!balls || !chain || balls->count() == 0) return;
    Ref<CCArray> group = CCArray::arrayWithArray(balls);  // keeps every ball alive through the step
    // The score uses this full group size, so frozen balls that stay in the chain count too.
    const int32_t n = static_cast<int32_t>(group->count());

    // Counted before the score is worked out, so the clear that brings the combo to 5 already
    // earns the combo bonus. Reasons 1 and 7 leave the combo alone.
    if (reason != 1 && reason != 7) {
        sInfo.playerCombo += 1;
        sInfo.maxPlayerCombo = std::max(sInfo.maxPlayerCombo, sInfo.playerCombo);
    }
    if (eruptLayer_) {
        if (n != 1) {
            eruptLayer_->addOneValue();
            if (readyBullet && readyBullet->body()) eruptLayer_->setBulletPosition(readyBullet->body()->position());
        }
        eruptLayer_->eruptOver();
    }

    // The label's place is read now, because the balls lose their bodies in the loop below.
    CGPoint place = CGPointZero;
    if (auto* pick = static_cast<ObelNode*>(group->objectAtIndex(static_cast<unsigned int>(randomInt() % n))))
        if (pick->body()) place = pick->body()->position();
    const int32_t color = static_cast<ObelNode*>(group->lastObject())->color();

    int32_t multiplier = 1;
    Ref<CCArray> magic = CCArray::array();
    CCArray* codes = CCArray::array();
    ObelNode* core = chain->mainEngine()->engineCore();
    bool coreRemoved = false;
    ObelNode* afterCore = nullptr;
    // Two thirds of the window height in 0.4 s. At a height of 960 that is 1600 points a second,
    // so a ball 800 points from the gun vanishes after 0.5 s.
    const float waveSpeed = CCDirector::sharedDirector()->winSize().height / 1.5f / 0.4f;
    const CGPoint gunAt = mapData ? mapData->obelPosition() : CGPointZero;
    float delay = 0;
    for (NSObject* o : *group) {
        auto* u = static_cast<ObelNode*>(o);
        if (u->haveRemoveFromPath()) continue;  // listed twice, or already gone
        // Without this, `updateInsertingBullet` would go on sliding a ball that has left the
        // chain.
        if (u == insertingBullet) insertingBullet = nullptr;
        if (u == pointedNode) pointedNode = nullptr;
        // Asked before the unfreeze, so a ball that could not be removed stays this time even if
        // the unfreeze now makes it removable. Reasons 5 and 6 take such balls regardless.
        const bool removable = u->isCanBeRemove();
        u->unFreezeBallOneTimes();
        Ball* body = u->body();
        if (reason != 5 && reason != 6 && !removable) {
            if (reason != 2 && body) ballClearAt(body->position(), 8);
            continue;
        }
        const int32_t code = u->magicEffect();
        // Good magic is only collected here and set off after the loop, when the group is out of
        // the chain and scored. The multiplier is set, not multiplied: with codes 7 and 8 in one
        // group, the later ball decides.
        if (code >= 1 && code <= 48 && !u->isBadMagicInBall() && reason != 5) {
            magic->addObject(u);
            codes->addObject(NSNumber::numberWithInt(code));
            if (code == 7) multiplier = 2;
            if (code == 8) multiplier = 3;
            magicEffectActive(code, body ? body->position() : place);
        }
        // Staggers the hits on a boss, 0.2 s further for each removed ball.
        delay += 0.2f;
        if (body) {
            const CGPoint at = body->position();
            // The ball leaves the chain at once, but its sprite and shadow stay on screen until
            // the wave from the gun reaches them.
            if (reason == 2) {
                const float t = ccPointDistance(at, gunAt) / waveSpeed;
                if (boss_) {
                    hitBossActionWithBall(body, code, u->color(), delay);
                } else {
                    body->runAction(CCSequence::actions(CCDelayTime::actionWithDuration(t),
                                                        CCCallBlockN::actionWithBlock([](CCNode* b) { b->removeFromParent(); })));
                }
                if (BallShadow* shadow = u->bodyShadow())
                    shadow->runAction(CCSequence::actions(CCDelayTime::actionWithDuration(t),
                                                          CCCallBlockN::actionWithBlock([](CCNode* s) { s->removeFromParent(); })));
                const int32_t c = u->color();
                // Run by this layer with copies of place and colour, since the ball has lost its
                // body by the time the action fires.
                runAction(CCSequence::actions(CCDelayTime::actionWithDuration(t),
                                              CCCallBlock::actionWithBlock([this, at, c] { ballClearAt(at, c); })));
            } else {
                if (reason != 5) ballClearAt(at, u->color());
                // With a boss in play the sprite is handed over for the hit and must not be
                // removed here.
                if (boss_) {
                    hitBossActionWithBall(body, code, u->color(), delay);
                } else {
                    body->removeFromParent();
                }
                if (u->bodyShadow()) u->bodyShadow()->removeFromParent();
            }
        }
        if (u == core) {
            coreRemoved = true;
            // Read before the ball is unlinked, while its neighbour can still be found.
            afterCore = u->nextNode();
        }
        // Every ball that leaves the chain leaves the magic list too, also one taken by the ball eater
        // (whose effect alone is not set off): the frame loop must never count down a removed ball.
        if (magicBalls) magicBalls->removeObject(u);
        // This mark makes a second listing of the ball skip the loop and keeps the ball from
        // becoming the engine's core below.
        u->setHaveRemoveFromPath(true);
        u->setBody(nullptr);
        u->setBodyShadow(nullptr);
        u->removeFog();
        chain->removeNode(u);
        // Remembers where the last ball of this chain stood when it went.
        if (chain->length() == 0) (chain == path1.get() ? winIndex1 : winIndex2) = u->postionIndex();
    }

    const int32_t v = sInfo.playerCombo;
    const int32_t s = sInfo.systemCombo;
    // A combo of 5 adds 100 and one of 7 adds 120; below 5 there is no bonus.
    const int32_t bonus = v >= 5 ? 10 * v + 50 : 0;
    int32_t score = 0, comboShown = 0, gap = 0;
    SoundManager* sound = SoundManager::singleton();
    switch (reason) {
        case 1: {
            // With a system combo of 2 and three plain balls this gives 200 + 30 = 230. The combo
            // is passed on as a negative number, which sets it apart from a player combo.
            score = 100 * s + 10 * n * multiplier;
            comboShown = -s;
            const int32_t count = std::max(s, 1);
            sound->effect("ballclear.mp3", count < 5 ? 1.0f + 0.1f * static_cast<float>(count) : 1.5f);
            break;
        }
        case 0:
            gap = sInfo.throughGapBonus;
            // The gap bonus is added after the multiplier. Three balls at combo 5, doubled, with a
            // gap bonus of 100 give 100 + 2 * (30 + 100) = 360.
            score = gap + multiplier * (10 * n + bonus);
            comboShown = v >= 5 ? v : 0;
            if (gap != 0) sound->effect("gapbonus.mp3");
            if (comboShown) {
                sound->effect("ballclearcombo.mp3", comboPitch(v));
            } else {
                sound->effect("ballclear.mp3");
            }
            break;
        case 7:
            // A flat score without sound, whatever the group or multiplier.
            score = 50;
            break;
        default:
            score = multiplier * (10 * n + bonus);
            comboShown = v >= 5 ? v : 0;
            sound->effect("ballclear.mp3", comboPitch(v));
            break;
    }
    // On even combos, zero included, one of 13 voices plays about six times in ten.
    if (reason != 7 && v % 2 == 0 && randomUnit() >= 0.4f) {
        char name[32];
        std::snprintf(name, sizeof name, "happy%d.mp3", static_cast<int>(randomInt() % 13));
        sound->effect(name);
    }
    clearLabelSet(score, comboShown, reason == 0 ? gap : 0, codes, place, color);
    sInfo.basicScore += score;
    NSNotificationCenter::defaultCenter()->postNotificationName("notification_update_score_bar_display",
                                                                NSNumber::numberWithInt(sInfo.basicScore));

    if (coreRemoved) {
        // Chosen only after the loop, because the ball behind the core may have been in the same
        // group. In that case the chain's last ball takes over, with the push force unchanged.
        ObelNode* heir = afterCore && afterCore != chain->tailBall() && !afterCore->haveRemoveFromPath() ? afterCore
                                                                                                         : chain->lastBall();
        chain->assignMainEngine(heir, chain->mainEngine()->pushForce());
    }

    // Both chains must be empty. The state is set before the magic below, so those effects already
    // run in a won level.
    if (!hasBalls(path1) && (gameState == kStatePlay || gameState == kStateFastEnter) && !hasBalls(path2)) {
        gameState = kStateWon;
        setTouchEnabled(false);
    }

    for (NSObject* o : *magic) {
        auto* ball = static_cast<ObelNode*>(o);
        if (magicBalls) magicBalls->removeObject(ball);
        // In a reason 1 clear, code 5 acts as code 12.
        if (reason == 1 && ball->magicEffect() == 5) ball->setMagicEffect(12);
        if (gameState != kStateBossRunOut) doInBallMagic(ball, chain);
    }

    // Once this chain is down to 39 balls, a loaded ball whose colour is gone from the path gets a
    // playable one. Balls that report replaceable magic keep theirs.
    if (chain->length() <= 39) {
        if (readyBullet && !bulletColorInPath(readyBullet->color()) && gameState != kStateBossRunOut &&
            !readyBullet->iSballMagicCanReplace()) {
            const int32_t c = bulletColor();
            readyBullet->setColor(c);
            if (readyBullet->body()) readyBullet->body()->changeColor(c, 0);
        }
        if (nextBullet && !bulletColorInPath(nextBullet->color()) && !nextBullet->iSballMagicCanReplace()) {
            const int32_t c = bulletColor();
            nextBullet->setColor(c);
            if (nextBullet->body()) nextBullet->body()->changeColor(c, 0);
        }
    }
}

// Wraps one ball as a group, so it gets the same scoring, engine and win handling as a match.
void GameLayer::removeSingleNode(ObelNode* ball, NodeContainer* chain, int32_t reason) {
    if (!ball) return;
    CCArray* one = CCArray::array();
    one->addObject(ball);
    removeNodes(one, chain, reason);
    if (reason == 6) resetFastMoves(chain);
}

// Back to an even count, so the next combo reset may play the voice again.
void GameLayer::resetSulkCount() { g_resetPlayerComboCalls = 0; }

// Ends the combo, but first gives it a chance to earn gold shots, except on gold levels.
void GameLayer::resetPlayerCombo() {
    const bool goldLevel = mapData && NewGameModeReader::isGoldModeWithPack(mapData->packNumber(), mapData->levelNumber());
    if (!goldLevel) {
        const int32_t c = sInfo.playerCombo;
        float chance = 0;
        int32_t low = 0, high = -1;
        if (c >= 16) {
            chance = 0.35f, low = 7, high = 12;
        } else if (c >= 12) {
            chance = 0.35f, low = 5, high = 9;
        } else if (c >= 8) {
            chance = 0.25f, low = 3, high = 6;
        } else if (c >= 4) {
            chance = 0.25f, low = 1, high = 3;
        }
        // A combo of 13 has a 35% chance of 5 to 9 gold shots. Below 4 the range is empty, which
        // also keeps the remainder from being taken by zero.
        if (high >= low && randomUnit() <= chance)
            sInfo.goldShotCount += low + static_cast<int32_t>(randomInt() % (high - low + 1));
    }
    sInfo.playerCombo = 0;
    if (g_resetPlayerComboCalls % 2 == 0 && randomUnit() >= 0.25f) SoundManager::singleton()->effect("angry0.mp3");
    g_resetPlayerComboCalls += 1;
}

// The in-level props (bomb, single-point gun, ball eater) and the good magic balls: how a code is chosen
// and placed on a chain, what each code sets off when its ball is cleared (speed effects, bombs, the aim
// line, the same-colour laser, the printer, extra time, gold), the props' special bullets, the eat-ball
// run, the colour refresh and the pictures and sounds of each effect.
//
// Distances are measured between sprite centres; a ball without a sprite counts as lying at (0, 0).
// Every random draw comes from the play random source; the pictures draw none.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "ui/CheatSprite.h"
#include "app/GamePropInfo.h"
#include "app/MapDiffcultyReader.h"
#include "app/MorvantSettingEngine.h"
#include "app/NewGameModeReader.h"
#include "app/SoundManager.h"
#include "director/CCDirector.h"
#include "play/TimeLayer.h"
#include "math/CGPointExtension.h"
#include "particles/CCParticleSystemQuad.h"
#include "platform/GL.h"
#include "play/Ball.h"
#include "play/GameLayer.h"
#include "play/PlayEffects.h"
#include "play/MapReader.h"
#include "play/NodeContainer.h"
#include "play/ObelNode.h"
#include "play/ObelParticleSystem.h"
#include "play/ObelPointInfo.h"
#include "play/PlayRandom.h"
#include "render/CCTextureCache.h"
#include "sprites/CCAnimate.h"
#include "sprites/CCAnimation.h"
#include "sprites/CCSpriteFrame.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/CCFileUtils.h"
#include "support/CCScheduler.h"
#include "support/NSNotificationCenter.h"
#include "support/NSNumber.h"

namespace {

// The spawner's codes by table index, and the codes of the two-path draw.
constexpr int32_t kSpawnerTable[] = {6, 1, 5, 4, 3, 9, 7, 8, 48, 10, 11};
// Derived from the table itself, so a code added to kSpawnerTable widens the range
// getAInBallMagicEffect accepts without another edit.
constexpr int32_t kSpawnerTableSize = static_cast<int32_t>(sizeof kSpawnerTable / sizeof kSpawnerTable[0]);
// getAInBallMagicEffect picks from these four with a literal `% 4`, so the list and that divisor
// must change together.
constexpr int32_t kTwoPathCodes[] = {1, 5, 4, 3};

constexpr float kAimLineSeconds = 20.0f;
constexpr int32_t kSpeedRampUpdates = 60;
constexpr float kFastFlashStagger = 0.04f;
constexpr float kPrinterNearDelay = 0.15f;
constexpr float kPrinterFarDelay = 0.3f;
constexpr int32_t kPrinterJumpReach = 325;  // 2.5 ball lengths of path points
// Counts both the pictures im23_0 to im23_7 and the length of the eater's closing: 8 frames of
// 0.07 s make 0.56 s, even when some pictures are missing.
constexpr int32_t kEaterFrames = 8;
constexpr float kEaterFrameTime = 0.07f;
constexpr int32_t kRefreshSwaps = 30;
constexpr int32_t kRefreshRedraws = 10;
constexpr int32_t kRefreshSpareColors = 5;
// A chain of 40 balls or more leaves the two gun balls' colours alone after a refresh.
constexpr int32_t kGunColorsKeptUpTo = 39;

CGPoint centreOf(const ObelNode* ball) { return ball && ball->body() ? ball->body()->position() : CGPointZero; }

// Calls f on every ball of the chain from its first ball up to and including its main engine's core.
template <class F>
void forFirstToCore(NodeContainer* chain, F f) {
    // Without a main engine core the walk runs on to the tail ball. The next ball is read after f
    // returns, so f must not unlink the ball it is given; the callers only collect balls and
    // remove them once the walk is done.
    if (!chain || chain->length() == 0) return;
    ObelNode* core = chain->mainEngine() ? chain->mainEngine()->engineCore() : nullptr;
    for (ObelNode* b = chain->firstBall(); b && b != chain->tailBall(); b = b->nextNode()) {
        f(b);
        if (b == core) break;
    }
}

// The chain's end markers are nodes too, so a neighbour that is not null may still be one of them;
// check with this before colouring a neighbour or following its links.
bool isRealBall(const NodeContainer* chain, const ObelNode* ball) {
    return ball && chain && !chain->isSentinel(ball);
}

void postNotification(const char* name) { NSNotificationCenter::defaultCenter()->postNotificationName(name, nullptr); }

// A frame showing the whole of an image of the picture archive, or nil.
CCSpriteFrame* imageFrame(const std::string& name) { return CheatSprite::frameWithFile(name); }

CCSprite* imageSprite(const std::string& name) {
    CCSpriteFrame* f = imageFrame(name);
    return f ? CCSprite::spriteWithSpriteFrame(f) : nullptr;
}

// The pattern must hold exactly one int conversion; a name longer than 47 characters is cut short.
std::string numbered(const char* pattern, int n) {
    char name[48];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

// The colour ranges of a colour refresh by pack: how many colours take part, and the entries of the
// shuffled list each kind of run draws from.
struct RefreshRanges {
    // Low and high are inclusive indexes into the shuffled list, so each high must stay below
    // `colors`.
    int32_t colors, mainLow, mainHigh, extraLow, extraHigh;
};

// From pack 5 on, seven colours take part: common runs draw from entries 0 to 3 and the rarer
// extra ones from 4 to 6. Below pack 3 both ranges are the same, so the extra draw changes nothing
// there.
RefreshRanges refreshRangesOf(int32_t pack) {
    if (pack >= 5) return {7, 0, 3, 4, 6};
    if (pack >= 3) return {6, 0, 2, 3, 5};
    if (pack >= 1) return {5, 0, 4, 0, 4};
    return {4, 0, 3, 0, 3};
}

// Both ends are included: low 4 and high 6 give 4 + draw % 3. Low must not be above high, since
// high = low - 1 would divide by zero.
int32_t drawIn(int32_t low, int32_t high) { return low + playRand() % (high - low + 1); }

}  // namespace

// ---- props ---------------------------------------------------------------------------------------------------

void GameLayer::didUseProp(NSObject* notification) {
    // Accepts either a notification that carries the prop number or the bare number; anything else
    // is ignored.
    auto* n = dynamic_cast<NSNotification*>(notification);
    auto* kind = dynamic_cast<NSNumber*>(n ? n->object() : notification);
    if (!kind) return;
    switch (kind->intValue()) {
    case 0:  // bomb
        // The ready ball is read only after the gun state has changed, so the mark goes on
        // whichever ball is ready by then. With none ready, the gun still changes but no ball is
        // marked.
        changeGunStateNormal();
        if (readyBullet) readyBullet->addInBallMagicEffect(54);
        break;
    case 1:  // single-point gun
        turnGunWithType(kGunSinglePoint);
        break;
    case 2:  // ball eater
        changeGunStateNormal();
        if (readyBullet) readyBullet->addInBallMagicEffect(53);
        break;
    default:
        break;
    }
}

// ---- choosing and placing codes ------------------------------------------------------------------------------

int32_t GameLayer::getAInBallMagicEffect() {
    // With an even draw over 0 to 1, a two-path level gives each of the four listed codes about
    // 10% of the time and code 9 about 10%; the remaining half falls through to the map's own
    // range. A one-path level takes no random draw here.
    if (path2 && playUniform() > 0.5f) {
        if (playUniform() > 0.2f) return kTwoPathCodes[playRand() % 4];
        return 9;
    }
    MapDiffcultyInfo* d = mapData ? mapData->mapDiffcultyInfo() : nullptr;
    AddMagicEffectInfo* info = nullptr;
    if (d) {
        // Easy mode uses its own range only if it has one; otherwise the normal range of the map
        // applies.
        EasyGameModeInfo* easy = isEasyGameMode_ ? d->easyGameModeInfo() : nullptr;
        info = easy && easy->addMagicEffectInfo() ? easy->addMagicEffectInfo() : d->addMagicEffectInfo();
    }
    // Zero stands for no effect, and findABallAndMakeItMagic drops it.
    if (!info) return 0;
    // A damaged range is kept inside the table, its ends taken in order.
    int32_t low = std::clamp(info->start(), 0, kSpawnerTableSize - 1);
    // A start of 12 and an end of 4 become 10 and 4, are swapped, and draw from table entries 4 to
    // 10.
    int32_t high = std::clamp(info->end(), 0, kSpawnerTableSize - 1);
    if (low > high) std::swap(low, high);
    return kSpawnerTable[drawIn(low, high)];
}

void GameLayer::findABallAndMakeItMagic(int32_t code) {
    // Code 2, the speed-up, is never placed on a ball by this route. The codes to skip are turned
    // away before a ball is looked for.
    if (freshHelpClearProcessing || code == 0 || code == 2) return;
    ObelNode* ball = randomNodeInScreen();
    // There is no second try: if the chosen ball already carries a code, this call places nothing
    // and the old code stays.
    if (!ball || ball->magicEffect() != 0) return;
    ball->addInBallMagicEffect(code);
    if (!magicBalls) magicBalls = CCArray::array();
    magicBalls->addObject(ball);
}

// ---- firing ---------------------------------------------------------------------------------------------------

void GameLayer::doInBallMagic(ObelNode* ball, NodeContainer* chain) {
    if (!ball) return;
    const int32_t code = ball->magicEffect();
    SoundManager* sound = SoundManager::singleton();
    if (code == 48) {
        sound->effect("streetgolddrop.mp3");
        // A path point is found by index and path together, so the ball's own path comes before
        // the chain passed in. If no point is found, the gold bursts at the sprite's centre.
        NodeContainer* own = ball->parentPath() ? ball->parentPath() : chain;
        CGPoint at = centreOf(ball);
        if (mapData && own)
            if (ObelPointInfo* p = mapData->infoOf(ball->realIndex(), own->pathName())) at = p->position();
        goldEffect(at);
        const bool goldLevel =
            mapData && NewGameModeReader::isGoldModeWithPack(mapData->packNumber(), mapData->levelNumber());
        // On a gold-mode level one such ball counts as ten, elsewhere as one.
        sInfo.goldShotCount += goldLevel ? 10 : 1;
        return;
    }
    switch (code) {
    case 1:
        sound->effect("slow.mp3");
        moveSlow();
        break;
    case 2:
        sound->effect("fast.mp3");
        moveFaster();
        break;
    case 3:
        sound->effect("stop.mp3");
        moveStop();
        break;
    case 4:
        sound->effect("back.mp3");
        moveBackward();
        break;
    case 5:
        // Codes 5 and 12 both burst with the big radius; only 5 also calls resetFastMoves on each
        // chain.
        bomb(ball, true, true);
        break;
    case 6:
        startPointerShow();
        break;
    case 7:
        sound->effect("doublescore.mp3");
        break;
    case 8:
        sound->effect("doublescore.mp3", 1.3f);
        break;
    case 9:
        turnGunWithType(kGunSameColor);
        break;
    case 10:
        changeGunStateNormal();
        if (readyBullet) {
            // The node's colour and its sprite's are held separately, so both are set. The zero
            // delay makes the sprite change without the wait the printer uses.
            readyBullet->setColor(ball->color());
            if (Ball* body = readyBullet->body()) body->changeColor(ball->color(), 0);
            readyBullet->addInBallMagicEffect(50);
        }
        break;
    case 12:
        bomb(ball, true, false);
        break;
    case 24:
        if (timescore_) timescore_->addRemainSecond();
        sound->effect("time_plus3.mp3");
        break;
    default:
        break;
    }
}

// ---- speed effects ---------------------------------------------------------------------------------------------

void GameLayer::moveSlow() {
    ballsSlow(path1);
    if (path2) ballsSlow(path2);
}

void GameLayer::moveFaster() {
    ballsFaster(path1);
    if (path2) ballsFaster(path2);
}

void GameLayer::moveStop() {
    ballsStop(path1);
    if (path2) ballsStop(path2);
}

void GameLayer::ballSpeedAction(int32_t force, float seconds, NodeContainer* chain) {
    // Slow, fast and stop all pass through here and differ only in force and duration. The new
    // force is handed over first, then the ramp of 60 updates towards it, then the flag and the
    // timer.
    if (!chain) return;
    chain->magicEffectChangeMainEngienPushForce(force);
    chain->slowChangeMainEnginePush(kSpeedRampUpdates);
    chain->setMagicIsEffectMainEnginePushForce(true);
    chain->setMagicEffectTimer(seconds);
}

void GameLayer::ballsSlow(NodeContainer* chain) {
    // The factor applies to the standard force, not the current one, so repeated slow balls do not
    // add up. The result is cut to a whole number: 75 gives 37.
    if (chain) ballSpeedAction(static_cast<int32_t>(static_cast<float>(chain->standardMainEnginePushForce()) * 0.5f), 8.0f, chain);
}

void GameLayer::ballsFaster(NodeContainer* chain) {
    if (!chain) return;
    ballSpeedAction(static_cast<int32_t>(static_cast<float>(chain->standardMainEnginePushForce()) * 3.5f), 1.6f, chain);
    // An empty chain still gets the new speed; only the flashing is skipped.
    if (chain->length() == 0) return;
    // The balls from the core to the front flash one after another.
    ObelNode* b = chain->mainEngine() ? chain->mainEngine()->engineCore() : nullptr;
    // Walks from the core towards the front until the end marker, with delays of 0, 0.04, 0.08 s
    // and so on. A ball without a sprite still uses up its place in the sequence.
    for (int32_t n = 0; isRealBall(chain, b); b = b->previousNode(), ++n)
        if (Ball* body = b->body()) body->doFastAnimation(kFastFlashStagger * static_cast<float>(n));
}

void GameLayer::ballsStop(NodeContainer* chain) {
    // A force of zero, held for five seconds.
    if (chain) ballSpeedAction(0, 5.0f, chain);
}

// ---- bomb, big gun, same-colour laser --------------------------------------------------------------------------

void GameLayer::bomb(ObelNode* center, bool isBig, bool isResetFastMoves) {
    if (!center) return;
    Ref<ObelNode> keep = center;  // the first burst may take the ball out of its chain
    // Each chain is searched around the same centre, so one bomb can clear balls on both paths.
    // The burst picture and sound are started for each chain, whether or not a ball lies in reach.
    bomb(center, path1, isBig, isResetFastMoves);
    if (path2) bomb(center, path2, isBig, isResetFastMoves);
}

void GameLayer::bomb(ObelNode* center, NodeContainer* chain, bool isBig, bool isResetFastMoves) {
    if (!center || !chain) return;
    Ref<ObelNode> keep = center;
    // The burst point: the path point at the ball's drawn index on its own path.
    NodeContainer* own = center->parentPath() ? center->parentPath() : chain;
    CGPoint at = centreOf(center);
    if (mapData)
        if (ObelPointInfo* p = mapData->infoOf(center->realIndex(), own->pathName())) at = p->position();
    bool big = isBig;
    // For code 52 the player's prop setting replaces the caller's `isBig`; without prop info the
    // bomb is small.
    if (center->magicEffect() == 52) {
        GamePropInfo* props = MorvantSettingEngine::sharedEngine()->gamePropInfo();
        big = props && props->isBigBomb();
    }
    if (big) {
        bombAt(at);
    } else {
        firebombAt(at);
    }
    const float reach = big ? kBigBombRadius : kSmallBombRadius;
    // Hits are gathered first and removed together, because removing a ball during the walk would
    // change the links being followed.
    CCArray* hit = CCArray::array();
    forFirstToCore(chain, [&](ObelNode* b) {
        if (ccPointDistance(centreOf(b), at) <= reach) hit->addObject(b);
    });
    if (hit->count() > 0) removeNodes(hit, chain, 3);
    if (isResetFastMoves) resetFastMoves(chain);
}

void GameLayer::bigGun(float angle) {
    bigGun(angle, path1);
    if (path2) bigGun(angle, path2);
}

void GameLayer::bigGun(float angle, NodeContainer* chain) {
    if (!chain) return;
    const CGPoint shooter = mapData ? mapData->obelPosition() : CGPointZero;
    const double dx = std::cos(static_cast<double>(angle)), dy = std::sin(static_cast<double>(angle));
    // A point 10 units from the shooter along the aim, used for the in-front test below.
    const double fx = shooter.x + 10.0 * dx, fy = shooter.y + 10.0 * dy;
    CCArray* hit = CCArray::array();
    forFirstToCore(chain, [&](ObelNode* b) {
        const CGPoint p = centreOf(b);
        const double vx = p.x - shooter.x, vy = p.y - shooter.y;
        const double length = std::hypot(vx, vy);
        // A ball exactly on the shooter has no direction and would divide by zero. The return
        // leaves only this callback, so the walk goes on to the next ball.
        if (length <= 0) return;
        // Rounding can push the cosine slightly past 1, for which acos gives no number; the clamp
        // keeps it in range.
        const double cosine = std::clamp((vx * dx + vy * dy) / length, -1.0, 1.0);
        const bool inCone = std::acos(cosine) <= kBigGunCone;
        // A ball counts as in front when it is nearer to the point 10 units out than to the
        // shooter. Straight along the aim, a ball 6 units away passes (6 > 4) and one 3 units away
        // does not (3 < 7).
        const bool inFront = length > std::hypot(p.x - fx, p.y - fy);
        if (inCone && inFront) hit->addObject(b);
    });
    if (hit->count() > 0) removeNodes(hit, chain, 2);
    resetFastMoves(chain);
}

void GameLayer::clearSameColor(int32_t color) {
    clearSameColor(color, path1);
    if (path2) clearSameColor(color, path2);
}

void GameLayer::clearSameColor(int32_t color, NodeContainer* chain) {
    if (!chain) return;
    CCArray* same = CCArray::array();
    forFirstToCore(chain, [&](ObelNode* b) {
        if (b->color() != color) return;
        same->addObject(b);
        // The burst is placed now, while the ball still has its sprite to give a position; the
        // removal comes after the walk.
        sameColorClearAt(centreOf(b));
    });
    if (same->count() > 0) removeNodes(same, chain, 4);
    resetFastMoves(chain);
}

// ---- aim line ----------------------------------------------------------------------------------------------------

void GameLayer::startPointerShow() {
    pointerShow = true;
    // A second pick-up sets the time back to 20 seconds instead of adding to what is left.
    pointerShowTimer = kAimLineSeconds;
    pointerChangeColorTo(readyBullet ? readyBullet->color() : 0);
    pointerFadeTo(1.0f, 255);
    // The aim line ends a slow-shot effect at once.
    isSendBallSlow_ = false;
    sendBallSlowTimer_ = 0;
    removeChildByTag(kTagSlowShotEmitter, true);
}

// ---- printer -------------------------------------------------------------------------------------------------------

void GameLayer::printer(ObelNode* ball, NodeContainer* chain) {
    if (!ball || !chain) return;
    Ref<ObelNode> keep = ball;
    SoundManager::singleton()->effect("printer.mp3");
    // All four neighbours are looked up before the ball's effect is ended and anything is
    // recoloured. The second one on each side is sought only past a real ball, so an end marker's
    // links are never followed.
    ObelNode* ahead = ball->previousNode();
    ObelNode* ahead2 = isRealBall(chain, ahead) ? ahead->previousNode() : nullptr;
    ObelNode* behind = ball->nextNode();
    ObelNode* behind2 = isRealBall(chain, behind) ? behind->nextNode() : nullptr;
    ball->magicBallOutOfTime();
    printerJumpFrom(ball->realIndex(), chain->pathName());
    const int32_t color = ball->color();
    const std::pair<ObelNode*, float> neighbours[] = {
        {ahead, kPrinterNearDelay}, {behind, kPrinterNearDelay}, {ahead2, kPrinterFarDelay}, {behind2, kPrinterFarDelay}};
    for (const auto& [n, delay] : neighbours) {
        if (!isRealBall(chain, n)) continue;
        // The node takes the new colour at once, so colour checks see it immediately; only the
        // sprite waits, 0.15 s for the nearest neighbours and 0.3 s for the next ones.
        n->setColor(color);
        if (Ball* body = n->body()) body->changeColor(color, delay);
    }
    resetFastMoves(chain);
}

// ---- eat-ball run ----------------------------------------------------------------------------------------------------

void GameLayer::eatBall(ObelNode* eater) {
    if (!eater) return;
    SoundManager::singleton()->effect("xecf.mp3");
    // Opens the run that eatBallOver closes: the state and the blocked touches last until the end
    // of its closing animation, and the counters start from zero for each eater.
    gameState = kStateEatBall;
    eatBallNode_ = eater;
    eatBallTimer_ = 0;
    eatBallTimes_ = 0;
    eatBallClosing_ = false;
    setTouchEnabled(false);
}

void GameLayer::eatBallOver() {
    if (eatBallClosing_) return;  // the closing animation already runs
    eatBallClosing_ = true;
    // Stops the layer's scheduled updates during the closing. The block below resumes them, so
    // that block must run or the level stays still.
    CCDirector::sharedDirector()->scheduler()->pauseTarget(this);
    SoundManager::singleton()->effect("dage1.mp3");
    const float closing = kEaterFrameTime * static_cast<float>(kEaterFrames);
    if (Ball* body = eatBallNode_ ? eatBallNode_->body() : nullptr) {
        std::vector<CCSpriteFrame*> frames;
        CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
        // Missing pictures are left out and the rest share the same 0.56 s, so four found frames
        // show for 0.14 s each and the picture still ends with the delay below.
        for (int i = 0; i < kEaterFrames; ++i)
            if (CCSpriteFrame* f = cache->spriteFrameByName(numbered("im23_%d.png", i))) frames.push_back(f);
        body->stopAllActions();
        if (!frames.empty())
            if (CCAnimation* a = CCAnimation::animationWithSpriteFrames(frames, closing / static_cast<float>(frames.size())))
                body->runAction(CCAnimate::actionWithAnimation(a));
    }
    // The end runs on the layer (whose actions go on while its updates are paused), not on the eater's sprite,
    // which the end removes.
    runAction(CCSequence::actions(CCDelayTime::actionWithDuration(closing), CCCallBlock::actionWithBlock([this] {
        // The local reference keeps the eater alive after the member is cleared, as the removal
        // further down still needs it.
        Ref<ObelNode> eater = eatBallNode_;
        eatBallNode_ = nullptr;
        eatBallTimes_ = 0;
        eatBallTimer_ = 0;
        eatBallClosing_ = false;
        // Play comes back only from the eater's own state: a level decided meanwhile (a boss that died from
        // the clear before) keeps its state and its touches.
        if (gameState == kStateEatBall) {
            gameState = kStatePlay;
            setTouchEnabled(true);
        }
        postNotification("notification_Use_Prop_Over");
        // An eater already taken out of its path must not be removed a second time.
        if (eater && !eater->haveRemoveFromPath())
            if (NodeContainer* chain = eater->parentPath()) removeSingleNode(eater, chain, 5);
        CCDirector::sharedDirector()->scheduler()->resumeTarget(this);
    })));
}

// ---- colour refresh ----------------------------------------------------------------------------------------------------

std::vector<GameLayer::ColorRun> GameLayer::colorRefreshRuns(int32_t pack, int32_t balls) {
    const RefreshRanges r = refreshRangesOf(pack);
    int32_t list[7] = {1, 2, 3, 4, 5, 6, 7};
    // Mixes only the first `colors` entries by random swaps. The entries beyond stay where they
    // are and are never drawn, so pack 0 uses colours 1 to 4 only.
    for (int i = 0; i < kRefreshSwaps; ++i) {
        const int32_t a = playRand() % r.colors, b = playRand() % r.colors;
        if (a != b) std::swap(list[a], list[b]);
    }
    const auto drawColor = [&] {
        const bool extra = playUniform() <= 0.2f;
        return list[extra ? drawIn(r.extraLow, r.extraHigh) : drawIn(r.mainLow, r.mainHigh)];
    };
    std::vector<ColorRun> runs;
    // `previous` starts at 1, so the first run also tries to avoid colour 1.
    int32_t total = 0, forcedSingles = 0, previous = 1;
    // The runs may overshoot: with one ball left to cover, a run of five ends four over. A count
    // of zero or less gives an empty list.
    while (total < balls) {
        ColorRun run;
        run.color = drawColor();
        // Up to ten redraws try to differ from the run before. If they all fail, the colour is
        // kept and the run is marked forced, so the loop cannot go on for ever.
        for (int k = 0; k < kRefreshRedraws && run.color == previous; ++k) run.color = drawColor();
        run.forced = run.color == previous;
        if (forcedSingles > 0) {
            run.length = 1;
            --forcedSingles;
        } else {
            // With an even roll, 5% of runs are five long, 10% four, 15% one and 70% two. A run of
            // four or five makes the next three runs single balls, and those take no length roll.
            const int32_t roll = playRand() % 100;
            if (roll >= 95) {
                run.length = 5;
                forcedSingles = 3;
            } else if (roll >= 85) {
                run.length = 4;
                forcedSingles = 3;
            } else if (roll < 15) {
                run.length = 1;
            } else {
                run.length = 2;
            }
        }
        previous = run.color;
        total += run.length;
        runs.push_back(run);
    }
    return runs;
}

void GameLayer::refreshColor() {
    SoundManager::singleton()->effect("refreshColor.mp3");
    refreshColor(path1);
    if (path2) refreshColor(path2);
}

void GameLayer::refreshColor(NodeContainer* chain) {
    if (!chain) return;
    const int32_t pack = mapData ? mapData->packNumber() : 0;
    // Asks for five balls more than the chain holds, so the list does not run out before the chain
    // does.
    const std::vector<ColorRun> runs = colorRefreshRuns(pack, chain->length() + kRefreshSpareColors);
    size_t run = 0;
    int32_t usedOfRun = 0;
    for (ObelNode* b = chain->firstBall(); isRealBall(chain, b) && run < runs.size(); b = b->nextNode()) {
        const int32_t color = runs[run].color;
        // The colour was read above before the cursor moves on. With run lengths 2 and 1, the
        // first two balls take run 0 and the third takes run 1.
        if (++usedOfRun >= runs[run].length) {
            ++run;
            usedOfRun = 0;
        }
        if (b->color() == color) continue;
        b->setColor(color);
        if (Ball* body = b->body()) body->refreshColorTo(color);
    }
    resetFastMoves(chain);
    // Only on a short chain can a gun ball be recoloured, and then only if its colour is no longer
    // found in the path; it gets a newly chosen one.
    if (chain->length() > kGunColorsKeptUpTo) return;
    for (ObelNode* gunBall : {readyBullet.get(), nextBullet.get()}) {
        if (!gunBall || bulletColorInPath(gunBall->color())) continue;
        const int32_t c = bulletColor();
        gunBall->setColor(c);
        if (Ball* body = gunBall->body()) body->changeColor(c, 0);
    }
}

// ---- pictures -------------------------------------------------------------------------------------------------------

void GameLayer::magicEffectActive(int32_t code, CGPoint position) {
    // These codes show no name picture; a code whose frame is missing is skipped just below.
    if (code > 48 || code == 5 || code == 24) return;
    CCSprite* name = CCSprite::spriteWithSpriteFrameName(numbered("im%d_0.png", code));
    if (!name) return;
    name->setPosition(inScreenPoint(position, name->contentSize()));
    name->setOpacity(153);
    // Additive blending: the picture brightens what lies behind it instead of covering it.
    name->setBlendFunc({GL_SRC_ALPHA, GL_ONE});
    addChild(name, kZLabel);
    name->runActionAndRemoveFromParent(static_cast<CCFiniteTimeAction*>(
        CCSequence::actions(CCScaleBy::actionWithDuration(0.2f, 2.5f), CCFadeOut::actionWithDuration(0.2f))));
}

void GameLayer::bombAt(CGPoint point) {
    for (int i = 0; i < 4; ++i) {
        CCSprite* flash = imageSprite("bombpic.png");
        if (!flash) break;
        flash->setPosition(point);
        // Each flash waits at scale 0, unseen, until its delay is over. The four start 0.1 s apart
        // and the last is gone after 0.3 + 0.2 + 0.2 = 0.7 s.
        flash->setScale(0);
        addChild(flash, 8);
        flash->runActionAndRemoveFromParent(static_cast<CCFiniteTimeAction*>(CCSequence::actions(
            CCDelayTime::actionWithDuration(0.1f * static_cast<float>(i)), CCScaleTo::actionWithDuration(0.2f, 2.7f),
            CCSpawn::actions(CCScaleTo::actionWithDuration(0.2f, 3.2f), CCFadeOut::actionWithDuration(0.2f)))));
    }
    for (const char* file : {"bomblight.plist", "bombstar.plist", "bombstar2.plist", "bombmore.plist"})
        playfx::burstAt(this, file, point, 8);
    SoundManager::singleton()->effect("bomb.mp3");
}

void GameLayer::firebombAt(CGPoint point) {
    SoundManager::singleton()->effect("boom_ball.mp3");
    CCSprite* fire = imageSprite("boom-1.png");
    if (!fire) return;
    fire->setPosition(point);
    fire->setScale(1.8f);
    addChild(fire, kZLabel);
    std::vector<CCSpriteFrame*> frames;
    // The sprite already shows boom-1, so the animation starts at 2 and has up to sixteen frames
    // at 35 a second.
    for (int i = 2; i <= 17; ++i)
        if (CCSpriteFrame* f = imageFrame(numbered("boom-%d.png", i))) frames.push_back(f);
    CCFiniteTimeAction* run = nullptr;
    if (CCAnimation* a = frames.empty() ? nullptr : CCAnimation::animationWithSpriteFrames(frames, 1.0f / 35.0f))
        run = CCAnimate::actionWithAnimation(a);
    // With no frames to play, the first picture stays for as long as the full animation would
    // take, then is removed the same way.
    if (!run) run = CCDelayTime::actionWithDuration(16.0f / 35.0f);
    fire->runActionAndRemoveFromParent(run);
}

void GameLayer::sameColorClearAt(CGPoint point) {
    playfx::burstAt(this, "sccbomb.plist", point, 6);
    playfx::burstAt(this, "sccbomb2.plist", point, 7);
}

void GameLayer::goldEffect(CGPoint point) { playfx::burstAt(this, "StreetDropGold.plist", point, kZLabel); }

void GameLayer::printerJumpFrom(int32_t index, int32_t path) {
    if (!mapData) return;
    ObelPointInfo* from = mapData->infoOf(index, path);
    if (!from) return;
    // One emitter runs up the path and one down it: from index 1000 they head for 1325 and 675.
    for (const bool forward : {true, false}) {
        ObelParticleSystem* jump = ObelParticleSystem::particleWithFile("effprinter.plist");
        if (!jump) return;
        // No reference to the emitter is kept here, so it has to take itself off the layer when it
        // finishes.
        jump->setAutoRemoveOnFinish(true);
        jump->setMap(mapData);
        jump->setPath(path);
        jump->setPosition(from->position());
        addChild(jump, kZLabel);
        jump->moveFrom(index, forward ? index + kPrinterJumpReach : index - kPrinterJumpReach, forward);
    }
}

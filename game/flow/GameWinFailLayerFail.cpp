// The fail screens of GameWinFailLayer: the fail screen of a lost classic or world-map level and the survival
// fail screen, with the time as "%d:%02d" and the survival leaderboard (its view when Game Center has a
// signed-in player, the "sorry" alert otherwise).
#include "flow/GameWinFailLayer.h"

#include <cstdio>
#include <string>

#include "KXGameCenter/KXGameCenter.h"
#include "KXGameCenter/KXGameCenterFloatBox.h"
#include "actions/CCActionCamera.h"
#include "actions/CCActionEase.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "ui/BubbleMenuItem.h"
#include "app/GameDataManager.h"
#include "app/Helper.h"
#include "app/Layout.h"
#include "app/LifeInfo.h"
#include "app/PropInfo.h"
#include "app/SoundManager.h"
#include "director/CCDirector.h"
#include "flow/GameScene.h"
#include "flow/LeaderboardViewController.h"
#include "labels/CCLabelBMFont.h"
#include "menus/CCMenu.h"
#include "overlay/UIAlertView.h"
#include "sprites/CCSprite.h"
#include "support/NSNotificationCenter.h"
#include "ui/LabelCountingAction.h"

namespace {

// The fail screen's timeline (seconds from its creation): captions and numbers every 0.4 s from 0.7 s,
// the score counting from 3.1 s for 1.0 s, the buttons from 4.1 s.
constexpr float kFailRowAt[] = {0.7f, 1.1f, 1.5f, 1.9f, 2.3f, 2.7f};
// Indexed by row like kFailRowAt: each row leaves 0.08 s after the one above, and with the 0.25 s
// move the last is gone at 0.75 s.
constexpr float kFailRowExit[] = {0.1f, 0.18f, 0.26f, 0.34f, 0.42f, 0.5f};
// These follow from the rows: the last caption starts at 2.7 s and takes 0.4 s to fade in, giving
// 3.1 s, and the 1.0 s count then ends at 4.1 s. Changing one of them means shifting the others.
constexpr float kFailScoreAt = 3.1f, kFailButtonsAt = 4.1f;
// The survival fail screen's: captions from 0.7 s to 1.9 s, the score from 2.3 s, the buttons from 2.8 s.
constexpr float kSurviveRowAt[] = {0.7f, 1.1f, 1.5f, 1.9f};
constexpr float kSurviveRowExit[] = {0.1f, 0.18f, 0.26f, 0.34f};
// The last caption starts at 1.9 s and turns for 0.4 s, giving 2.3 s. The count runs until 3.3 s,
// so here the buttons enter while the score is still counting.
constexpr float kSurviveScoreAt = 2.3f, kSurviveButtonsAt = 2.8f;
constexpr float kCountTime = 1.0f, kFailSideExitTime = 0.25f;
// The survival screen leaves this long after its replay has started the new game under it.
constexpr float kSurviveRemoval = 1.0f;
// The holes' entry.
constexpr float kHoleMove = 0.8f, kHoleFade = 0.4f, kHoleFadeOut = 1.0f;
constexpr float kOrbitTime = 0.4f;
// The start lies 230 points to the right of the resting place, the same flight length as
// kNumberStartX and kNumberX give on the other screens.
constexpr float kSurviveNumberX = 169.89f, kSurviveNumberStartX = 399.89f;
constexpr int kSinaIndexFail = 3, kSinaIndexSurvive = 4;
constexpr float kFailButtonRise = 4;

constexpr const char* kHoleImage = "keng.png";
constexpr const char* kSurviveTitle = "nuli.png";
constexpr const char* kLeaderboardButton = "123s.png";
constexpr const char* kSurviveFailSound = "surivalfail.mp3";

}  // namespace

GameWinFailLayer* GameWinFailLayer::failLayerWithInfo(const WinFailLayerInfos& info, bool animation) {
    return obelCreate<GameWinFailLayer>([&](GameWinFailLayer* l) { return l->initFailLayerWithInfo(info, animation); });
}

GameWinFailLayer* GameWinFailLayer::surviveFailLayerWithInfo(const WinFailLayerInfos& info, bool animation) {
    return obelCreate<GameWinFailLayer>(
        [&](GameWinFailLayer* l) { return l->initSurviveFailLayerWithInfo(info, animation); });
}

std::string GameWinFailLayer::stringFromSecond(int seconds) {
    // Negative times (never made by play) read as 0:00 rather than as a minus sign in a clock.
    if (seconds < 0) seconds = 0;
    char text[24];
    // 125 seconds gives "2:05" and 3725 gives "62:05", since there is no hours field. The largest
    // int needs 11 characters, so the buffer has room to spare.
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    return text;
}

namespace {

// The score label of a fail screen: the full score at once, or "0", hidden, then shown and counting up to
// the score after `at` seconds.
CCLabelBMFont* addCountingScore(GameWinFailLayer* screen, int32_t score, CGPoint position, float at, float exitDelay,
                                float exitDistance) {
    CCLabelBMFont* label =
        CCLabelBMFont::labelWithString(Helper::singleton()->stringWithComma(score), GameWinFailLayer::kBigFont);
    if (!label) return nullptr;
    // Anchored at the left middle, so the text grows to the right while counting and its left edge
    // stays in line with the numbers above.
    label->setAnchorPoint(CGPointMake(0, 0.5f));
    label->setPosition(position);
    if (screen->isAnimation()) {
        // Replaces the full score set at creation. The label stays hidden through the delay, so
        // the "0" appears only at the moment the count begins.
        label->setString("0");
        label->setVisible(false);
        label->runAction(CCSequence::actions(CCDelayTime::actionWithDuration(at), CCShow::action(),
                                             LabelCountingAction::actionWithDuration(kCountTime, 0, score)));
    }
    // Queued whether or not the screen is animated, since leaving plays the exits in both cases.
    // The distance comes from the caller because the label's own width is no measure here: an
    // animated label holds just "0" at this point.
    screen->queueOutAnimation(CCSequence::actions(CCDelayTime::actionWithDuration(exitDelay),
                                                  CCMoveBy::actionWithDuration(kFailSideExitTime, CGPointMake(exitDistance, 0))),
                              label);
    screen->addChild(label);
    return label;
}

}  // namespace

// ---- the fail screen ----

bool GameWinFailLayer::initFailLayerWithInfo(WinFailLayerInfos info, bool animation) {
    // Must come first: the base creates the exit queue here, and exits queued before that would be
    // dropped.
    if (!GameWinFailLayerBase::init()) return false;
    NSNotificationCenter::defaultCenter()->addObserver(this, notification_selector(GameWinFailLayer::updateLifeFromNoti),
                                                       kBuyLifeNotification, nullptr);
    // Set before any piece is built, because addCountingScore reads isAnimation() from the screen
    // to choose between the final layout and the timed one.
    info_ = info;
    isAnimation_ = animation;

    // No exit is queued for the background, so it stays in place while the other pieces leave. The
    // survival screen passes true instead.
    addBackground(false);

    // Three empty strawberry holes rising into place.
    const CGSize win = CCDirector::sharedDirector()->winSize();
    for (int i = 0; i < 3; ++i) {
        CCSprite* hole = CCSprite::spriteWithSpriteFrameName(kHoleImage);
        // All three holes use the same picture, so if it is missing for one the others would fail
        // too.
        if (!hole) break;
        // The holes stand at x 70.5, 154.5 and 238.5; tall windows put them 44 points higher.
        const CGPoint place = CGPointMake(70.5f + 84.0f * i, Y(316.5f, 360.5f));
        if (animation) {
            // Starts a full window height below its place: in a window 568 points high that is
            // 360.5 - 568 = -207.5, out of sight under the lower edge.
            hole->setPosition(CGPointMake(place.x, place.y - win.height));
            hole->setOpacity(0);
            hole->runAction(CCSpawn::actions(
                CCEaseExponentialOut::actionWithAction(CCMoveTo::actionWithDuration(kHoleMove, place)),
                CCEaseExponentialIn::actionWithAction(CCFadeTo::actionWithDuration(kHoleFade, 255))));
        } else {
            hole->setPosition(place);
        }
        queueOutAnimation(CCFadeOut::actionWithDuration(kHoleFadeOut), hole);
        addChild(hole);
    }

    addTitle(kFailTitle, CGPointMake(158.5f, Y(390.75f, 434.75f)), nullptr);

    // currentLives gives nil without a record, which is shown as 0 lives. Unlimited lives lose
    // nothing, so they get the static heart. Otherwise the value is the count after the loss: with
    // 3 left the animation goes from 4 to 3.
    LifeInfo* lives = currentLives();
    if (lives && lives->isUnlimited()) {
        addStaticHeart();
    } else {
        addHeartMinusOne(lives ? lives->value() : 0);
    }
    scheduleLifeUpdate();

    struct Row {
        const char* caption;
        CGPoint at;
    };
    const Row captions[] = {
        {kLevelCaption, iphone5Point(127.75f, 258)},  {"yxys.png", iphone5Point(116, 225.25f)},
        {"zdhx.png", iphone5Point(116.25f, 193)},     {kComboCaption, iphone5Point(116.25f, 161)},
        {"hdjb.png", iphone5Point(116.25f, 124.75f)}, {kScoreCaption, iphone5Point(103.25f, 88.25f)},
    };
    // Captions, times and exits share one index, so a new row needs an entry in each array and a
    // new loop limit. The sixth caption belongs to the counting score, which has no entry among
    // the numbers below.
    for (int i = 0; i < 6; ++i) addCaption(captions[i].caption, captions[i].at, kFailRowAt[i], kFailRowExit[i]);

    // The gold row always reads 0: a lost level keeps no gold.
    const std::string numbers[] = {decimal(globalLevel(info.pack, info.level)), stringFromSecond(info.gameTime),
                                   decimal(info.maxSysCombo), decimal(info.maxCombo), "0"};
    const float numberY[][2] = {{258.855f, 302.855f}, {225.355f, 269.355f}, {191.855f, 235.855f},
                                {158.355f, 202.355f}, {124.855f, 168.855f}};
    for (int i = 0; i < 5; ++i)
        addFlyingNumber(numbers[i], CGPointMake(kNumberX, Y(numberY[i][0], numberY[i][1])), kNumberStartX, kFailRowAt[i],
                        kFailRowExit[i], [] { SoundManager::singleton()->effect(kNumberSound); });

    // Uses the exit delay of the score caption, so both start leaving at 0.5 s, the caption to the
    // left and the number to the right.
    addCountingScore(this, info.score, CGPointMake(kNumberX, Y(87.855f, 131.855f)), kFailScoreAt, kFailRowExit[5],
                     numberExitDistance());

    // The buttons belong to this screen and keep their actions, so a strong reference in them
    // would form a cycle and keep the screen alive. The weak one reads as null once the screen is
    // gone.
    WeakRef<GameWinFailLayer> self(this);
    BubbleMenuItem* map = makeButton(kMapButton, CGPointMake(29.75f, Y(31.5f, 75.5f)), [self] {
        if (GameWinFailLayer* s = self.get()) s->doMap();
    });
    BubbleMenuItem* replay = makeButton(kReplayButton, CGPointMake(289.5f, Y(33.5f, 77.5f)), [self] {
        if (GameWinFailLayer* s = self.get()) s->doReplay();
    });
    // Both buttons leave by the map button's drop.
    const float drop = map ? kFailButtonRise * map->contentSize().height : 0;
    enterButton(map, kFailButtonsAt, drop);
    enterButton(replay, kFailButtonsAt, drop);
    addMenu({map, replay});
    addSinaMenu(kSinaIndexFail, kFailButtonsAt);
    if (animation) SoundManager::singleton()->effect(kFailSound);
    return true;
}

// ---- the survival fail screen ----

bool GameWinFailLayer::initSurviveFailLayerWithInfo(WinFailLayerInfos info, bool animation) {
    // Unlike the fail screen, this one shows no heart, so it neither listens for life purchases
    // nor schedules the lives refresh.
    if (!GameWinFailLayerBase::init()) return false;
    info_ = info;
    isAnimation_ = animation;

    // The background fades out on leaving, because the replay starts a new game beneath this
    // screen and has to uncover it.
    addBackground(true);
    const CGPoint glow = CGPointMake(37, -9.75f);
    // The glow is placed from the title's centre: 158.5 + 37 puts it at x 195.5, and on a normal
    // window 336.25 - 9.75 puts it at y 326.5.
    addTitle(kSurviveTitle, CGPointMake(158.5f, Y(336.25f, 380.25f)), &glow);

    struct Row {
        const char* caption;
        CGPoint at;
    };
    const Row captions[] = {
        {"wf-nindeshijian.png", CGPointMake(110.25f, Y(222.5f, 266.5f))},
        {"wf-viplipinshu.png", CGPointMake(105.5f, Y(189.25f, 233.25f))},
        {"wf-zuidalianjishu.png", CGPointMake(99.25f, Y(155.75f, 199.75f))},
        {kScoreCaption, CGPointMake(96.75f, Y(116.25f, 160.25f))},
    };
    for (int i = 0; i < 4; ++i) {
        // Shown (animated) by turning in about the vertical axis instead of fading.
        CCSprite* caption = CCSprite::spriteWithSpriteFrameName(captions[i].caption);
        // Each row has its own picture, so a missing one costs only that caption and the later
        // rows keep their times.
        if (!caption) continue;
        caption->setPosition(captions[i].at);
        if (animation) {
            caption->setVisible(false);
            // The orbit starts at -90 degrees, where the caption is edge-on, and turns by 90 to
            // face the player. Hiding it first keeps it from standing there face-on during the
            // delay.
            caption->runAction(CCSequence::actions(CCDelayTime::actionWithDuration(kSurviveRowAt[i]), CCShow::action(),
                                                   CCOrbitCamera::actionWithDuration(kOrbitTime, 1, 0, -90, 90, 0, 0)));
        }
        const float width = caption->contentSize().width;
        queueOutAnimation(CCSequence::actions(CCDelayTime::actionWithDuration(kSurviveRowExit[i]),
                                              CCMoveBy::actionWithDuration(kFailSideExitTime, CGPointMake(-4 * width, 0))),
                          caption);
        addChild(caption);
    }

    // Same order as the first three captions: time, gifts, combo. The fourth caption is for the
    // counting score.
    const std::string numbers[] = {stringFromSecond(info.gameTime), decimal(info.vipGifts), decimal(info.maxCombo)};
    const float numberY[][2] = {{222.855f, 266.855f}, {189.355f, 233.355f}, {155.855f, 199.855f}};
    for (int i = 0; i < 3; ++i)
        addFlyingNumber(numbers[i], CGPointMake(kSurviveNumberX, Y(numberY[i][0], numberY[i][1])), kSurviveNumberStartX,
                        kSurviveRowAt[i], kSurviveRowExit[i], [] { SoundManager::singleton()->effect(kNumberSound); });
    addCountingScore(this, info.score, CGPointMake(kSurviveNumberX, Y(117.355f, 161.355f)), kSurviveScoreAt,
                     kSurviveRowExit[3], numberExitDistance());

    WeakRef<GameWinFailLayer> self(this);
    BubbleMenuItem* map = makeButton(kMapButton, CGPointMake(29.75f, Y(31.5f, 75.5f)), [self] {
        if (GameWinFailLayer* s = self.get()) s->doMap();
    });
    BubbleMenuItem* replay = makeButton(kReplayButton, CGPointMake(289.5f, Y(33.5f, 77.5f)), [self] {
        // The menu is switched off before anything else, since the screen stays for another second
        // and a second tap would start another game.
        GameWinFailLayer* s = self.get();
        if (!s) return;
        // A new survival game starts under the screen, which leaves a moment later.
        if (s->menu_) s->menu_->setEnabled(false);
        SoundManager::singleton()->menuClick2();
        s->doOutAnimations();
        if (GameWinFailLayerParent* scene = s->levelScene()) scene->doReplayWithBackGround(true);
        // The wait matches the longest exit, the 1.0 s background fade; the last row is already
        // gone after 0.34 + 0.25 = 0.59 s. A shorter wait would cut the fade off.
        s->runAction(CCSequence::actions(CCDelayTime::actionWithDuration(kSurviveRemoval),
                                         CCCallBlock::actionWithBlock([self] {
                                             if (GameWinFailLayer* gone = self.get()) {
                                                 // Removal can release the last reference to the
                                                 // screen, and its cleanup stops the very action that
                                                 // is running this block.
                                                 Ref<GameWinFailLayer> keep(gone);  // to the end of this block
                                                 gone->removeFromParentAndCleanup(true);
                                             }
                                         })));
    });
    BubbleMenuItem* board = makeButton(kLeaderboardButton, CGPointMake(71.75f, Y(31.75f, 75.75f)), [self] {
        GameWinFailLayer* s = self.get();
        if (!s) return;
        SoundManager::singleton()->menuClick2();
        if (KXGameCenter::isGameCenterAvailable() && KXGameCenter::sharedInstance()->isLocalUserAuthenticated()) {
            // The screen is handed over so that the view can report its closing to
            // leaderboardViewControllerDidFinish, which turns the menu on again.
            if (LeaderboardViewController* view =
                    LeaderboardViewController::controllerWithCategory(GameScene::kSurvivalLeaderboard, s)) {
                // The menu is disabled only once a view exists. Without one no closing call would
                // come, and the buttons would stay dead.
                view->present();
                if (s->menu_) s->menu_->setEnabled(false);
            }
            return;
        }
        // Built without a delegate, so its button does not reach alertViewClickedButtonAtIndex,
        // which handles the rating alert's answer.
        if (UIAlertView* sorry = UIAlertView::alertWithTitle("抱歉", "无法登陆排行榜", nullptr, "确认", {})) sorry->show();
    });
    // All three buttons leave by four heights of the map button, so they sink together whatever
    // their own sizes; a map button 60 points high gives 240.
    const float drop = map ? kFailButtonRise * map->contentSize().height : 0;
    enterButton(map, kSurviveButtonsAt, drop);
    enterButton(replay, kSurviveButtonsAt, drop);
    enterButton(board, kSurviveButtonsAt, drop);
    addMenu({map, replay, board});
    addSinaMenu(kSinaIndexSurvive, kSurviveButtonsAt);
    if (animation) SoundManager::singleton()->effect(kSurviveFailSound);
    return true;
}

void GameWinFailLayer::leaderboardViewControllerDidFinish(NSObject* viewController) {
    // Done before the type check, so the menu comes back even when the argument is not a
    // leaderboard view; in that case there is simply nothing to dismiss.
    if (menu_) menu_->setEnabled(true);
    if (auto* view = dynamic_cast<LeaderboardViewController*>(viewController)) view->dismiss();
}

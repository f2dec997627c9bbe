/*
 * Runs the survival selector and the small locked notice. The selector slides five buttons in,
 * turns a finger position into an angle, a sector and finally `menuSel_`, and activates that
 * button on release. The corner buttons take their touches through `menu_`, but all five end in
 * `buttonCallback`, which locks the pop-up, sends the buttons out and passes the choice to the
 * parent. The places worked out in `init` are kept by index for that exit, so both button arrays
 * must keep the same order.
 */
#include "menu/SurvivalOptionLayer.h"

#include <cmath>

#include "KXGameCenter/KXGameCenter.h"
#include "KXGameCenter/KXGameCenterFloatBox.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "app/SoundManager.h"
#include "director/CCDirector.h"
#include "director/UITouch.h"
#include "math/CGPointExtension.h"
#include "menu/MenuFrames.h"
#include "menu/MenuScene.h"
#include "menus/CCMenu.h"
#include "nodes/CCTouchDispatcher.h"
#include "overlay/UIAlertView.h"
#include "sprites/CCSprite.h"

namespace {

// Created at first use, so it can be set at any time during start-up; it is empty until a
// presenter is handed in.
SurvivalOptionLayer::LeaderboardPresenter& leaderboardPresenter() {
    static SurvivalOptionLayer::LeaderboardPresenter presenter;
    return presenter;
}

// An exact comparison: any other height, even a taller one, gets the 480-point layout.
bool tallWindow() { return CCDirector::sharedDirector()->winSize().height == 568; }

// One button's places: at rest, where its entry starts, where its exit ends, and its move times.
struct SurvivalButtonPlaces {
    CGPoint rest, start, exit;
    float enterTime, period, exitTime;
};

// Goes from view to GL to node coordinates, so the result can be compared directly with
// `menuCenter_`.
CGPoint touchInNode(CCNode* node, UITouch* touch) {
    return node->convertToNodeSpace(CCDirector::sharedDirector()->convertToGL(touch->locationInView(touch->view())));
}

}  // namespace

void SurvivalOptionLayer::setLeaderboardPresenter(LeaderboardPresenter presenter) {
    leaderboardPresenter() = std::move(presenter);
}

// The street sector needs two ranges because angles wrap at 180: 170 and -170 both lie to the
// left. An angle of 32 falls in the gap between continue and new game and gives None.
SurvivalOptionLayer::Sector SurvivalOptionLayer::sectorOfAngle(float degrees) {
    if (degrees >= -80 && degrees <= 30) return Sector::Continue;
    if (degrees >= 35 && degrees <= 150) return Sector::NewGame;
    if ((degrees >= 155 && degrees <= 180) || (degrees >= -180 && degrees <= -95)) return Sector::Street;
    return Sector::None;
}

BubbleMenuItem* SurvivalOptionLayer::makeButton(const char* picture, const char* caption, CGPoint captionOffset,
                                                int32_t tag) {
    CCSprite* normal = menuSprite(picture);
    if (caption) {
        // The caption is a child of the picture, so it moves along with it.
        CCSprite* words = menuSprite(caption);
        const CGSize size = normal->contentSize();
        words->setPosition(ccp(size.width / 2 + captionOffset.x, size.height / 2 + captionOffset.y));
        normal->addChild(words);
    }
    BubbleMenuItem* item = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(
        normal, nullptr, [this](NSObject* sender) { buttonCallback(sender); });
    if (item) item->setTag(tag);
    return item;
}

bool SurvivalOptionLayer::init() {
    const CGSize win = CCDirector::sharedDirector()->winSize();
    if (!initWithColor(ccc4(0, 0, 0, kShade), win.width, win.height)) return false;
    const float rise = tallWindow() ? kTallRise : 0;
    leaderboard_ = makeButton("paihangbang-srp.png", nullptr, CGPointZero, kTagLeaderboard);
    back_ = makeButton("fh-w.png", nullptr, CGPointZero, kTagBack);
    newGame_ = makeButton("xinyouxi2-srp.png", "xinyouxi-srp.png", ccp(-6.5f, 14.25f), 0);
    loadGame_ = makeButton("jixuyouxi2-srp.png", "jixuyouxi-srp.png", ccp(-0.25f, 4), 0);
    toStreet_ = makeButton("tangguowujiequ2-srp.png", "tangguowujiequ-srp.png", ccp(-2.25f, 2.5f), 0);
    // The code below uses all five buttons without checking, so one missing button fails the whole
    // pop-up.
    if (!leaderboard_ || !back_ || !newGame_ || !loadGame_ || !toStreet_) return false;

    // This order indexes `places`, `exits_` and `exitTimes_`, and `buttonCallback` repeats it;
    // change both together.
    BubbleMenuItem* buttons[5] = {leaderboard_, back_, newGame_, loadGame_, toStreet_};
    SurvivalButtonPlaces places[5];
    // The corner buttons rise from two of their own heights below their rest place and leave the
    // same way. With a height of 40 on the short layout, y goes from -46.5 to 33.5.
    for (int i = 0; i < 2; ++i) {
        const float x = i == 0 ? 34.25f : 289.5f, y = 33.5f + rise;
        const float h = buttons[i]->contentSize().height;
        places[i] = {ccp(x, y), ccp(x, y - 2 * h), ccp(x, y - 2 * h), 0.7f, 0.9f, 0.3f};
    }
    {
        // New game drops in from above and leaves half a height farther than it started: with a
        // height of 100 on the short layout it starts at y 492.25, rests at 292.25 and exits at
        // 542.25.
        const CGSize s = newGame_->contentSize();
        const CGPoint rest = ccp(164, 292.25f + rise);
        places[2] = {rest, ccp(rest.x, rest.y + 2 * s.height), ccp(rest.x, rest.y + 2.5f * s.height), 0.5f, 1.4f, 0.2f};
    }
    {
        // Continue comes in from the right and goes back to the same point.
        const CGSize s = loadGame_->contentSize();
        const CGPoint rest = ccp(210.75f, 222.5f + rise), start = ccp(rest.x + 2 * s.width, rest.y);
        places[3] = {rest, start, start, 0.5f, 1.4f, 0.2f};
    }
    {
        // The street button mirrors this from the left.
        const CGSize s = toStreet_->contentSize();
        const CGPoint rest = ccp(112.25f, 223.25f + rise), start = ccp(rest.x - 2 * s.width, rest.y);
        places[4] = {rest, start, start, 0.5f, 1.4f, 0.2f};
    }
    for (int i = 0; i < 5; ++i) {
        // The start position must be set before `doEnter`, which moves the button from where it
        // stands.
        buttons[i]->setPosition(places[i].start);
        buttons[i]->doEnter(places[i].rest, places[i].enterTime, places[i].period);
        exits_[i] = places[i].exit;
        exitTimes_[i] = places[i].exitTime;
    }
    menu_ = CCMenu::menuWithItems({back_, leaderboard_});
    menu_->setPosition(CGPointZero);
    addChild(menu_);
    addChild(newGame_);
    addChild(loadGame_);
    addChild(toStreet_);

    setTouchMode(kCCTouchesOneByOne);
    setTouchEnabled(true);
    menuR_ = kRadius;
    // The centre rises with the buttons; otherwise the sectors would not match the pictures on a
    // tall window.
    menuCenter_ = ccp(kCentreX, kCentreY + rise);
    SoundManager::singleton()->effect(kMoveSound);
    return true;
}

void SurvivalOptionLayer::registerWithTouchDispatcher() {
    if (CCTouchDispatcher* d = CCTouchDispatcher::sharedDispatcher()) d->addTargetedDelegate(this, 0, false);
}

BubbleMenuItem* SurvivalOptionLayer::buttonAtPoint(CGPoint point) const {
    const CGPoint v = ccpSub(point, menuCenter_);
    if (ccVectorLength(v) > menuR_) return nullptr;
    // The vector (10, 0) only gives the rightward direction; its length does not matter. A point
    // 50 right and 50 up of the centre gives 45 degrees, so new game.
    const float degrees = ccSignedAngleBetween(ccp(10, 0), v) * 180.0f / static_cast<float>(M_PI);
    switch (sectorOfAngle(degrees)) {
        case Sector::Continue: return loadGame_;
        case Sector::NewGame: return newGame_;
        case Sector::Street: return toStreet_;
        case Sector::None: break;
    }
    return nullptr;
}

// Moves the highlight from the old button to `item`; null just clears it. The early return keeps a
// finger moving within one sector from selecting the same button again.
void SurvivalOptionLayer::select(BubbleMenuItem* item) {
    if (item == menuSel_) return;
    if (menuSel_) menuSel_->unselected();
    menuSel_ = item;
    if (menuSel_) menuSel_->selected();
}

bool SurvivalOptionLayer::ccTouchBegan(UITouch* touch, UIEvent*) {
    const CGPoint p = touchInNode(this, touch);
    // Claiming the touch out here lets a finger that starts outside slide into the circle and
    // still choose.
    if (ccVectorLength(ccpSub(p, menuCenter_)) > menuR_) return true;  // claimed, nothing changes
    menuSel_ = buttonAtPoint(p);
    if (menuSel_) menuSel_->selected();
    return true;
}

// Sliding into a gap or out of the circle clears the selection, so letting go there chooses
// nothing.
void SurvivalOptionLayer::ccTouchMoved(UITouch* touch, UIEvent*) { select(buttonAtPoint(touchInNode(this, touch))); }

void SurvivalOptionLayer::ccTouchEnded(UITouch*, UIEvent*) {
    // The selection is taken and cleared first, so nothing is left selected while the choice runs.
    BubbleMenuItem* chosen = menuSel_;
    menuSel_ = nullptr;
    if (!chosen) return;
    Ref<SurvivalOptionLayer> keep(this);  // the choice may take the pop-up off the scene
    chosen->unselected();
    chosen->activate();
}

// A cancelled touch drops the highlight without activating anything.
void SurvivalOptionLayer::ccTouchCancelled(UITouch*, UIEvent*) { select(nullptr); }

void SurvivalOptionLayer::onExit() {
    setTouchEnabled(false);
    CCLayerColor::onExit();
}

// The wait of 0.31 s just outlasts the longest exit move of 0.3 s. The action belongs to the
// layer, so removing the layer with clean-up during the wait drops the step.
void SurvivalOptionLayer::afterDelay(std::function<void()> step) {
    runAction(CCSequence::actions(CCDelayTime::actionWithDuration(kActionDelay),
                                  CCCallBlock::actionWithBlock(std::move(step))));
}

void SurvivalOptionLayer::buttonCallback(NSObject* sender) {
    // `leaving_` is never reset, so one pop-up acts on a single choice and later presses are
    // ignored.
    if (leaving_) return;
    leaving_ = true;
    menu_->setTouchEnabled(false);
    setTouchEnabled(false);
    BubbleMenuItem* buttons[5] = {leaderboard_, back_, newGame_, loadGame_, toStreet_};
    for (int i = 0; i < 5; ++i) buttons[i]->doOut(exits_[i], exitTimes_[i]);
    SoundManager* sound = SoundManager::singleton();
    // The parent is looked up when the step runs, not at the press; a parent of another type gives
    // null and the step does nothing.
    auto hub = [this] { return dynamic_cast<SurvivalOptionLayerParent*>(parent()); };
    if (sender == back_) {
        sound->menuClick2();
        sound->effect(kMoveSound);
        afterDelay([hub] {
            if (SurvivalOptionLayerParent* h = hub()) h->hideSurvivalOption();
        });
        return;
    }
    if (sender == leaderboard_) {
        sound->menuClick2();
        if (KXGameCenter::isGameCenterAvailable() && KXGameCenter::sharedInstance()->isLocalUserAuthenticated()) {
            // With a presenter the pop-up stays until the view reports back through
            // `leaderboardViewControllerDidFinish`. Without one that call is made here at once,
            // with no delay.
            if (const LeaderboardPresenter& present = leaderboardPresenter()) {
                present(this, kLeaderboardCategory);
            } else {
                leaderboardViewControllerDidFinish();
            }
            return;
        }
        // The closing is scheduled before the alert shows and does not wait for its answer.
        afterDelay([hub] {
            if (SurvivalOptionLayerParent* h = hub()) h->hideSurvivalOption();
        });
        if (UIAlertView* alert = UIAlertView::alertWithTitle(kSorryTitle, kSorryMessage, nullptr, kSorryButton, {}))
            alert->show();
        return;
    }
    sound->effect(kChooseSound);
    sound->effect(kMoveSound);
    if (sender == toStreet_) {
        afterDelay([hub] {
            if (SurvivalOptionLayerParent* h = hub()) h->toStreetFromMainLayer();
        });
    } else {
        // Any sender not handled above counts as one of the two game buttons: `loadGame_` sends
        // true, everything else false for a new game.
        const bool resume = sender == loadGame_;
        afterDelay([hub, resume] {
            if (SurvivalOptionLayerParent* h = hub()) h->toSurvivalGame(resume);
        });
    }
}

void SurvivalOptionLayer::leaderboardViewControllerDidFinish() {
    if (SurvivalOptionLayerParent* h = dynamic_cast<SurvivalOptionLayerParent*>(parent())) h->hideSurvivalOption();
}

// ---- the locked notice ----------------------------------------------------------------------------------

bool CannotPlaySurvialLayer::init() {
    // The notice shares the selector's shade strength and tall-window rise, but its pictures stand
    // still. A missing frame or text picture is skipped.
    const CGSize win = CCDirector::sharedDirector()->winSize();
    if (!initWithColor(ccc4(0, 0, 0, kShade), win.width, win.height)) return false;
    const float rise = tallWindow() ? SurvivalOptionLayer::kTallRise : 0;
    if (CheatSprite* frame = CheatSprite::spriteWithFile("kuang_locksur-m.png")) {
        frame->setPosition(ccp(158.5f, 228.25f + rise));
        addChild(frame);
    }
    if (CheatSprite* text = CheatSprite::spriteWithFile("tongguan_locksur-m.png")) {
        text->setPosition(ccp(153.25f, 236.25f + rise));
        addChild(text);
    }
    CheatSprite* x = CheatSprite::spriteWithFile("x_locksur-m.png");
    // `close_` stays null in this case, so callers of `closeButton()` must expect that.
    if (!x) return true;  // no close picture: the notice still shows
    close_ = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(x, nullptr, [this](NSObject*) { cbComfirm(); });
    close_->setPosition(ccp(275.25f, 254.5f + rise));
    CCMenu* menu = CCMenu::menuWithItems({close_});
    menu->setPosition(CGPointZero);
    addChild(menu);
    return true;
}

// The sender is ignored, so this can also be called directly without one.
void CannotPlaySurvialLayer::cbComfirm(NSObject*) { popLayerConfirm(this, par_, PopUpClick::Second); }

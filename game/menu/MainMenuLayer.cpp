/*
 * Builds the title screen in layers, from the backdrop through the animation to the menu, then
 * lets the animation carry the buttons by putting them in its holders. Taps leave through the
 * parent interface, the help pop-up, the sound manager or the friends wrapper. The wrapper answers
 * by notification, and changeMenu turns its state into the connect or the logout look. Pictures
 * and the animation may be missing, so nearly each use of them is guarded. The pictures loaded in
 * initInterface and those listed in prefetchPictures have to be kept in step.
 */
#include "menu/MainMenuLayer.h"

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "anim/AeAnimation.h"
#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "app/SoundManager.h"
#include "director/CCDirector.h"
#include "menu/HelpLayer.h"
#include "menu/MenuScene.h"
#include "menus/CCMenu.h"
#include "menus/CCMenuItem.h"
#include "meta/BulletinLoadingLayer.h"
#include "meta/FBConnectLayer.h"
#include "meta/FaceBook.h"
#include "particles/CCParticleSystemQuad.h"
#include "support/CCFileUtils.h"
#include "support/NSNotificationCenter.h"

namespace {

// An exact comparison: a window of another height gets the short layout without the two extra
// pictures and the 44-point rise.
bool titleOnTallWindow() { return CCDirector::sharedDirector()->winSize().height == 568; }

// A two-picture item of the title menu (normal, pressed), nil when a picture is missing.
CCMenuItemSprite* titleItem(const char* normal, const char* pressed, ccMenuItemBlock block) {
    CheatSprite* a = CheatSprite::spriteWithFile(normal);
    CheatSprite* b = CheatSprite::spriteWithFile(pressed);
    if (!a || !b) return nullptr;
    return CCMenuItemSprite::itemWithNormalSprite(a, b, std::move(block));
}

// A switch of two bubble items: index 0 on, index 1 off.
CCMenuItemToggle* titleSwitch(MainMenuLayer* target, const char* on, const char* off, int32_t tag, bool isOn) {
    CheatSprite* a = CheatSprite::spriteWithFile(on);
    CheatSprite* b = CheatSprite::spriteWithFile(off);
    if (!a || !b) return nullptr;
    // The inner items get no callback of their own; the toggle around them reports the tap to
    // soundMusicCallBack.
    BubbleMenuItem* onItem = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(a, nullptr);
    BubbleMenuItem* offItem = BubbleMenuItem::itemWithNormalSprite<BubbleMenuItem>(b, nullptr);
    CCMenuItemToggle* t = CCMenuItemToggle::itemWithTarget(
        target, menu_selector(MainMenuLayer::soundMusicCallBack), {onItem, offItem});
    if (!t) return nullptr;
    t->setTag(tag);
    t->setSelectedIndex(isOn ? 0 : 1);
    return t;
}

}  // namespace

// A child's position counts from its parent's lower-left corner, so half the button's size moves
// the origin to its centre. A 100 × 40 button starting at (200, 100) with its caption at (210, 95)
// gives (50 + 10, 20 - 5) = (60, 15).
CGPoint MainMenuLayer::captionPosition(CGSize button, CGPoint buttonStart, CGPoint captionStart) {
    return ccp(button.width / 2 + (captionStart.x - buttonStart.x), button.height / 2 + (captionStart.y - buttonStart.y));
}

bool MainMenuLayer::init() {
    if (!CCLayer::init()) return false;
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    // Both observers stand before the buttons are built, so the handlers test the button pointers;
    // the destructor takes the observers off again.
    center->addObserver(this, notification_selector(MainMenuLayer::changeMenu), FaceBook::kNotificationLogin, nullptr);
    center->addObserver(this, notification_selector(MainMenuLayer::connectTimeOut),
                        FBConnectLayer::kNotificationConnectTimeout, nullptr);
    // This sparkle is added once and stays a child after it ends, hence the false.
    runAction(CCSequence::actions(CCDelayTime::actionWithDuration(kMusicDelay), CCCallBlock::actionWithBlock([this] {
                                      SoundManager::singleton()->playBG();
                                      addSparkle(kPlaySparkle, false);
                                  })));
    // The delay comes first in the sequence, so the sparkles start at about 2.5, 5 and 7.5 s. Each
    // is a new node and must remove itself when finished, or the layer would gather one more every
    // round.
    runAction(CCRepeatForever::actionWithAction(
        CCSequence::actions(CCDelayTime::actionWithDuration(kSparkleEvery),
                            CCCallBlock::actionWithBlock([this] { addSparkle(kListSparkle, true); }))));
    initInterface();
    return true;
}

MainMenuLayer::~MainMenuLayer() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

void MainMenuLayer::addSparkle(const char* file, bool autoRemove) {
    CCParticleSystemQuad* fx = CCParticleSystemQuad::particleWithFile<CCParticleSystemQuad>(file);
    if (!fx) return;
    // The file's own position is kept sideways and only raised: y 100 becomes 144 on the tall
    // window.
    if (titleOnTallWindow()) fx->setPosition(ccp(fx->position().x, fx->position().y + kTallRise));
    fx->setAutoRemoveOnFinish(autoRemove);
    addChild(fx, kParticleZ);
}

void MainMenuLayer::prefetchPictures(std::vector<std::string>* keys) {
    const std::string imageAr = resourceArchivePath("image.ar");
    // The pictures initInterface shows, the backdrop first.
    std::vector<const char*> names = {kBackdrop};
    if (titleOnTallWindow()) names.insert(names.end(), {"add-main-0.png", "add-main-1.png"});
    names.insert(names.end(), {"zcd_play_a.png", "zcd_play_b.png", "zcd_connect_a.png", "zcd_connect_b.png",
                               "Logout_gunzi.png", "Logout_a.png", "Logout_b.png", "Help_a.png", "Help_b.png",
                               "sound1.png", "sound2.png", "music1.png", "music2.png", "zcd_Logout.png",
                               "zcd_Help.png"});
    // The key is made from the name hdFileName returns, not from the plain name in the list. A
    // picture added to initInterface but not here is still shown, but gets no early decoding.
    for (const char* name : names) prefetchArchivePicture(hdFileName(name), imageAr, keys);
}

void MainMenuLayer::initInterface() {
    const CGSize win = CCDirector::sharedDirector()->winSize();
    // The night sky behind the title stands from the first frame; the animation fades in over it.
    if (CheatSprite* sky = CheatSprite::spriteWithFile(kBackdrop)) {
        sky->setPosition(ccp(win.width / 2, win.height / 2));
        addChild(sky);
    }
    if (titleOnTallWindow()) {
        if (CheatSprite* below = CheatSprite::spriteWithFile("add-main-0.png")) {
            // This picture is pinned by its lower-left corner to the window's origin and the other
            // by its upper-right corner to the opposite one, so neither placement depends on the
            // picture's size.
            below->setAnchorPoint(ccp(0, 0));
            below->setPosition(ccp(0, 0));
            addChild(below);
        }
        if (CheatSprite* above = CheatSprite::spriteWithFile("add-main-1.png")) {
            above->setAnchorPoint(ccp(1, 1));
            above->setPosition(ccp(win.width, win.height));
            addChild(above);
        }
    }
    // The reference keeps the animation alive as long as this layer; animation_ is a plain alias
    // of it and is null when the file gives no animation.
    animationRef_ = AeAnimation::animationWithJsonFile(aeAnimationPath(kAnimation));
    animation_ = animationRef_.get();
    if (animation_) addChild(animation_->layer());

    play_ = titleItem("zcd_play_a.png", "zcd_play_b.png", [this](NSObject*) {
        SoundManager::singleton()->menuClick();
        // The hub is looked up at the tap, not at creation, because the layer has no parent yet
        // while init runs. Under a parent without this interface the tap only clicks.
        if (auto* hub = dynamic_cast<MainMenuLayerParent*>(parent())) hub->toBigMapFromMainMenu();
    });
    // The connect and logout items are held by counted references because no menu takes them in;
    // play and help are plain pointers that the menu's array keeps.
    faceBook_ = titleItem("zcd_connect_a.png", "zcd_connect_b.png", [this](NSObject*) { connect(); });
    gun_ = CheatSprite::spriteWithFile("Logout_gunzi.png");
    logOut_ = titleItem("Logout_a.png", "Logout_b.png", [this](NSObject*) { logOut(); });
    help_ = titleItem("Help_a.png", "Help_b.png", [this](NSObject*) { openHelp(); });
    SoundSwitchStore* saved = SoundManager::switchStore();  // the saved switches
    sound_ = titleSwitch(this, "sound1.png", "sound2.png", kTagSound, saved->soundEnable());
    music_ = titleSwitch(this, "music1.png", "music2.png", kTagMusic, saved->musicEnable());

    // A caption rides in its button where the animation draws it.
    auto caption = [this](CCMenuItem* button, const char* file, const char* captionHolder, const char* buttonHolder) {
        if (!button) return;
        CheatSprite* words = CheatSprite::spriteWithFile(file);
        if (!words) return;
        // Without the animation both points are zero, so the caption lands on the button's centre.
        const CGPoint buttonStart = animation_ ? animation_->getPositionWithFileName(buttonHolder) : CGPointZero;
        const CGPoint captionStart = animation_ ? animation_->getPositionWithFileName(captionHolder) : CGPointZero;
        words->setPosition(captionPosition(button->contentSize(), buttonStart, captionStart));
        button->addChild(words);
    };
    caption(logOut_.get(), "zcd_Logout.png", "#zcd_Logout.png", "#Logout_a.png");
    caption(help_, "zcd_Help.png", "#zcd_Help.png", "#Help_a.png");
    if (animation_) {
        // Each button takes the place of the picture drawn under that holder name, so a name here
        // has to match the one in the animation file.
        animation_->replaceSpriteWithFileName(play_, "#zcd_play_a.png");
        animation_->replaceSpriteWithFileName(faceBook_.get(), "#zcd_connect_a.png");
        animation_->replaceSpriteWithFileName(gun_, "#Logout_gunzi.png");
        animation_->replaceSpriteWithFileName(logOut_.get(), "#Logout_a.png");
        animation_->replaceSpriteWithFileName(help_, "#Help_a.png");
        animation_->replaceSpriteWithFileName(sound_, "#sound.png");
        animation_->replaceSpriteWithFileName(music_, "#music.png");
    }
    // Items that could not be built are left out, so the menu gets no null entry and the others
    // keep their order.
    std::vector<CCMenuItem*> items;
    for (CCMenuItem* item : {play_, help_, static_cast<CCMenuItem*>(sound_), static_cast<CCMenuItem*>(music_)})
        if (item) items.push_back(item);
    CCArray* array = CCArray::array();
    for (CCMenuItem* item : items) array->addObject(item);
    menu_ = CCMenu::menuWithArray(array);
    // A cocos2d menu starts at the window's centre; at zero its items' positions count from this
    // layer's origin.
    menu_->setPosition(CGPointZero);
    addChild(menu_);
    if (animation_) animation_->playWithAutoRemove(false);
    // Sets the first look by hand, since a login made before this layer existed sends it no
    // notification. The buttons must exist by now.
    changeMenu();
    if (BulletinLoadingLayer* bulletins = BulletinLoadingLayer::layerWithBulletin()) addChild(bulletins, kBulletinZ);
    if (BulletinLoadingLayer* redeem = BulletinLoadingLayer::layerWithCanShowRedeem()) addChild(redeem, kBulletinZ);
}

void MainMenuLayer::openHelp() {
    menu_->setTouchEnabled(false);
    if (HelpLayer* help = HelpLayer::node()) {
        // Names this layer as the one to tell when the pages close, which is how confirm gets
        // called.
        help->setPar(this);
        addChild(help, kPopUpZ);
    }
    SoundManager::singleton()->menuClick();
}

void MainMenuLayer::confirm(NSObject*) { menu_->setTouchEnabled(true); }

void MainMenuLayer::soundMusicCallBack(NSObject* sender) {
    auto* toggle = dynamic_cast<CCMenuItemToggle*>(sender);
    if (!toggle) return;
    SoundManager* sound = SoundManager::singleton();
    // The toggle moves to its next index before it calls its target, so this is the new state, not
    // the one tapped.
    const bool on = toggle->selectedIndex() == 0;
    if (toggle->tag() == kTagSound) {
        sound->soundEnable(on);
    } else {
        sound->musicEnable(on);
    }
    // Comes after the switch is stored, so turning the sound on is confirmed with the sound
    // already enabled. Turning either switch off makes no click here.
    if (on) sound->menuClick2();
}

// Hides everything first, then shows one look: a state below 2 gives the connect button, 2 or more
// the logout button with its bar. The connect button is enabled again in both cases, which ends
// the lock set by connect.
void MainMenuLayer::changeMenu(NSObject*) {
    if (faceBook_) {
        faceBook_->setVisible(false);
        faceBook_->setIsEnabled(true);
    }
    if (logOut_) logOut_->setVisible(false);
    if (gun_) gun_->setVisible(false);
    if (FaceBook::getSingleton()->state() < 2) {
        if (faceBook_) faceBook_->setVisible(true);
        return;
    }
    if (logOut_) logOut_->setVisible(true);
    if (gun_) gun_->setVisible(true);
    // Reached only in the logged-in look; a spinner still waiting is left alone while the state is
    // below 2.
    removeChildByTag(kTagConnecting, true);
}

void MainMenuLayer::connectTimeOut(NSObject*) {
    if (faceBook_) faceBook_->setIsEnabled(true);
}

void MainMenuLayer::faceBook() { FaceBook::getSingleton()->faceBook(); }

void MainMenuLayer::connect() {
    faceBook();
    // Blocks a second request while one is running; changeMenu or connectTimeOut lifts it.
    if (faceBook_) faceBook_->setIsEnabled(false);
    if (FBConnectLayer* wait = FBConnectLayer::node<FBConnectLayer>()) {
        wait->setPosition(animation_ ? animation_->getPositionWithFileName("#zcd_connect_a.png") : CGPointZero);
        // The tag is what lets changeMenu find and remove the spinner without a pointer to it.
        addChild(wait, kPopUpZ, kTagConnecting);
    }
}

void MainMenuLayer::logOut() {
    faceBook();
    // Reads the state as the wrapper left it on return, without waiting for a notification.
    changeMenu();
}

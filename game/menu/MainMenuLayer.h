// The title menu the menu hub shows in mode 0: the animated title screen of "zhucaidan.json" (its
// "-iphone5" twin on a 568-point window) with the play button (to the world map), the help button (the help
// pages), the sound and music switches, and the social connect and logout buttons of the friends wrapper.
//
//   MenuScene* hub = …;  hub->addChild(MainMenuLayer::node());   // the hub's parent calls come from here
//
// A backdrop picture stands behind the animation from the first frame. The buttons stand in the animation's
// holders of their names, so the animation moves them. `menu` holds
// play, help, sound and music in that order; the connect and logout buttons are built and switched but in
// no menu, so the title screen shows neither (the animation places no menu items of its own). 2.5 s after
// creation the music starts with the "gamestar-play.plist" sparkle, and every 2.5 s a "gamestar-list1.plist"
// sparkle comes and goes, at the files' positions (44 points higher on a 568-point window). Every creation
// starts two bulletin exchanges: the bulletins (method 1), then the redeem-button permission (method 5).
#pragma once

#include <string>
#include <vector>

#include <cstdint>

#include "ui/PopLayerParent.h"
#include "menu/MenuLayerParents.h"
#include "nodes/CCLayer.h"

class AeAnimation;
class BubbleMenuItem;
class CCMenu;
class CCMenuItem;
class CCMenuItemSprite;
class CCMenuItemToggle;
class CheatSprite;

class MainMenuLayer : public CCLayer, public PopLayerParent {
public:
    enum : int32_t { kTagSound = 1159, kTagMusic = 1160, kTagConnecting = 2000 };
    static constexpr int kParticleZ = 10, kPopUpZ = 11, kBulletinZ = 99;
    static constexpr float kMusicDelay = 2.5f, kSparkleEvery = 2.5f, kTallRise = 44.0f;
    static constexpr const char* kAnimation = "zhucaidan.json";
    static constexpr const char* kBackdrop = "zcd_bg.png";
    static constexpr const char* kPlaySparkle = "gamestar-play.plist";
    static constexpr const char* kListSparkle = "gamestar-list1.plist";

    static MainMenuLayer* node() { return obelCreate<MainMenuLayer>(); }
    bool init() override;
    // Starts decoding, on worker threads, the archive pictures the title menu shows (ArchiveExtensions.h), so
    // that building it only uploads them; the keys started are appended to `keys`.
    static void prefetchPictures(std::vector<std::string>* keys);
    ~MainMenuLayer() override;

    // The help pages closed: the buttons take touches again.
    void confirm(NSObject* popup) override;
    // Target of both switches: the tag tells which (kTagSound, else the music); index 0 is on.
    void soundMusicCallBack(NSObject* sender);
    // The connect or the logout look from the friends wrapper's state.
    void changeMenu(NSObject* notification = nullptr);
    // The connecting spinner timed out: connect may be pressed again.
    void connectTimeOut(NSObject* notification = nullptr);
    // Asks the friends wrapper to log in or out.
    void faceBook();

    CCMenu* menu() const { return menu_; }
    CCMenuItem* playItem() const { return play_; }
    CCMenuItem* helpItem() const { return help_; }
    CCMenuItemToggle* soundToggle() const { return sound_; }
    CCMenuItemToggle* musicToggle() const { return music_; }
    CCMenuItemSprite* connectItem() const { return faceBook_; }
    CCMenuItemSprite* logOutItem() const { return logOut_; }
    CheatSprite* gun() const { return gun_; }
    AeAnimation* animation() const { return animation_; }

    // Where a caption stands inside its button: the button's half size plus the caption's start position
    // less the button's in the animation.
    static CGPoint captionPosition(CGSize button, CGPoint buttonStart, CGPoint captionStart);

private:
    void initInterface();
    void addSparkle(const char* file, bool autoRemove);
    void openHelp();
    void connect();
    void logOut();

    CCMenu* menu_ = nullptr;  // a child
    CCMenuItem* play_ = nullptr;
    CCMenuItem* help_ = nullptr;
    CCMenuItemToggle* sound_ = nullptr;
    CCMenuItemToggle* music_ = nullptr;
    Ref<CCMenuItemSprite> faceBook_;  // in no menu: placed by nothing
    Ref<CCMenuItemSprite> logOut_;
    CheatSprite* gun_ = nullptr;  // placed by the animation
    AeAnimation* animation_ = nullptr;  // the played animation (its layer is a child)
    Ref<AeAnimation> animationRef_;
};

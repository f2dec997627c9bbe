/*
 * Draws an animated title by re-rendering plain sprites into its own texture. The sprites are not
 * children: init retains them, redraw visits them by hand, and the destructor releases them. init
 * first bakes the whole title into one picture, then update moves through three steps held in
 * step_: wipe, light sweep, and an endless breathing of the back light. The first two steps draw
 * the baked picture through the mask, the last draws its three parts directly.
 */
#include "menu/Title.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "director/CCDirector.h"
#include "menu/MenuFrames.h"
#include "platform/GL.h"
#include "sprites/CCSprite.h"

namespace {

// An "image.ar" member of the title, its "-hd" twin at a content scale of 2.
CCSprite* titleArchiveSprite(const char* stem) {
    const bool hd = CCDirector::sharedDirector()->contentScaleFactor() == 2;
    const std::string name = std::string(stem) + (hd ? "-hd.png" : ".png");
    return spriteWithArchName<CCSprite>(name, resourceArchivePath("image.ar"));
}

// Retains the sprite so that it outlives the autorelease pool; null passes through, which lets
// init test the result afterwards.
CCSprite* held(CCSprite* s) {
    if (s) s->retain();
    return s;
}

}  // namespace

bool Title::init() {
    const float scale = CCDirector::sharedDirector()->contentScaleFactor();
    bghighlight_ = held(titleArchiveSprite("backlight"));
    if (!bghighlight_) return false;
    w_ = bghighlight_->contentSize().width * scale;
    h_ = bghighlight_->contentSize().height * scale;
    bghighlight_->setPosition(ccp(w_ / 2, h_ / 2));
    // The baked picture gets the same low opacity at which the breathing starts, so the change
    // from step 1 to step 2 shows no jump in brightness.
    bghighlight_->setOpacity(kBreathLow);
    bg_ = held(menuSprite("back.png"));
    bg_->setPosition(ccp(w_ / 2, h_ / 2 - kBackDrop));
    label_ = held(menuSprite("title.png"));
    label_->setPosition(ccp(w_ / 2, h_ / 2 + kTitleRise));
    const int wi = static_cast<int>(std::floor(w_)), hi = static_cast<int>(std::floor(h_));
    // The title picture: back, back light and title drawn once into a texture of their own.
    CCRenderTexture* mix = CCRenderTexture::renderTextureWithWidth(wi, hi);
    if (!mix) return false;
    mix->beginWithClear(0, 0, 0, 0);
    bg_->visit();
    bghighlight_->visit();
    label_->visit();
    mix->end();
    mixSprite_ = held(CCSprite::spriteWithTexture(mix->texture()));
    // A render texture's content is stored upside down for a sprite, hence the flip.
    mixSprite_->setFlipY(true);
    mixSprite_->setPosition(ccp(w_ / 2, h_ / 2));
    mask_ = held(menuSprite("titleMask.png"));
    mask_->setPosition(ccp(-w_ / 2, h_ / 2));
    mask_->setScaleY(h_);
    highLight_ = held(titleArchiveSprite("titleLight"));
    highLight_->setPosition(ccp(0, h_ / 2));
    highLight_->setScaleY(2 * h_);
    highLight_->setRotation(kSweepAngle);
    mask_->setBlendFunc({GL_ONE, GL_ZERO});
    mixSprite_->setBlendFunc({GL_DST_ALPHA, GL_ZERO});
    highLight_->setBlendFunc({GL_DST_ALPHA, GL_ONE});
    // The title's own texture must exist before the first redraw, which leaves it showing the
    // wipe's starting state until update runs.
    if (!initWithWidth(wi, hi, kCCTexture2DPixelFormat_RGBA8888)) return false;
    redraw({mask_, mixSprite_});
    scheduleUpdate();
    return true;
}

Title::~Title() {
    // init can return early, so some of these may still be null.
    for (CCSprite* s : {bg_, bghighlight_, label_, mask_, highLight_, mixSprite_})
        if (s) s->release();
}

void Title::redraw(std::initializer_list<CCSprite*> sprites) {
    beginWithClear(0, 0, 0, 0);
    // The order counts: the mask writes the alpha by which the picture, and after it the light,
    // are multiplied.
    for (CCSprite* s : sprites) s->visit();
    end();
}

void Title::update(float dt) {
    if (step_ == 0) {
        mask_->setPosition(ccp(mask_->position().x + kWipeSpeed * dt, mask_->position().y));
        redraw({mask_, mixSprite_});
        // The mask travels w_ pixels, from -w_ / 2 to w_ / 2: about 0.8 seconds for a width of
        // 640. The last step may overshoot, so it is set back to the exact centre for the redraws
        // that follow.
        if (mask_->position().x >= w_ / 2) {
            mask_->setPosition(ccp(w_ / 2, h_ / 2));
            step_ = 1;
        }
    } else if (step_ == 1) {
        highLight_->setPosition(ccp(highLight_->position().x + kSweepSpeed * dt, highLight_->position().y));
        redraw({mask_, mixSprite_, highLight_});
        if (highLight_->position().x >= w_) {
            step_ = 2;
            blinkAdd_ = 2;
        }
    } else {
        // Computed as int because a uint8_t would wrap: 254 + 2 gives 256, which is cut to 255 and
        // turns the direction. The change is 2 per update, whatever dt is.
        int opacity = bghighlight_->opacity() + blinkAdd_;
        if (opacity >= kBreathHigh) {
            opacity = kBreathHigh;
            blinkAdd_ = -2;
        } else if (opacity <= kBreathLow) {
            opacity = kBreathLow;
            blinkAdd_ = 2;
        }
        bghighlight_->setOpacity(static_cast<uint8_t>(opacity));
        redraw({bg_, bghighlight_, label_});
    }
}

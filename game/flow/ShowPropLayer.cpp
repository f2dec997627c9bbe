/*
 * Builds the whole display during init. The prop choice is read from the settings, then each
 * chosen prop's picture and glow replace the placeholder layers of one animation, which starts at
 * once. Each early exit leaves the wait time at 0, so a caller that waits for it goes straight on.
 */
#include "flow/ShowPropLayer.h"

#include <cstdio>

#include "ui/CheatSprite.h"
#include "app/GamePropInfo.h"
#include "app/MorvantSettingEngine.h"
#include "support/NSNumber.h"

namespace {
// The pictures of the six start props, in the order of the choice's flags.
constexpr const char* kPropPictures[ShowPropLayer::kPropCount] = {
    "kajm_djxz_ycsj.png", "kajm_djxz_gjjy.png", "kajm_djxz_qsjm.png",
    "kajm_djxz_wldz.png", "kajm_djxz_zzbj.png", "kajm_djxz_zqpp.png",
};
}  // namespace

bool ShowPropLayer::init() {
    if (!CCLayerColor::initWithColor(ccc4(0, 0, 0, kVeilAlpha))) return false;
    GamePropInfo* info = MorvantSettingEngine::sharedEngine()->gamePropInfo();
    propArray_ = info ? info->getSelectArray() : nullptr;
    // Without prop info the count is 0, so the layer is still created but shows only its veil.
    selectCount_ = info ? info->getSelectCount() : 0;
    initInterface();
    return true;
}

CCSprite* ShowPropLayer::getSpriteWithIndex(int index) {
    // Indexes count from 1 and the table from 0: index 6 reads entry 5.
    if (index >= 1 && index <= kPropCount) return CheatSprite::spriteWithFile(kPropPictures[index - 1]);
    return CCSprite::node<CCSprite>();
}

void ShowPropLayer::initInterface() {
    // Nothing chosen: nothing to show (the level scene makes no display then).
    if (selectCount_ == 0 || !propArray_) return;
    animation_ = AeAnimation::animationWithJsonFile(aeAnimationPath("gmdj_show.json"));
    if (!animation_) return;
    addChild(animation_->layer());
    int slot = firstSlotForCount(selectCount_);
    bool placed = false;
    const std::size_t flags = propArray_->count();
    // Bounded by the picture table as well as the array, so a longer array cannot ask for a
    // seventh picture.
    for (std::size_t i = 0; i < flags && i < static_cast<std::size_t>(kPropCount); ++i) {
        auto* flag = dynamic_cast<NSNumber*>(propArray_->objectAtIndex(i));
        // An entry that is not a number counts as not chosen. Skipped props use up no slot: with
        // flags 0 and 3 set, prop 1 goes to slot 2 and prop 4 to slot 3.
        if (!flag || !flag->boolValue()) continue;
        char holder[48];
        std::snprintf(holder, sizeof holder, "#kajm_djxz_zqpp%d.png", slot);
        animation_->replaceSpriteWithFileName(getSpriteWithIndex(static_cast<int>(i) + 1), holder);
        std::snprintf(holder, sizeof holder, "#tilizhi_guang%d.png", slot);
        animation_->replaceSpriteWithFileName(CheatSprite::spriteWithFile("tilizhi_guang.png"), holder);
        placed = true;
        ++slot;
    }
    animation_->playWithAutoRemove(true);
    // A count above 0 with no flag set still plays the animation, but nobody waits for it.
    if (placed) waitTime_ = animation_->endPoint();
}

/*
 * Builds a marker sprite from a frame name and ties its last child's particle colour to the
 * sprite's opacity.
 */
#include "menu/AllFateSprite.h"

#include "menu/MenuFrames.h"
#include "particles/CCParticleSystem.h"
#include "sprites/CCSpriteFrame.h"
#include "support/CCArray.h"

AllFateSprite* AllFateSprite::spriteWithFrameName(const std::string& name) {
    CCSpriteFrame* frame = menuSpriteFrame(name);
    // A missing frame falls back to initialising without a texture.
    return obelCreate<AllFateSprite>([&](AllFateSprite* s) { return frame ? s->initWithSpriteFrame(frame) : s->initWithTexture(nullptr); });
}

void AllFateSprite::setOpacity(uint8_t opacity) {
    CCSprite::setOpacity(opacity);
    CCArray* kids = children();
    if (!kids || kids->count() == 0) return;
    // Child order matters: a particle system followed by another child is skipped.
    if (auto* particles = dynamic_cast<CCParticleSystem*>(kids->lastObject()))
        particles->setStartColor(ccColor4F{1, 1, 1, opacity != 0 ? 1.0f : 0.0f});
}

// The glowing marker of the level grid: a sprite whose opacity also shows or hides the particles of its
// last child (a particle system), so the marker's glitter comes and goes with it.
//
//   AllFateSprite* m = AllFateSprite::spriteWithFrameName("magic-levelsel.png");
//   m->addChild(particles, -1);
//   m->setOpacity(0);      // the particles' start colour goes to alpha 0 as well
#pragma once

#include <string>

#include "sprites/CCSprite.h"

class AllFateSprite : public CCSprite {
public:
    // A marker of a menu picture (frame cache, else "image.ar").
    static AllFateSprite* spriteWithFrameName(const std::string& name);

    // Its own opacity, then the start colour of the last child when that is a particle system: white with
    // alpha 1 when the opacity is not 0, else alpha 0.
    void setOpacity(uint8_t opacity) override;
};

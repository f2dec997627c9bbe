/*
 * Makes one bubble picture from a direction and a pressed state, then lays the same caption over
 * it at an offset that depends on the direction alone.
 */
#include "menu/StartCell.h"

#include "menu/MenuFrames.h"
#include "sprites/CCSpriteFrame.h"

std::string StartCell::imageName(int direction, bool active) {
    // Any direction other than kDown gets the upward pictures, here and in captionOffset.
    if (direction == kDown) return active ? "ksb1anxia-levelsel.png" : "ksb1-levelsel.png";
    return active ? "ksb2anxia-levelsel.png" : "ksb2-levelsel.png";
}

CGPoint StartCell::captionOffset(int direction) {
    return direction == kDown ? CGPoint(-0.2f, 4.48f) : CGPoint(0.79f, -4.655f);
}

bool StartCell::initWithDirection(int direction, bool active) {
    _direction = direction;
    _active = active;
    CCSpriteFrame* frame = menuSpriteFrame(imageName(direction, active));
    // Without a frame the cell starts with no texture, so the caption can still be added.
    if (!(frame ? initWithSpriteFrame(frame) : initWithTexture(nullptr))) return false;
    CCSprite* caption = menuSprite("ksb-levelsel.png");
    const CGSize size = contentSize();
    const CGPoint off = captionOffset(direction);
    caption->setPosition(CGPoint(size.width / 2 + off.x, size.height / 2 + off.y));
    addChild(caption);
    return true;
}

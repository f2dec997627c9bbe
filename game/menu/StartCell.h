// The start button's pictures of the level grid: a bubble standing above a level (direction 1) or hanging
// below it (direction 0), plain or pressed, with the caption picture on it.
//
//   CCSprite* normal = StartCell::downStartCell();
//   CCSprite* pressed = StartCell::downStartCellActive();
#pragma once

#include <string>

#include "sprites/CCSprite.h"

class StartCell : public CCSprite {
public:
    enum : int { kUp = 0, kDown = 1 };

    static StartCell* downStartCell() { return make(kDown, false); }
    static StartCell* downStartCellActive() { return make(kDown, true); }
    static StartCell* upStartCell() { return make(kUp, false); }
    static StartCell* upStartCellActive() { return make(kUp, true); }

    virtual bool initWithDirection(int direction, bool active);

    // The picture of a direction and pressed state.
    static std::string imageName(int direction, bool active);
    // Where the caption sits from the picture's centre.
    static CGPoint captionOffset(int direction);

    int direction() const { return _direction; }
    bool active() const { return _active; }

private:
    static StartCell* make(int direction, bool active) {
        return obelCreate<StartCell>([&](StartCell* c) { return c->initWithDirection(direction, active); });
    }
    int _direction = kDown;
    bool _active = false;
};

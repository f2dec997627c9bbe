// What the flip actions talk to: an object that can be mirrored horizontally and vertically (sprites).
#pragma once

class CCFlippable {
public:
    virtual ~CCFlippable() = default;
    virtual void setFlipX(bool flip) = 0;
    virtual void setFlipY(bool flip) = 0;
};

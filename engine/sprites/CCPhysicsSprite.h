// A sprite meant to follow a physics body: it rewrites its quad on every batch draw (it is always
// dirty), and keeps whether the body's rotation is to be ignored. No physics binding exists here; the
// class keeps only these two behaviours.
#pragma once

#include "sprites/CCSprite.h"

class CCPhysicsSprite : public CCSprite {
public:
    bool dirty() const override { return true; }

    bool ignoreBodyRotation() const { return _ignoreBodyRotation; }
    void setIgnoreBodyRotation(bool ignore) { _ignoreBodyRotation = ignore; }

private:
    bool _ignoreBodyRotation = false;
};

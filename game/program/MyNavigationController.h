// The window's root view controller: a navigation controller (bar hidden) whose root is the engine's
// director, and the director's delegate. The director's first projection, when the GL view is first laid
// out, starts the game's first scene; later projections (a turn between the two portrait orientations, a
// resized window) find a scene running and change nothing.
#pragma once

#include <cstdint>

#include "director/CCDirector.h"
#include "overlay/UIWindow.h"

class MyNavigationController : public UINavigationController, public CCDirectorDelegate {
public:
    // Portrait and portrait upside down, on every device.
    uint32_t supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(int32_t orientation) const override;
    // CCDirectorDelegate: runs a new PreLoadingScene when the director has no running scene.
    void directorDidReshapeProjection(CCDirector* director) override;
    // The director asks too (the same answer).
    bool shouldAutorotateToInterfaceOrientation(int orientation) override { return isPortrait(orientation); }
    // Portrait (1) or portrait upside down (2).
    static bool isPortrait(int32_t orientation);

protected:
    // The first scene (tests record it in place of the real one).
    virtual CCScene* makeFirstScene();
};

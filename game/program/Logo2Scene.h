// The maker's logo between the launch image and the main menu: shown for half a second after the scene
// entered, then the menu scene replaces it.
//
//   CCDirector::sharedDirector()->replaceScene(Logo2Scene::node());
#pragma once

#include "nodes/CCLayer.h"
#include "nodes/CCScene.h"

class Logo2Scene : public CCScene {
public:
    static constexpr float kLogoTime = 0.5f;

    template <class T = Logo2Scene>
    static T* node() { return obelCreate<T>(); }
    // Adds a Logo2Layer and waits kLogoTime before the menu.
    void onEnter() override;
};

// The logo at the window's centre: "velmora-568h@2x.png" on 568-point windows, else "velmora.png".
class Logo2Layer : public CCLayer {
public:
    template <class T = Logo2Layer>
    static T* node() { return obelCreate<T>(); }
    bool init() override;
};

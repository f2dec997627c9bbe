// The maker's logo between the launch image and the main menu: shown for half a second after the scene
// entered, then the menu scene replaces it. Work given to `setWhileShown` runs once, in the frame after the
// logo is first drawn: the half second is counted in frame time, so however long that work takes passes
// inside it (the launch scene's world-map warm-up runs there). From the frame after that, the title menu's
// pictures decode on worker threads.
//
//   Logo2Scene* logo = Logo2Scene::node();
//   logo->setWhileShown([] { warmUp(); });
//   CCDirector::sharedDirector()->replaceScene(logo);
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "nodes/CCLayer.h"
#include "nodes/CCScene.h"

class Logo2Scene : public CCScene {
public:
    static constexpr float kLogoTime = 0.5f;

    template <class T = Logo2Scene>
    static T* node() { return obelCreate<T>(); }
    // Adds a Logo2Layer, waits kLogoTime before the menu, and runs the work while shown in its first update.
    void onEnter() override;
    // Forgets, in the frame after, the menu's pictures decoded ahead that the menu did not take (it enters
    // in the same frame, after this).
    void onExit() override;
    ~Logo2Scene() override;
    void setWhileShown(std::function<void()> work) { whileShown_ = std::move(work); }
    // Texture keys of the title menu's pictures being decoded ahead while the logo shows.
    const std::vector<std::string>& prefetched() const { return prefetched_; }

private:
    void prefetchMenuPictures();

    std::function<void()> whileShown_;
    std::vector<std::string> prefetched_;
};

// The logo at the window's centre: "velmora-568h@2x.png" on 568-point windows, else "velmora.png".
class Logo2Layer : public CCLayer {
public:
    template <class T = Logo2Layer>
    static T* node() { return obelCreate<T>(); }
    bool init() override;
    // The logo's bundle picture for the window's height.
    static const char* pictureName();
};

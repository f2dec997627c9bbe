/*
 * Builds scenes that show a single pop-up over a plain gradient sky. The public functions pass
 * `houseHost` a builder, not a finished node. The scene keeps it and calls it on entering, so the
 * pop-up does not exist until then.
 */
#include "harness/HouseHost.h"

#include <functional>

#include "director/CCDirector.h"
#include "meta/HousePopups.h"
#include "nodes/CCLayer.h"
#include "nodes/CCScene.h"

namespace harness {

namespace {

constexpr int kHousePopupZ = 100;
constexpr int kFloorOfferPrice = 800;

// A sky scene that adds its pop-up the first time it enters.
class HouseHostScene : public CCScene {
public:
    std::function<CCNode*()> make;
    void onEnter() override {
        CCScene::onEnter();
        if (!make) return;
        // Emptied before the call, so entering again adds no second pop-up; the explicit null is
        // needed because a moved-from std::function may still hold a target.
        auto build = std::move(make);
        make = nullptr;
        if (CCNode* popup = build()) addChild(popup, kHousePopupZ);
    }
};

CCScene* houseHost(std::function<CCNode*()> make) {
    HouseHostScene* scene = obelCreate<HouseHostScene>();
    if (!scene) return nullptr;
    // The palette's dusk sky, lighter at the top.
    scene->addChild(CCLayerGradient::layerWithColor(ccc4(0x3D, 0x6F, 0xA8, 255), ccc4(0x1B, 0x25, 0x50, 255)));
    scene->make = std::move(make);
    return scene;
}

}  // namespace

CCScene* nameInputHostScene() {
    return houseHost([]() -> CCNode* { return InputNameLayer::node(); });
}

CCScene* housePopupHostScene(const std::string& kind) {
    if (kind == "open") return houseHost([]() -> CCNode* { return OpenHouseCellLayer::layerWithPrice(kFloorOfferPrice); });
    if (kind == "lock") return houseHost([]() -> CCNode* { return LockCellHelp::layerWithCellNumber(3); });
    if (kind == "ready")
        return houseHost([]() -> CCNode* {
            PopHelp* bubble = PopHelp::houseCanOpenHelp();
            // A null here leaves the scene running with the sky alone.
            if (!bubble) return nullptr;
            const CGSize win = CCDirector::sharedDirector()->winSize();
            bubble->setPosition(ccp(win.width / 2, win.height / 2));
            return bubble;
        });
    // An unknown kind yields no scene at all, so callers must check for null.
    return nullptr;
}

}  // namespace harness

#include "harness/LivesHost.h"

#include "menu/CountDownLayer.h"
#include "nodes/CCLayer.h"
#include "nodes/CCScene.h"

namespace harness {

CCScene* livesHostScene() {
    CCScene* scene = CCScene::node();
    // The palette's dusk sky, lighter at the top.
    scene->addChild(CCLayerGradient::layerWithColor(ccc4(0x3D, 0x6F, 0xA8, 255), ccc4(0x1B, 0x25, 0x50, 255)));
    CountDownLayer* counter = CountDownLayer::node();
    scene->addChild(counter);
    counter->addLifeLayer();
    return scene;
}

}  // namespace harness

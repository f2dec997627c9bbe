// Clouds from the controller's side: a cloud of colour 1 ("im19_1.png") with its top picture
// ("im19_0.png"), played in the "im24.json" animation (the cloud as its node "3", the top as its node "2")
// whose layer is added at z 10, drifting and changing colour every 10 s, kept in the cloud list. The
// animation's layer sits at the controller's origin with both pictures at the point, so the drift runs in
// window coordinates. Without the file (or its nodes) the layer still holds both pictures.
#include "anim/AeAnimation.h"
#include "play/Cloud.h"
#include "play/GameLayer.h"

void GameLayer::addCloudWithPos(CGPoint position) {
    Cloud* cloud = Cloud::cloudWithFile("im19_1.png", 1);
    if (!cloud) return;
    CCSprite* top = CCSprite::spriteWithFile("im19_0.png");
    Ref<AeAnimation> appear = AeAnimation::animationWithJsonFile(aeSingleAnimationPath("im24.json"));
    CCNode* holder = appear ? static_cast<CCNode*>(appear->layer()) : nullptr;
    if (!holder) holder = CCNode::node();
    addChild(holder, kZCloud);
    if (appear) {
        appear->spritesDictionary()->setObject(cloud, aeIndexKey(kCloudAnimationNode));
        if (top) appear->spritesDictionary()->setObject(top, aeIndexKey(kCloudTopAnimationNode));
        appear->playWithAutoRemove(false);
    }
    if (!cloud->parent()) holder->addChild(cloud);
    cloud->setPosition(position);
    if (top) {
        if (!top->parent()) holder->addChild(top);
        top->setPosition(cloud->position());
        cloud->setTopCloud(top);
    }
    cloud->letCloudMove();
    cloud->setMutable();
    if (!cloudArray_) cloudArray_ = CCArray::array();
    cloudArray_->addObject(cloud);
}

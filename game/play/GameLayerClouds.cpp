// Clouds from the controller's side: a cloud of colour 1 ("im19_1.png") with its top picture
// ("im19_0.png"), both in one holder node added at z 10, drifting and changing colour every 10 s, kept in
// the cloud list. The holder stands in for the appear animation's layer until the animation player exists;
// it sits at the layer's origin with both pictures at the point, so the drift runs in window coordinates.
#include "play/Cloud.h"
#include "play/GameLayer.h"

void GameLayer::addCloudWithPos(CGPoint position) {
    Cloud* cloud = Cloud::cloudWithFile("im19_1.png", 1);
    if (!cloud) return;
    CCSprite* top = CCSprite::spriteWithFile("im19_0.png");
    CCNode* holder = CCNode::node();
    cloud->setPosition(position);
    holder->addChild(cloud);
    if (top) {
        top->setPosition(position);
        holder->addChild(top);
        cloud->setTopCloud(top);
    }
    addChild(holder, kZCloud);
    cloud->letCloudMove();
    cloud->setMutable();
    if (!cloudArray_) cloudArray_ = CCArray::array();
    cloudArray_->addObject(cloud);
}

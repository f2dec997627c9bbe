// Balloons, from the controller's side: a flight of fifteen new balloons, or the saved ones of a restored
// level (a dictionary that cannot make a balloon is skipped), each at z 20 with the controller as its remove
// delegate; a balloon that has left is dropped from the list.
#include "play/Balloon.h"
#include "play/GameLayer.h"
#include "support/NSDictionary.h"

namespace {
constexpr int kBalloonsPerFlight = 15;
}

void GameLayer::addBalloonWithArray(CCArray* saved) {
    if (!balloonArray_) balloonArray_ = CCArray::arrayWithCapacity(20);
    auto add = [this](Balloon* b) {
        if (!b) return;
        b->setDelegate(this);
        addChild(b, kZBalloon);
        balloonArray_->addObject(b);
    };
    if (!saved) {
        for (int i = 0; i < kBalloonsPerFlight; ++i) add(Balloon::balloon());
        return;
    }
    for (NSObject* o : *saved) add(Balloon::balloonWithSaveDic(dynamic_cast<NSDictionary*>(o)));
}

void GameLayer::didBalloonRemove(Balloon* balloon) {
    if (balloonArray_ && balloon) balloonArray_->removeObject(balloon);
}

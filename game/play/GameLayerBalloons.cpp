// Balloons, from the controller's side: releasing a flight of new balloons or rebuilding saved ones, and
// forgetting a balloon that has left. Least form until the balloon pieces exist: no balloons are made.
#include "play/GameLayer.h"

void GameLayer::addBalloonWithArray(CCArray*) {}

void GameLayer::didBalloonRemove(Balloon*) {}

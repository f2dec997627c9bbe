// Clouds from the controller's side. Least form until the cloud piece exists: no cloud is made.
#include "play/GameLayer.h"

void GameLayer::addCloudWithPos(CGPoint) {}

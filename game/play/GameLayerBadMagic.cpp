// Bad magic balls and the field specials: what a shot touching a bad ball sets off, and the fog and
// freeze attacks.
#include "play/GameLayer.h"
#include "play/NodeContainer.h"
#include "play/ObelNode.h"

bool GameLayer::doInBallBadMagic(ObelNode*, NodeContainer*) { return false; }

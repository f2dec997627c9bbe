// Insertion: a hit ball put into its chain and animated to its place while the balls ahead make room;
// then it acts (match or effect). Least form until shooting exists: nothing is ever inserted.
#include "play/GameLayer.h"

void GameLayer::doBulletIntoPath(NodeContainer*, ObelNode*) {}

bool GameLayer::processBulletInsertAction(ObelNode*, NodeContainer*) { return true; }

void GameLayer::updateInsertingBullet() { insertingBullet = nullptr; }

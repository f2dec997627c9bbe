/*
 * Keeps the game in portrait and starts its first scene from the director's projection callback
 * whenever that finds no scene running.
 */
#include "program/MyNavigationController.h"

#include "program/PreLoadingScene.h"

uint32_t MyNavigationController::supportedInterfaceOrientations() const {
    return UIInterfaceOrientationMaskPortrait | UIInterfaceOrientationMaskPortraitUpsideDown;
}

bool MyNavigationController::isPortrait(int32_t orientation) {
    return orientation == UIInterfaceOrientationPortrait || orientation == UIInterfaceOrientationPortraitUpsideDown;
}

bool MyNavigationController::shouldAutorotateToInterfaceOrientation(int32_t orientation) const {
    return isPortrait(orientation);
}

void MyNavigationController::directorDidReshapeProjection(CCDirector* director) {
    // `runWithScene` is for an empty director; without this test a later projection would start
    // the game over.
    if (!director || director->runningScene()) return;
    if (CCScene* scene = makeFirstScene()) director->runWithScene(scene);
}

CCScene* MyNavigationController::makeFirstScene() { return PreLoadingScene::node(); }

/*
 * Answers rotation requests with the same portrait test the navigation controller uses.
 */
#include "program/RootViewController.h"

#include "program/MyNavigationController.h"

bool RootViewController::shouldAutorotateToInterfaceOrientation(int32_t orientation) const {
    return MyNavigationController::isPortrait(orientation);
}

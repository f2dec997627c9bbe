/*
 * Allows rotation only to the orientations that MyNavigationController::isPortrait accepts.
 */
#include "app/RootViewController.h"

#include "app/MyNavigationController.h"

bool RootViewController::shouldAutorotateToInterfaceOrientation(int32_t orientation) const {
    return MyNavigationController::isPortrait(orientation);
}

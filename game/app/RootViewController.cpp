#include "app/RootViewController.h"

bool RootViewController::shouldAutorotateToInterfaceOrientation(int32_t orientation) const {
    return orientation == UIInterfaceOrientationPortrait || orientation == UIInterfaceOrientationPortraitUpsideDown;
}

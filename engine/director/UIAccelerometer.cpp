/*
 * Builds the one shared accelerometer on first use.
 */
#include "director/UIAccelerometer.h"

UIAccelerometer* UIAccelerometer::sharedAccelerometer() {
    static UIAccelerometer shared;
    return &shared;
}

/*
 * Hands out one shared accelerometer object, built on the first call.
 */
#include "platform/UIAccelerometer.h"

UIAccelerometer* UIAccelerometer::sharedAccelerometer() {
    static UIAccelerometer shared;
    return &shared;
}

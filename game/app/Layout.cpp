/*
 * Chooses each fixed y from the director's current window height, asked anew every call.
 */
#include "app/Layout.h"

#include "director/CCDirector.h"

bool isTallScreen() { return CCDirector::sharedDirector()->winSize().height == 568.0f; }

float Y(float y480, float y568) { return isTallScreen() ? y568 : y480; }

CGPoint iphone5Point(float x, float y) { return CGPointMake(x, Y(y)); }

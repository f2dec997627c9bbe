/*
 * Gives the shared globals their starting values: unscaled, with nothing drawn.
 */
#include "support/ccGlobals.h"

float ccContentScale = 1.0f;
unsigned long ccDrawCallCount = 0;

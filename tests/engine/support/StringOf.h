// An NSString of a C string, for short test tables.
#pragma once

#include "support/NSString.h"

inline NSString* S(const char* s) { return NSString::stringWithUTF8String(s); }

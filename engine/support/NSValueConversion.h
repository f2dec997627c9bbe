// Foundation's value conversions on an object read from a property list or JSON: a number and a
// numeric string convert alike ("12abc" reads as 12), anything else (nil included) reads as 0 / NO /
// the empty string. Readers of data files use these instead of casting themselves.
//
//   float life = ccFloatValue(dict->objectForKey("particleLifespan"));
#pragma once

#include <string>

class NSObject;

float ccFloatValue(const NSObject* o);
int ccIntValue(const NSObject* o);
long long ccLongLongValue(const NSObject* o);
bool ccBoolValue(const NSObject* o);
// The text of a string; the empty string for anything else.
std::string ccStringValue(const NSObject* o);
// Whether the object is a number or a string (a value that converts), not nil or a container.
bool ccIsScalarValue(const NSObject* o);

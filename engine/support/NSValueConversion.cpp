/*
 * Converts loosely typed objects to plain values by testing their class at run time. Each numeric
 * reader tries NSNumber first, then NSString, and otherwise answers zero or false. A null object
 * fails every dynamic_cast, so it takes that same last path without a check of its own.
 */
#include "support/NSValueConversion.h"

#include "support/NSNumber.h"
#include "support/NSString.h"

float ccFloatValue(const NSObject* o) {
    if (auto* n = dynamic_cast<const NSNumber*>(o)) return n->floatValue();
    if (auto* s = dynamic_cast<const NSString*>(o)) return s->floatValue();
    return 0.f;
}

int ccIntValue(const NSObject* o) {
    if (auto* n = dynamic_cast<const NSNumber*>(o)) return n->intValue();
    if (auto* s = dynamic_cast<const NSString*>(o)) return s->intValue();
    return 0;
}

long long ccLongLongValue(const NSObject* o) {
    if (auto* n = dynamic_cast<const NSNumber*>(o)) return n->longLongValue();
    if (auto* s = dynamic_cast<const NSString*>(o)) return s->longLongValue();
    return 0;
}

bool ccBoolValue(const NSObject* o) {
    if (auto* n = dynamic_cast<const NSNumber*>(o)) return n->boolValue();
    if (auto* s = dynamic_cast<const NSString*>(o)) return s->boolValue();
    return false;
}

std::string ccStringValue(const NSObject* o) {
    // Numbers are not formatted as text here: an NSNumber gives the empty string.
    if (auto* s = dynamic_cast<const NSString*>(o)) return s->str();
    return {};
}

bool ccIsScalarValue(const NSObject* o) {
    return dynamic_cast<const NSNumber*>(o) != nullptr || dynamic_cast<const NSString*>(o) != nullptr;
}

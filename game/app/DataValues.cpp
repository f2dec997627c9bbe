/*
 * Checks the range while still in double, because narrowing a value beyond float's range is
 * undefined.
 */
#include "app/DataValues.h"

#include <cfloat>
#include <cmath>

#include "support/Value.h"

float definitionFloat(const Value& v) {
    const double d = v.doubleValue();
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return 0.0f;
    return static_cast<float>(d);
}

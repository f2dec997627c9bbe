// Level paths for the benchmarks that sample or play one: made in code, so no bundle is needed.
#pragma once

#include "support/Value.h"

namespace obelbench {

// A path snaking down the design space through `rows` turns, as chained cubic segments.
inline Value snake(double left, double right, int rows) {
    Value list = Value::array({Value::dictionary({{"x", 0}, {"y", 0}})});
    auto add = [&](double x, double y) { list.append(Value::dictionary({{"x", x}, {"y", y}})); };
    double y = 1000;
    const double dy = 900.0 / rows;
    add(left, y);
    for (int r = 0; r < rows; ++r) {
        const double from = r % 2 ? right : left, to = r % 2 ? left : right;
        add(from + (to - from) / 3, y + 10);
        add(from + 2 * (to - from) / 3, y - dy + 10);
        add(to, y - dy);
        y -= dy;
    }
    return list;
}

}  // namespace obelbench

// A node that counts the ticks of its timer: the contract tests schedule it and step the clock by hand.
#pragma once

#include "nodes/CCNode.h"

class TimedNode : public CCNode {
public:
    void tick(float) { ++ticks; }
    int ticks = 0;
};

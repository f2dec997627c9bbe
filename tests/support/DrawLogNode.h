#pragma once

// A node for tests of drawing order: its draw() appends its name to a log and may run a function of the
// test there; when asked, its destruction appends "~name".
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "nodes/CCNode.h"

namespace obeltest {

using DrawLog = std::vector<std::string>;

class DrawLogNode : public CCNode {
public:
    static DrawLogNode* make(DrawLog* log, std::string name, bool putOff = false) {
        auto* n = CCNode::node<DrawLogNode>();
        n->log = log;
        n->name = std::move(name);
        n->setDrawPutOff(putOff);
        return n;
    }
    ~DrawLogNode() override {
        if (log && logFreed) log->push_back("~" + name);
    }
    void draw() override {
        if (log) log->push_back(name);
        if (onDraw) onDraw();
    }
    DrawLog* log = nullptr;
    std::string name;
    bool logFreed = false;  // only where the test outlives the node's log
    std::function<void()> onDraw;
};

}  // namespace obeltest

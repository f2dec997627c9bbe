// Chains on level paths made in code: a straight path (or two), chains of balls with sprites, for the tests of
// the ball node and the chain container.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "HeadlessGL.h"
#include "KeyCoder.h"
#include "PlayTestSupport.h"
#include "TempAppHome.h"
#include "play/Ball.h"
#include "play/NodeContainer.h"
#include "play/ObelNode.h"
#include "support/NSData.h"
#include "support/NSKeyedArchiver.h"
#include "support/ccRandom.h"

namespace chaintest {

using namespace playtest;

using obeltest::KeyCoder;

class ChainTest : public PathTest {
protected:
    void SetUp() override {
        PathTest::SetUp();
        gl = obeltest::headlessGL();
        ObelNode::resetUniqueIDs();
    }
    void TearDown() override { ccResetRandomSource(); }

    // A straight horizontal path across the design space (about 1400 samples), with an optional second one
    // and a difficulty entry for level 0-1.
    MapReader* straightMap(bool twoPaths = false, const Value& entry = Value()) {
        Value file = Value::dictionary({{"path_count", twoPaths ? 2 : 1},
                                        {"anchor_points1", straight({{100, 500}, {400, 500}, {700, 500}})}});
        if (twoPaths) file.set("anchor_points2", straight({{100, 200}, {400, 200}, {700, 200}}));
        bool ok = false;
        Value difficulty;
        if (!entry.isNull()) difficulty = Value::dictionary({{"0-1", entry}});
        MapReader* m = readJSON(file, &ok, difficulty);
        EXPECT_TRUE(ok);
        return m;
    }

    NodeContainer* chainOn(MapReader* map, int32_t path = 1) {
        NodeContainer* c = NodeContainer::container();
        c->setPathName(path);
        c->setRelatedMap(map);
        return c;
    }

    // A ball of the colour appended at the rear of the chain, at the path index, with its sprites.
    ObelNode* addBall(NodeContainer* chain, int32_t color, int32_t index, bool withSprite = true) {
        ObelNode* n = ObelNode::nodeWithColor(color, color);
        place(n, index);
        n->setParentPath(chain);
        chain->insertNodeToTail(n);
        if (withSprite) {
            Ball* b = Ball::ballWithColor(color);
            n->setBody(b);
            n->setBodyShadow(BallShadow::ballShadow());
        }
        return n;
    }

    static void place(ObelNode* n, int32_t index) {
        n->setPostionIndexSmall(index * 10);
        n->changePositionIndex(index);
        n->setRealIndex(index);
    }

    template <class T>
    static T* roundTrip(NSObject* o) {
        NSData* d = NSKeyedArchiver::archivedDataWithRootObject(o);
        EXPECT_NE(d, nullptr);
        return d ? dynamic_cast<T*>(NSKeyedUnarchiver::unarchiveObjectWithData(d)) : nullptr;
    }

    TempAppHome home{bundle.dir()};  // the settings (start props) live below it
    std::unique_ptr<platform::GLContext> gl;
    AutoreleasePool pool;
};

}  // namespace chaintest

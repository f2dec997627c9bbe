// The board-piece tests: the content kit's bundle and sheets, a running scene, exact frames, scripted draws.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "ContentFixture.h"
#include "play/MapReader.h"
#include "support/ccRandom.h"

namespace boardtest {

// The value random() answers for a uniform draw of u (random() / 2^31 = u exactly for u a multiple of 2^-31).
inline long drawFor(double u) { return static_cast<long>(u * 2147483648.0); }

class BoardTest : public obeltest::ContentFixture {
protected:
    // The engine's random source answers these values in turn, then 0.
    void script(std::vector<long> values) {
        auto queue = std::make_shared<std::deque<long>>(values.begin(), values.end());
        ccSetRandomSource([queue] {
            if (queue->empty()) return 0L;
            long v = queue->front();
            queue->pop_front();
            return v;
        });
    }
    // A content level's paths, sampled.
    MapReader* level(int pack, int number) {
        MapReader* m = obelCreate<MapReader>([&](MapReader* r) { return r->initWithPack(pack, number); });
        EXPECT_TRUE(m && m->comput()) << pack << "-" << number;
        return m;
    }
};

}  // namespace boardtest

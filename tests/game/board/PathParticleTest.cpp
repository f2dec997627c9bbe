// Path particles: 40 path points a frame, whatever the frame time, stopping at the end index.
#include "BoardTestSupport.h"
#include "play/ObelParticleSystem.h"
#include "play/ObelPointInfo.h"

using boardtest::BoardTest;

// Sends particle emitters along path 1 of a level and checks where they are after a number of
// frames. The helper emitter() puts one on the map and into the scene, moveFrom() starts its run,
// and steps() plays frames and counts those that changed its index. The tests then compare that
// count with the distance divided by 40, rounded up.
class PathParticleTest : public BoardTest {
protected:
    ObelParticleSystem* emitter(MapReader* map, int32_t from) {
        ObelParticleSystem* p = ObelParticleSystem::particleWithFile("effprinter.plist");
        EXPECT_NE(p, nullptr);
        p->setMap(map);
        p->setPath(1);
        p->setPosition(map->infoOf(from, 1)->position());
        scene()->addChild(p, 7);
        return p;
    }
    // Runs `limit` frames of dt; answers how many moved the emitter, and sets `lastMove` to the time of the
    // last move since the call.
    int steps(ObelParticleSystem* p, double dt, int limit = 40) {
        const double start = now;
        int n = 0;
        // A move is seen as a change of index between two frames, so frames after the end of a run
        // add nothing to the count.
        int32_t last = p->currentIndex();
        for (int i = 0; i < limit; ++i) {
            frame(dt);
            if (p->currentIndex() != last) {
                ++n;
                lastMove = now - start;
            }
            last = p->currentIndex();
        }
        return n;
    }
    double lastMove = 0;
};

TEST_F(PathParticleTest, APrinterRunTakesNineFramesEitherWay) {
    MapReader* map = level(0, 1);
    ObelParticleSystem* forward = emitter(map, 1000);
    ObelParticleSystem* backward = emitter(map, 1000);
    // The 325 points take nine moves, since eight cover just 320. The last move isn't cut short,
    // so the index ends at 1000 + 360 = 1360, and the backward run at 640.
    forward->moveFrom(1000, 1325, true);
    backward->moveFrom(1000, 675, false);
    EXPECT_EQ(steps(forward, kFrame), 9);
    EXPECT_EQ(forward->currentIndex(), 1360);
    EXPECT_EQ(forward->position(), map->infoOf(1360, 1)->position());
    // Both emitters are in the same scene, so the frames played for the forward one have moved
    // this one as well.
    EXPECT_EQ(backward->currentIndex(), 640);
    EXPECT_EQ(backward->position(), map->infoOf(640, 1)->position());
}

TEST_F(PathParticleTest, ARunBeyondThePathStopsAtItsEndPoint) {
    MapReader* map = level(0, 1);
    const int32_t last = map->lengthOfPath(1) - 1;
    ObelParticleSystem* p = emitter(map, last - 100);
    p->moveFrom(last - 100, last + 500, true);
    // The index keeps counting past the path until all 600 points are done, although the path has
    // just 100 left; the position stays at the last point meanwhile.
    EXPECT_EQ(steps(p, kFrame), 15);  // ceil(600 / 40)
    EXPECT_EQ(p->position(), map->infoOf(last, 1)->position());
    advance(0.5);
    EXPECT_EQ(p->position(), map->infoOf(last, 1)->position());
}

TEST_F(PathParticleTest, FromEqualToMovesFortyPointsOnce) {
    MapReader* map = level(0, 1);
    ObelParticleSystem* p = emitter(map, 800);
    // The move comes before the end is tested, so even a run of no length goes one step, to 840.
    p->moveFrom(800, 800, true);
    EXPECT_EQ(steps(p, kFrame, 3), 1);
    EXPECT_EQ(p->currentIndex(), 840);
    EXPECT_EQ(p->position(), map->infoOf(840, 1)->position());
    advance(0.2);
    EXPECT_EQ(p->currentIndex(), 840);
}

TEST_F(PathParticleTest, AtThirtyFramesASecondTheRunTakesTwiceAsLong) {
    MapReader* map = level(0, 1);
    ObelParticleSystem* fast = emitter(map, 500);
    fast->moveFrom(500, 825, true);
    // Frame times of 1/64 and 1/32 are powers of two, which binary holds exactly, so the two run
    // times can be compared as an exact double.
    EXPECT_EQ(steps(fast, 1.0 / 64), 9);
    // Kept here because the second call of steps() overwrites lastMove. Nine frames make 9/64 s
    // now and 9/32 s then.
    const double at64 = lastMove;
    ObelParticleSystem* slow = emitter(map, 500);
    slow->moveFrom(500, 825, true);
    EXPECT_EQ(steps(slow, 1.0 / 32), 9);
    EXPECT_DOUBLE_EQ(lastMove, 2 * at64);
}

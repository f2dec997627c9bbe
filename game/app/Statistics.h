// Local play statistics. The game reports wins (score and time), fails, plays and replays of each level to
// the shared collector, but no collector exists: `getSingleton` answers nullptr, nothing can make an
// instance, and every report is sent to nothing. Callers check for null:
//
//   if (Statistics* s = Statistics::getSingleton()) s->addFailedTimesWithWorld(world, level);
//
// The file such a collector would keep, never written by this game, is "tongji/tongji.plist" in the
// documents folder: a property-list dictionary with "key_World_Number" (the number of worlds covered, 10)
// and one entry per level of worlds 0 to 9, levels 0 to 24, keyed "%d-0%d" (world, level) below level 10
// and "%d-%d" from level 10 (see `getKeyWithWorld`). Each entry is a dictionary:
//   "key_Score_Array"  array of numbers, the winning scores, ascending
//   "key_Time_Array"   array of numbers, the winning play times in seconds, ascending
//   "key_Play_Times"   number of plays started
//   "key_Failed_Times" number of fails
//   "key_Replay_Times" number of replays
#pragma once

#include <cstdint>
#include <string>

class Statistics {
public:
    // Always nullptr: the collector does not exist.
    static Statistics* getSingleton() { return nullptr; }
    static void endSignleton() {}

    // The level's key in the statistics file.
    static std::string getKeyWithWorld(int32_t world, int32_t level);

    Statistics(const Statistics&) = delete;
    Statistics& operator=(const Statistics&) = delete;

    // The reports; with no instance they are never reached.
    void addScoreWithScore(int32_t score, int32_t world, int32_t level);
    void addTimeWithSecond(int32_t seconds, int32_t world, int32_t level);
    void addPlayTimesWithWorld(int32_t world, int32_t level);
    void addFailedTimesWithWorld(int32_t world, int32_t level);
    void addReplayTimesWithWorld(int32_t world, int32_t level);

private:
    Statistics() = delete;
};

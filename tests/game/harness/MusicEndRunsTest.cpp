// A harness run's sounds are as repeatable as its pictures: the run plays what it records on its silent
// output, which the fixed clock mixes a frame at a time, so the music's ends land in the sound log on the
// frame the track's length gives, the same in every run however busy the machine is.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "TempAppHome.h"
#include "platform/AudioCodec.h"

namespace {

const std::string kMusicProgram = OBEL_GAME_PROGRAM;
const std::string kMusicBundle = OBEL_CONTENT_BUNDLE_DIR;
const std::string kMusicArtefacts = OBEL_HARNESS_ARTEFACTS;

// The time of the first sound-log line of this kind and file at or after `from` (-1 when none), and where
// the line starts in `*at`.
double soundLineTime(const std::string& log, const std::string& kind, const std::string& file, std::size_t from = 0,
                     std::size_t* at = nullptr) {
    const std::regex line("\\{\"time\":([0-9.]+),\"kind\":\"" + kind + "\",\"file\":\"" + file + "\"");
    std::smatch m;
    const std::string rest = log.substr(std::min(from, log.size()));
    if (!std::regex_search(rest, m, line)) return -1;
    if (at) *at = from + static_cast<std::size_t>(m.position(0));
    return std::stod(m[1]);
}

}  // namespace

// Level 0-1 played by the simple player: effects, the level's music started, and its first turn heard to
// the end 18.5 s later. Two runs write the same log; the end is on the frame the track's length gives.
TEST(HarnessMusicEnd, TwoRunsLogTheSameSoundsAndTheMusicEndsOnTheFrameItsLengthGives) {
    const std::string music = "commonCustoms_bg.mp3";
    std::string logs[2];
    for (int run = 0; run < 2; ++run) {
        const std::string dir = kMusicArtefacts + "/music-end" + std::to_string(run);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const ProgramRun r = runProgram({kMusicProgram, "--headless", "--profile", "phone", "--bundle", kMusicBundle,
                                         "--data", dir + "/data", "--start", "classic:0-1", "--seed", "3", "--bot",
                                         "--frames", "1260", "--log", "sounds:" + dir + "/sounds.jsonl"});
        ASSERT_EQ(r.exitCode, 0) << r.out;
        logs[run] = slurp(dir + "/sounds.jsonl");
    }
    EXPECT_TRUE(logs[0] == logs[1]) << "the runs' sound logs differ:\n" << logs[0] << "\n--\n" << logs[1];
    const std::string& log = logs[0];
    EXPECT_NE(log.find("\"kind\":\"effect\""), std::string::npos) << log;
    std::size_t startAt = 0;
    const double start = soundLineTime(log, "music", music, 0, &startAt);
    ASSERT_GE(start, 0) << log;
    const double end = soundLineTime(log, "music_end", music, startAt);
    ASSERT_GE(end, 0) << "the music's first turn never ended in the run:\n" << log;
    // The track at the output's 44100 Hz, mixed 735 frames a frame from the frame it was asked for: its
    // end falls in the n-th frame's mix, n the least with n × 735 ≥ its length, n − 1 frames after the start.
    platform::PCM16 track;
    ASSERT_TRUE(platform::decodeAudioFile(kMusicBundle + "/" + music, track));
    ASSERT_GT(track.sampleRate, 0);
    const double outputFrames = static_cast<double>(track.frames()) * 44100.0 / track.sampleRate;
    const long steps = static_cast<long>(std::ceil(outputFrames / 735.0 - 1e-9));
    EXPECT_NEAR(end - start, static_cast<double>(steps - 1) / 60.0, 1e-3)
        << track.frames() << " frames at " << track.sampleRate << " Hz\n" << log;
    // One end only: the second turn is still playing when the run stops.
    EXPECT_LT(soundLineTime(log, "music_end", music, log.find("music_end") + 1), 0) << log;
}

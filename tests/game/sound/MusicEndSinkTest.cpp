// The recording sink hears the music's ends: a pass end of the music's own file (by its name as asked for,
// or a path ending in that name after a folder separator) is recorded with the frame's time; any other
// file's end, or an end after the music was stopped, is not.
#include <gtest/gtest.h>

#include <string>

#include "app/SoundSink.h"
#include "support/NSObject.h"

TEST(RecordingSoundSinkMusicEnd, OnlyTheMusicsOwnFileEndsTheMusic) {
    AutoreleasePool pool;
    struct Case { const char* path; bool recorded; } cases[] = {
        {"bg1.m4a", true},
        {"/bundle/bg1.m4a", true},
        {"bundle/sub/bg1.m4a", true},
        {"/bundle/xbg1.m4a", false},   // a longer name that ends in the music's
        {"/bundle/bg1.m4a.old", false},
        {"/bundle/bg2.m4a", false},
        {"g1.m4a", false},             // shorter than the music's name
        {"/start.mov", false},         // the movie's sound track
        {"", false},
    };
    for (const Case& c : cases) {
        Ref<RecordingSoundSink> rec = RecordingSoundSink::sink();
        rec->setClock([] { return 2.5; });
        rec->playBackgroundMusic("bg1.m4a", true);
        EXPECT_EQ(rec->musicPassEnded(c.path), c.recorded) << c.path;
        EXPECT_EQ(rec->musicEnds(), c.recorded ? 1 : 0) << c.path;
        if (c.recorded) {
            const RecordingSoundSink::Request& r = rec->requests().back();
            EXPECT_EQ(r.kind, RecordingSoundSink::Kind::MusicEnd);
            EXPECT_EQ(r.name, "bg1.m4a");
            EXPECT_EQ(r.time, 2.5);
        }
    }
}

TEST(RecordingSoundSinkMusicEnd, AnEndAfterTheMusicStoppedIsNotTheMusics) {
    AutoreleasePool pool;
    Ref<RecordingSoundSink> rec = RecordingSoundSink::sink();
    rec->playBackgroundMusic("bg1.m4a", true);
    EXPECT_TRUE(rec->musicPassEnded("/b/bg1.m4a"));
    EXPECT_TRUE(rec->musicPassEnded("/b/bg1.m4a"));  // a looping track's every turn
    rec->stopBackgroundMusic();
    EXPECT_FALSE(rec->musicPassEnded("/b/bg1.m4a"));
    EXPECT_EQ(rec->musicEnds(), 2);
    EXPECT_EQ(rec->music(), "");
}

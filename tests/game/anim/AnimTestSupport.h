// A running scene on a headless view with the director's frame loop driven by hand (frames of 1/64 s,
// exact in binary), a bundle with an "image.ar" of a few coloured images, and small builders of
// animation files.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "HeadlessView.h"
#include "TestBundle.h"
#include "anim/AeAnimation.h"
#include "app/ArchiveLoader.h"
#include "app/SoundManager.h"
#include "app/SoundSink.h"
#include "director/CCDirectorDisplayLink.h"
#include "nodes/CCLayer.h"
#include "nodes/CCScene.h"
#include "support/NSDictionary.h"

namespace animtest {

constexpr double kFrame = 1.0 / 64;

// A keyframe list of "value" numbers with durations.
inline std::string numbers(std::initializer_list<std::pair<double, double>> keys) {
    std::string s = "[";
    for (const auto& [duration, value] : keys) {
        if (s.size() > 1) s += ",";
        s += "{\"duration\":" + std::to_string(duration) + ",\"value\":" + std::to_string(value) + "}";
    }
    return s + "]";
}
// A keyframe list of {"x","y"} values.
inline std::string pairs(std::initializer_list<std::tuple<double, double, double>> keys) {
    std::string s = "[";
    for (const auto& [duration, x, y] : keys) {
        if (s.size() > 1) s += ",";
        s += "{\"duration\":" + std::to_string(duration) + ",\"value\":{\"x\":" + std::to_string(x) +
             ",\"y\":" + std::to_string(y) + "}}";
    }
    return s + "]";
}
struct Key {
    double duration, x, y, c1x, c1y, c2x, c2y;
};
inline std::string xy(double x, double y) {
    return "{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + "}";
}
inline std::string positions(std::initializer_list<Key> keys) {
    std::string s = "[";
    for (const Key& k : keys) {
        if (s.size() > 1) s += ",";
        s += "{\"duration\":" + std::to_string(k.duration) + ",\"value\":{\"startpos\":" + xy(k.x, k.y) +
             ",\"cp1\":" + xy(k.c1x, k.c1y) + ",\"cp2\":" + xy(k.c2x, k.c2y) + "}}";
    }
    return s + "]";
}
// A point keyframe whose control points lie on it.
inline Key at(double duration, double x, double y) { return {duration, x, y, x, y, x, y}; }

// The composition track: end time, size 320 × 480, optional opacity keys (the breakpoints).
inline std::string comp(double end, const std::string& opacity = "[]") {
    return "{\"filename\":\"[empty]\",\"index\":0,\"outpoint\":" + std::to_string(end) +
           ",\"width\":320,\"height\":480,\"opacity\":" + opacity + "}";
}
// A layer track; `extra` is more keys, starting with a comma.
inline std::string layer(const std::string& file, int index, int parent = 0, double in = 0, double out = 100,
                         const std::string& extra = "") {
    return "{\"filename\":\"" + file + "\",\"index\":" + std::to_string(index) + ",\"parent\":" +
           std::to_string(parent) + ",\"inpoint\":" + std::to_string(in) + ",\"outpoint\":" + std::to_string(out) +
           extra + "}";
}
inline std::string file(std::initializer_list<std::string> tracks) {
    std::string s = "[";
    for (const std::string& t : tracks) {
        if (s.size() > 1) s += ",";
        s += t;
    }
    return s + "]";
}

class AnimFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(view);
        director = static_cast<CCDirectorDisplayLink*>(CCDirector::sharedDirector());
        // Images: a.png (8 × 8 red) and its "-hd" twin (16 × 16), b.png, c.png, p.png.
        bundle.pack("image.ar", {{"a.png", obeltest::pngBytes(8, 8, {255, 0, 0, 255})},
                                 {"a-hd.png", obeltest::pngBytes(16, 16, {255, 0, 0, 255})},
                                 {"b.png", obeltest::pngBytes(10, 6, {0, 255, 0, 255})},
                                 {"c.png", obeltest::pngBytes(4, 4, {0, 0, 255, 255})},
                                 {"p.png", obeltest::pngBytes(20, 20, {255, 255, 0, 255})}});
        ASSERT_TRUE(ArchiveLoader::singleton()->openArchiveFile(resourceArchivePath("image.ar")));
        rec = RecordingSoundSink::sink();
        SoundManager::setSoundSink(rec.get());
        scene = CCScene::node();
        view.frame(scene);
        frame();
    }
    void TearDown() override {
        SoundManager::end();
        ArchiveLoader::end();
    }

    // Writes the file into the bundle and loads it through the player's file reader.
    Ref<AeAnimation> load(const std::string& json, const std::string& name = "t.json") {
        bundle.writeFile(name, obeltest::bytesOf(json));
        return Ref<AeAnimation>(AeAnimation::animationWithJsonFile(bundle.path(name)));
    }
    // Loads, adds the layer to the scene and plays.
    Ref<AeAnimation> play(const std::string& json, bool autoRemove = false) {
        Ref<AeAnimation> a = load(json);
        scene->addChild(a->layer());
        a->playWithAutoRemove(autoRemove);
        sincePlay = 0;
        return a;
    }
    void frame() {
        now += kFrame;
        ++sincePlay;
        director->mainLoop(now);
    }
    // The actions' time since the last play: the first frame after it only starts them (progress 0).
    double actionTime() const { return (sincePlay - 1) * kFrame; }
    // Frames until the actions' time reaches `t` seconds.
    void until(double t) {
        while (actionTime() < t - 1e-9) frame();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    HeadlessView view{320, 480};
    obeltest::TestBundle bundle{"anim"};
    CCDirectorDisplayLink* director = nullptr;
    Ref<RecordingSoundSink> rec;
    CCScene* scene = nullptr;
    double now = 1.0;
    int sincePlay = 0;
};

inline CCNode* nodeAt(AeAnimation* a, int index) {
    return dynamic_cast<CCNode*>(a->spritesDictionary()->objectForKey(aeIndexKey(index)));
}

}  // namespace animtest

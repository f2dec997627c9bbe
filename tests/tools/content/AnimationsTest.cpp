// The kit's animation files: the layers a manifest line lists (indices, parents, kinds, errors), and the
// JSON written for them read back through the game's own player.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bundle/Animations.h"
#include "HeadlessView.h"
#include "util/Manifest.h"
#include "anim/AeAnimation.h"
#include "support/NSDictionary.h"

using namespace content;

namespace {

Entry entry(const std::string& line) {
    Manifest m;
    std::string error;
    EXPECT_TRUE(parseManifest(line + "\n", &m, &error)) << error;
    return m.entries.empty() ? Entry{} : m.entries[0];
}

std::vector<AnimLayer> layersOf(const std::string& line) {
    std::vector<AnimLayer> layers;
    std::string error;
    EXPECT_TRUE(animLayers(entry(line), &layers, &error)) << error;
    return layers;
}

}  // namespace

TEST(ContentAnimations, IndicesHoldersFirstImagesBehind) {
    const auto layers = layersOf("anim bundle a.json layers=\"img:panel.png;#ok;@5;#b^5;fx:#l|x.plist;snd:s.mp3\"");
    ASSERT_EQ(layers.size(), 6u);
    EXPECT_EQ(layers[0].kind, "image");
    EXPECT_EQ(layers[0].index, 6);  // above every other index: drawn behind
    EXPECT_EQ(layers[1].name, "#ok");
    EXPECT_EQ(layers[1].index, 1);
    EXPECT_EQ(layers[2].name, "#layer5");
    EXPECT_FALSE(layers[2].explicitName);
    EXPECT_EQ(layers[3].index, 2);
    EXPECT_EQ(layers[3].parent, 5);
    EXPECT_EQ(layers[4].kind, "particle");
    EXPECT_EQ(layers[4].name, "#l|x.plist");
    EXPECT_EQ(layers[5].kind, "sound");
}

TEST(ContentAnimations, VariablesInLayersAndBadLists) {
    Manifest m;
    std::string error;
    ASSERT_TRUE(parseManifest("anim bundle boss{k}_2.json k=1..2 layers=\"img:boss{k}.png;#1_0.png\"\n", &m, &error));
    EXPECT_EQ(m.entries[1].attributes.at("layers"), "img:boss2.png;#1_0.png");
    EXPECT_FALSE(parseManifest("anim bundle a.json layers=\"img:{q}.png\"\n", &m, &error));
    std::vector<AnimLayer> layers;
    for (const char* bad : {"layers=\"@2;@2\"", "layers=\"#a^9\"", "layers=\"plain.png\"", "layers=\"@0\"", "layers=\"#a@x\""}) {
        EXPECT_FALSE(animLayers(entry(std::string("anim bundle a.json ") + bad), &layers, &error)) << bad;
    }
    EXPECT_EQ(animFileNames(entry("anim bundle a.json twin=i5")), (std::vector<std::string>{"a.json", "a-iphone5.json"}));
    EXPECT_EQ(animFileNames(entry("anim bundle a.json")), std::vector<std::string>{"a.json"});
}

TEST(ContentAnimations, WrittenFilesReadBackThroughThePlayer) {
    HeadlessView view(32, 32);
    ASSERT_TRUE(view);
    const Entry e = entry("anim bundle g.json twin=i5 motion=slide layers=\"img:xsjc.png@1;@3^1;#label\"");
    std::vector<AnimLayer> layers;
    std::string error;
    ASSERT_TRUE(animLayers(e, &layers, &error));
    const std::string plain = animationJSON(e, layers, false, {});
    EXPECT_EQ(plain, animationJSON(e, layers, false, {}));  // the same bytes every time
    for (bool tall : {false, true}) {
        AeAnimation* a = obelCreate<AeAnimation>([&](AeAnimation* p) {
            return p->initWithJsonText(animationJSON(e, layers, tall, {}), AeAnimation::kArchiveImage);
        });
        ASSERT_TRUE(a);
        EXPECT_GT(a->endPoint(), 0.3f);
        EXPECT_FLOAT_EQ(a->layerSize().height, tall ? 568 : 480);
        // The two named layers, the index-only one (hanging from the image) and the glow.
        ASSERT_EQ(a->listTimeLines().size(), 4u);
        EXPECT_EQ(a->replaceSpriteWithFileName(nullptr, "#label"), 2);
        EXPECT_EQ(a->listTimeLines()[1]->index(), 3);
        EXPECT_EQ(a->listTimeLines()[1]->parent(), 1);
        EXPECT_EQ(a->listTimeLines()[3]->fileName(), kAnimGlow);
        // The panel slides in from the left to the middle (44 points higher on the tall screen).
        const CGPoint panel = a->getPositionWithFileName("xsjc.png");
        EXPECT_FLOAT_EQ(panel.x, 160 - 320);
        EXPECT_FLOAT_EQ(panel.y, tall ? 284 : 240);
        const auto& moves = a->listTimeLines()[0]->listPosition();
        ASSERT_EQ(moves.size(), 3u);
        EXPECT_FLOAT_EQ(moves.back().startPos().x, 160);
    }
}

// "=X,Y" puts a layer at a place of its own (in its parent's picture, or on the composition, lifted on the
// tall twin like the rest); a bad place is refused.
TEST(ContentAnimations, PlacedLayersKeepTheirPlace) {
    const auto layers = layersOf("anim bundle p.json layers=\"img:panel.png@10;@3^10=120,26;#h=90.5,250\"");
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_TRUE(layers[1].placed);
    EXPECT_DOUBLE_EQ(layers[1].x, 120);
    EXPECT_DOUBLE_EQ(layers[1].y, 26);
    EXPECT_EQ(layers[1].parent, 10);
    EXPECT_EQ(layers[1].index, 3);
    EXPECT_EQ(layers[2].name, "#h");
    EXPECT_DOUBLE_EQ(layers[2].x, 90.5);
    EXPECT_FALSE(layers[0].placed);
    std::vector<AnimLayer> bad;
    std::string error;
    for (const char* place : {"=1", "=,2", "=1,", "=a,2", "=1,2,3", "=99999,1", "=nan,1"})
        EXPECT_FALSE(animLayers(entry(std::string("anim bundle a.json layers=\"#a") + place + "\""), &bad, &error)) << place;

    HeadlessView view(32, 32);
    ASSERT_TRUE(view);
    const Entry e = entry("anim bundle p.json twin=i5 motion=scale layers=\"img:panel.png@10;@3^10=120,26;#h=90.5,250\"");
    for (bool tall : {false, true}) {
        AeAnimation* a = obelCreate<AeAnimation>([&](AeAnimation* p) {
            return p->initWithJsonText(animationJSON(e, layers, tall, {}), AeAnimation::kArchiveImage);
        });
        ASSERT_TRUE(a);
        const CGPoint h = a->getPositionWithFileName("#h");
        EXPECT_FLOAT_EQ(h.x, 90.5f);
        EXPECT_FLOAT_EQ(h.y, tall ? 294.f : 250.f);
        // Inside its parent the place is not lifted.
        const auto& okTrack = a->listTimeLines()[1];
        ASSERT_FALSE(okTrack->listPosition().empty());
        EXPECT_FLOAT_EQ(okTrack->listPosition().back().startPos().x, 120.f);
        EXPECT_FLOAT_EQ(okTrack->listPosition().back().startPos().y, 26.f);
        EXPECT_EQ(okTrack->parent(), 10);
    }
}

namespace {

// A track's length: its keys' durations added up.
template <class List>
float sum(const List& list) {
    float t = 0;
    for (const auto& k : list) t += k.duration();
    return t;
}

// A track's value at a time of its round, the keys joined by straight lines.
template <class List, class Get>
float valueAt(const List& list, float at, Get get) {
    float t = 0, before = get(list.front());
    for (const auto& k : list) {
        const float end = t + k.duration();
        if (end >= at - 1e-4) return k.duration() > 0 ? before + (get(k) - before) * (at - t) / k.duration() : get(k);
        t = end;
        before = get(k);
    }
    return before;
}

float scale(const AeAnimationScaleItem& k) { return k.scaleX(); }
float opacity(const AeAnimationOpacityItem& k) { return static_cast<float>(k.byteOpacity()); }

}  // namespace

// The "tap" look: the finger (the first image) comes in to its place, presses and leaves; the ripple (the
// second image) shows from the press on and spreads; the glow lies on the finger's place and swells with the
// press. Every track loops and takes one round of the same length, so they stay in step for ever.
TEST(ContentAnimations, TheTapLookLoopsTheFingerTheRippleAndTheGlowInStep) {
    HeadlessView view(32, 32);
    ASSERT_TRUE(view);
    const Entry e = entry("anim bundle t.json twin=i5 look=tap layers=\"img:finger.png=100,200;img:ripple.png=100,200\"");
    std::vector<AnimLayer> layers;
    std::string error;
    ASSERT_TRUE(animLayers(e, &layers, &error)) << error;
    for (bool tall : {false, true}) {
        SCOPED_TRACE(tall ? "tall" : "plain");
        AeAnimation* a = obelCreate<AeAnimation>([&](AeAnimation* p) {
            return p->initWithJsonText(animationJSON(e, layers, tall, {}), AeAnimation::kArchiveImage);
        });
        ASSERT_TRUE(a);
        ASSERT_EQ(a->listTimeLines().size(), 3u);  // finger, ripple, glow
        const float lift = tall ? 44 : 0;
        for (const auto& t : a->listTimeLines()) {
            SCOPED_TRACE(t->fileName());
            EXPECT_EQ(t->comment(), "[all.loop]");
            EXPECT_NEAR(sum(t->listOpacity()), 1.4f, 1e-4);
            EXPECT_NEAR(sum(t->listScale()), 1.4f, 1e-4);
            // Each rests on the tapped place (the glow too), lifted on the tall twin.
            ASSERT_FALSE(t->listPosition().empty());
            EXPECT_FLOAT_EQ(t->listPosition()[t->listPosition().size() > 1 ? 1 : 0].startPos().x, 100);
            EXPECT_FLOAT_EQ(t->listPosition()[t->listPosition().size() > 1 ? 1 : 0].startPos().y, 200 + lift);
        }
        const auto& finger = a->listTimeLines()[0];
        const auto& ripple = a->listTimeLines()[1];
        const auto& glow = a->listTimeLines()[2];
        EXPECT_EQ(finger->fileName(), "finger.png");
        EXPECT_EQ(glow->fileName(), kAnimGlow);
        EXPECT_NEAR(sum(finger->listPosition()), 1.4f, 1e-4);
        // The finger comes from below right of its place and is there by the press.
        EXPECT_GT(finger->listPosition()[0].startPos().x, 100);
        EXPECT_LT(finger->listPosition()[0].startPos().y, 200 + lift);
        // The press: the finger's scale dips below 1 at 0.47 s; the ripple shows from 0.4 s; the glow is
        // brightest and largest at 0.47 s.
        EXPECT_LT(valueAt(finger->listScale(), 0.47f, scale), 0.9f);
        EXPECT_FLOAT_EQ(valueAt(finger->listScale(), 0.35f, scale), 1.0f);
        EXPECT_FLOAT_EQ(valueAt(ripple->listOpacity(), 0.3f, opacity), 0);
        EXPECT_GT(valueAt(ripple->listOpacity(), 0.45f, opacity), 200);
        EXPECT_GT(valueAt(ripple->listScale(), 0.9f, scale), 1.2f);
        EXPECT_GT(valueAt(glow->listScale(), 0.47f, scale), valueAt(glow->listScale(), 0.3f, scale));
        EXPECT_GT(valueAt(glow->listOpacity(), 0.47f, opacity), valueAt(glow->listOpacity(), 0.3f, opacity));
    }
}

// Two fingers under the "tap" look tap in turn, one round each: the first finger (with its ripple and the
// glow) in the first round while the second pair stays hidden, then the second finger at its own place while
// the first stays hidden; every track's loop is two rounds long, so the turns stay in step for ever.
TEST(ContentAnimations, TwoFingersOfTheTapLookTapInTurn) {
    HeadlessView view(32, 32);
    ASSERT_TRUE(view);
    const Entry e = entry("anim bundle t.json twin=i5 look=tap layers=\"img:finger.png=100,200;img:ripple.png=100,200;"
                          "img:finger.png~180=150,60;img:ripple.png=150,60\"");
    std::vector<AnimLayer> layers;
    std::string error;
    ASSERT_TRUE(animLayers(e, &layers, &error)) << error;
    EXPECT_DOUBLE_EQ(layers[2].rotation, 180);
    EXPECT_DOUBLE_EQ(layers[0].rotation, 0);
    std::vector<AnimLayer> bad;
    for (const char* turn : {"~", "~x", "~361", "~nan", "~1,2"})
        EXPECT_FALSE(animLayers(entry(std::string("anim bundle a.json layers=\"img:a.png") + turn + "=1,2\""), &bad, &error))
            << turn;
    ASSERT_TRUE(animLayers(entry("anim bundle a.json layers=\"img:a.png*2~-90=1,2\""), &bad, &error)) << error;
    EXPECT_DOUBLE_EQ(bad[0].rotation, -90);
    EXPECT_DOUBLE_EQ(bad[0].scale, 2);
    for (bool tall : {false, true}) {
        SCOPED_TRACE(tall ? "tall" : "plain");
        AeAnimation* a = obelCreate<AeAnimation>([&](AeAnimation* p) {
            return p->initWithJsonText(animationJSON(e, layers, tall, {}), AeAnimation::kArchiveImage);
        });
        ASSERT_TRUE(a);
        ASSERT_EQ(a->listTimeLines().size(), 5u);  // two fingers, two ripples, the glow
        const float lift = tall ? 44 : 0;
        for (const auto& t : a->listTimeLines()) {
            SCOPED_TRACE(t->fileName());
            EXPECT_EQ(t->comment(), "[all.loop]");
            EXPECT_NEAR(sum(t->listOpacity()), 2.8f, 1e-4);
            EXPECT_NEAR(sum(t->listScale()), 2.8f, 1e-4);
        }
        const auto& first = a->listTimeLines()[0];
        const auto& firstRipple = a->listTimeLines()[1];
        const auto& second = a->listTimeLines()[2];
        const auto& secondRipple = a->listTimeLines()[3];
        const auto& glow = a->listTimeLines()[4];
        EXPECT_NEAR(sum(first->listPosition()), 2.8f, 1e-4);
        EXPECT_NEAR(sum(second->listPosition()), 2.8f, 1e-4);
        // The first round: the first finger presses at its place; the second pair is hidden.
        EXPECT_LT(valueAt(first->listScale(), 0.47f, scale), 0.9f);
        EXPECT_GT(valueAt(first->listOpacity(), 0.6f, opacity), 200);
        EXPECT_GT(valueAt(firstRipple->listOpacity(), 0.45f, opacity), 200);
        for (float at : {0.0f, 0.47f, 0.9f, 1.39f}) {
            EXPECT_FLOAT_EQ(valueAt(second->listOpacity(), at, opacity), 0) << at;
            EXPECT_FLOAT_EQ(valueAt(secondRipple->listOpacity(), at, opacity), 0) << at;
        }
        // The second round: the second finger presses at its own place; the first pair is hidden.
        EXPECT_LT(valueAt(second->listScale(), 1.4f + 0.47f, scale), 0.9f);
        EXPECT_GT(valueAt(second->listOpacity(), 1.4f + 0.6f, opacity), 200);
        EXPECT_GT(valueAt(secondRipple->listOpacity(), 1.4f + 0.45f, opacity), 200);
        for (float at : {1.41f, 1.87f, 2.3f, 2.79f}) {
            EXPECT_FLOAT_EQ(valueAt(first->listOpacity(), at, opacity), 0) << at;
            EXPECT_FLOAT_EQ(valueAt(firstRipple->listOpacity(), at, opacity), 0) << at;
        }
        const CGPoint pressed = second->listPosition()[2].startPos();
        EXPECT_FLOAT_EQ(pressed.x, 150);
        EXPECT_FLOAT_EQ(pressed.y, 60 + lift);
        // The second finger is turned upside down, so it comes from above left of its place; the first, as
        // drawn, from below right.
        ASSERT_FALSE(second->listCameraY().empty());  // the turn's keys
        EXPECT_EQ(second->listCameraY().front().value(), 180);
        EXPECT_EQ(first->listCameraY().front().value(), 0);
        EXPECT_NEAR(second->listPosition()[0].startPos().x, 150 - 16, 1e-3);
        EXPECT_NEAR(second->listPosition()[0].startPos().y, 60 + lift + 16, 1e-3);
        EXPECT_GT(first->listPosition()[0].startPos().x, 100);
        EXPECT_LT(first->listPosition()[0].startPos().y, 200 + lift);
        // The glow swells with the first finger's press and rests through the second round.
        EXPECT_GT(valueAt(glow->listScale(), 0.47f, scale), valueAt(glow->listScale(), 0.3f, scale));
        EXPECT_FLOAT_EQ(valueAt(glow->listScale(), 1.87f, scale), valueAt(glow->listScale(), 1.6f, scale));
    }
}

// A sound track takes an index above every layer and above the decoration's, so adding one to a file leaves
// every layer's index (and the decoration's) as it was; its "=T" is the moment it plays.
TEST(ContentAnimations, ASoundTrackRenumbersNoLayer) {
    const std::string base = "anim bundle s.json motion=scale layers=\"img:panel.png;#ok;@5;#b^5";
    const auto without = layersOf(base + "\"");
    const auto with = layersOf(base + ";snd:a.mp3=0.35;snd:b.mp3\"");
    ASSERT_EQ(with.size(), without.size() + 2);
    int top = 0;
    for (std::size_t i = 0; i < without.size(); ++i) {
        EXPECT_EQ(with[i].index, without[i].index) << with[i].name;
        top = std::max(top, with[i].index);
    }
    const AnimLayer& a = with[without.size()];
    const AnimLayer& b = with[without.size() + 1];
    EXPECT_EQ(a.kind, "sound");
    EXPECT_GT(a.index, top + 1) << "above the decoration, which takes the highest layer's index plus one";
    EXPECT_GT(b.index, a.index);
    EXPECT_DOUBLE_EQ(a.inPoint, 0.35);
    EXPECT_DOUBLE_EQ(b.inPoint, 0.1);
    std::vector<AnimLayer> bad;
    std::string error;
    for (const char* moment : {"=", "=-1", "=x", "=1,2", "=99"})
        EXPECT_FALSE(animLayers(entry(std::string("anim bundle a.json layers=\"snd:a.mp3") + moment + "\""), &bad, &error)) << moment;

    // Read back: the glow keeps its index and the sound plays at its moment.
    HeadlessView view(32, 32);
    ASSERT_TRUE(view);
    const Entry plain = entry(base + "\""), sounded = entry(base + ";snd:a.mp3=0.35;snd:b.mp3\"");
    for (const Entry* e : {&plain, &sounded}) {
        std::vector<AnimLayer> layers;
        ASSERT_TRUE(animLayers(*e, &layers, &error));
        AeAnimation* anim = obelCreate<AeAnimation>([&](AeAnimation* p) {
            return p->initWithJsonText(animationJSON(*e, layers, false, {}), AeAnimation::kArchiveImage);
        });
        ASSERT_TRUE(anim);
        int glow = -1;
        float soundAt = -1;
        for (const auto& t : anim->listTimeLines()) {
            if (t->fileName() == kAnimGlow) glow = t->index();
            if (t->fileName() == "a.mp3") soundAt = t->inPoint();
        }
        EXPECT_EQ(glow, top + 1);
        if (e == &sounded) {
            EXPECT_FLOAT_EQ(soundAt, 0.35f);
        }
    }
}

// An entry and the exit replayed on its nodes number their layers alike, so the exit moves every node the
// entry shows (the prop panel's title included).
TEST(ContentAnimations, EveryExitNumbersItsLayersAsItsEntry) {
    Manifest m;
    std::string error;
    ASSERT_TRUE(readManifest(OBEL_SOURCE_DIR "/tools/content/manifest.txt", &m, &error)) << error;
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"ks_prop_ru.json", "ks_prop_chu.json"}, {"vip-ru.json", "vip-chu.json"}, {"login_ru.json", "login_chu.json"}};
    for (const auto& [in, out] : pairs) {
        SCOPED_TRACE(in);
        const Entry* entryLine = nullptr;
        const Entry* exitLine = nullptr;
        for (const Entry& e : m.entries) {
            if (e.kind == "anim" && e.name == in) entryLine = &e;
            if (e.kind == "anim" && e.name == out) exitLine = &e;
        }
        ASSERT_TRUE(entryLine && exitLine);
        std::vector<AnimLayer> a, b;
        ASSERT_TRUE(animLayers(*entryLine, &a, &error)) << error;
        ASSERT_TRUE(animLayers(*exitLine, &b, &error)) << error;
        std::map<std::string, int> exitIndex;
        for (const AnimLayer& l : b)
            if (l.kind != "sound") exitIndex[l.name] = l.index;
        for (const AnimLayer& l : a) {
            if (l.kind == "sound") continue;
            ASSERT_TRUE(exitIndex.count(l.name)) << l.name << " is left out of the exit";
            EXPECT_EQ(exitIndex[l.name], l.index) << l.name;
        }
    }
}

// tall=stretch (the only tall twin a line may ask for): the tall twin stretches the composition's layers to the 568-point height instead of lifting
// them, so a full-screen veil covers the tall screen; without it the layers are lifted by 44 points.
TEST(ContentAnimations, AStretchedTwinCoversTheTallScreen) {
    Manifest bad;
    std::string badError;
    EXPECT_FALSE(parseManifest("anim bundle v.json twin=i5 tall=wide\n", &bad, &badError));
    HeadlessView view(32, 32);
    ASSERT_TRUE(view);
    for (const char* tallKey : {"tall=stretch ", ""}) {
        SCOPED_TRACE(tallKey);
        const Entry e = entry(std::string("anim bundle v.json twin=i5 ") + tallKey +
                              "look=pulse deco=none layers=\"img:veil.png=160,240\"");
        std::vector<AnimLayer> layers;
        std::string error;
        ASSERT_TRUE(animLayers(e, &layers, &error));
        for (bool tall : {false, true}) {
            AeAnimation* a = obelCreate<AeAnimation>([&](AeAnimation* p) {
                return p->initWithJsonText(animationJSON(e, layers, tall, {}), AeAnimation::kArchiveImage);
            });
            ASSERT_TRUE(a);
            const auto& veil = a->listTimeLines().front();
            ASSERT_FALSE(veil->listScale().empty());
            const float sy = veil->listScale().front().scaleY(), y = a->getPositionWithFileName("veil.png").y;
            const bool stretched = tall && *tallKey;
            EXPECT_NEAR(sy, stretched ? 568.f / 480 : 1.f, 0.001f);
            EXPECT_FLOAT_EQ(y, tall ? 284.f : 240.f);
            EXPECT_FLOAT_EQ(veil->listScale().front().scaleX(), 1.f);
        }
    }
}

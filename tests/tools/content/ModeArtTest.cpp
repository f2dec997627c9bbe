// The level modes' and bosses' pictures and the looks of their animation files: every name the manifest
// lists for them is drawn by their painter (none left a placeholder) at its size with something drawn, the
// free-standing ones keep a clear border, the charge and life fills leave the rim's place clear, the five
// bosses differ in shape, the burst turns from fire to smoke; the animation files keep the layers and
// places the game reads (boss squares with the hit target in the middle, the life bar's named layers, the
// transform's balls on the gun's seats, fog and clouds that never move the sprite the game placed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "bundle/Animations.h"
#include "art/Art.h"
#include "HeadlessView.h"
#include "util/Manifest.h"
#include "art/ModeArt.h"
#include "art/PlayArt.h"
#include "anim/AeAnimation.h"

using content::Picture;

namespace {

const content::Manifest& modeManifest() {
    static content::Manifest m = [] {
        content::Manifest out;
        std::string error;
        EXPECT_TRUE(content::readManifest(OBEL_SOURCE_DIR "/tools/content/manifest.txt", &out, &error)) << error;
        return out;
    }();
    return m;
}

bool isModeName(const std::string& n) {
    static const std::set<std::string> single{"biaopan_h.png",     "danger_kuang.png", "dpxl_xulitiao.png",
                                              "dpxl_huangquan.png", "dpxl_dapaodi.png", "im22_0.png",
                                              "bombpic.png",        "boss_xuetiao_s.png", "moshilan.png",
                                              "boss_maozi_s.png",   "boss2_body.png"};
    return single.count(n) || n.rfind("boom-", 0) == 0 || n.rfind("guoguantj_boss", 0) == 0 ||
           n.rfind("boss_tubiao", 0) == 0;
}

std::vector<content::Entry> modeEntries() {
    std::vector<content::Entry> out;
    for (const content::Entry& e : modeManifest().entries)
        if ((e.kind == "image" || e.kind == "bundleimage") && isModeName(e.name)) out.push_back(e);
    return out;
}

Picture modeDraw(const std::string& name, int w, int h, int scale) {
    Picture p;
    EXPECT_TRUE(content::drawModeArt(name, w, h, scale, &p)) << name;
    return p;
}

int modeOpaque(const Picture& p, int above = 40) {
    int n = 0;
    for (int i = 0; i < p.width * p.height; ++i) n += p.rgba[static_cast<std::size_t>(i) * 4 + 3] > above;
    return n;
}

// The largest alpha on the picture's outermost ring of pixels.
int modeBorderAlpha(const Picture& p) {
    int most = 0;
    for (int x = 0; x < p.width; ++x) most = std::max({most, int(p.at(x, 0)[3]), int(p.at(x, p.height - 1)[3])});
    for (int y = 0; y < p.height; ++y) most = std::max({most, int(p.at(0, y)[3]), int(p.at(p.width - 1, y)[3])});
    return most;
}

// The alpha-weighted mean colour.
struct ModeMean {
    double r = 0, g = 0, b = 0;
};
ModeMean modeMean(const Picture& p) {
    ModeMean m;
    double wsum = 0;
    for (int i = 0; i < p.width * p.height; ++i) {
        const uint8_t* c = p.rgba.data() + static_cast<std::size_t>(i) * 4;
        const double a = c[3] / 255.0;
        m.r += c[0] * a, m.g += c[1] * a, m.b += c[2] * a, wsum += a;
    }
    if (wsum > 0) m.r /= wsum, m.g /= wsum, m.b /= wsum;
    return m;
}

const content::Entry* modeAnim(const std::string& name) {
    for (const content::Entry* e : modeManifest().ofKind("anim"))
        if (e->name == name) return e;
    return nullptr;
}

// The manifest's animation file, loaded through the game's player.
AeAnimation* modeLoad(const std::string& name, bool tall = false) {
    const content::Entry* e = modeAnim(name);
    EXPECT_NE(e, nullptr) << name;
    if (!e) return nullptr;
    std::vector<content::AnimLayer> layers;
    std::string error;
    EXPECT_TRUE(content::animLayers(*e, &layers, &error)) << error;
    const std::string json = content::animationJSON(*e, layers, tall, modeManifest().ofKind("image"));
    return obelCreate<AeAnimation>([&](AeAnimation* p) { return p->initWithJsonText(json, AeAnimation::kArchiveImage); });
}

const AeAnimationTimeLine* modeTrack(AeAnimation* a, const std::string& name) {
    for (const auto& t : a->listTimeLines())
        if (t->fileName() == name) return t.get();
    return nullptr;
}

}  // namespace

TEST(ModeArt, EveryModePictureOfTheManifestIsDrawnByThePainter) {
    const auto entries = modeEntries();
    // Dial, warning edge, charge fill, ring, base, fire bullet, flash, 17 burst frames; 5 bosses, 5 icons,
    // the life fill and trough, the cannon flash and the frost band.
    ASSERT_EQ(entries.size(), 7u + 17u + 5u + 5u + 4u);
    for (const content::Entry& e : entries) {
        for (int scale : {1, 2}) {
            const Picture p = modeDraw(e.name, e.width, e.height, scale);
            EXPECT_EQ(p.width, e.width * scale) << e.name;
            EXPECT_EQ(p.height, e.height * scale) << e.name;
            EXPECT_GT(modeOpaque(p), p.width * p.height / 25) << e.name << ": something is drawn";
            EXPECT_NE(p.rgba, content::drawLabelled(e.name, e.width, e.height, scale, false).rgba) << e.name;
            EXPECT_EQ(content::drawNamed(e.name, e.width, e.height, scale).rgba, p.rgba) << e.name << ": the kit reaches it";
            EXPECT_EQ(modeDraw(e.name, e.width, e.height, scale).rgba, p.rgba) << e.name << ": same bytes";
        }
    }
    Picture none;
    for (const char* other : {"boom-0.png", "boom-18.png", "boom-1.jpg", "guoguantj_boss6.png", "boss_tubiao0.png",
                              "guoguantj_boss5-1.png", "biaopan.png", "boss_xuetiao.png"})
        EXPECT_FALSE(content::drawModeArt(other, 40, 40, 1, &none)) << other;
}

// Sprites that stand free on the field (scaled, spun and blended by the game) keep a clear border, so no
// edge is cut straight; the bars and the screen-edge warning reach their edges on purpose.
TEST(ModeArt, FreeStandingPicturesKeepAClearBorder) {
    for (const content::Entry& e : modeEntries()) {
        if (e.name == "danger_kuang.png" || e.name == "boss2_body.png" || e.name == "moshilan.png" ||
            e.name == "dpxl_huangquan.png")
            continue;
        for (int scale : {1, 2}) EXPECT_EQ(modeBorderAlpha(modeDraw(e.name, e.width, e.height, scale)), 0) << e.name << " ×" << scale;
    }
    // The warning glows on all four edges and leaves the middle clear.
    const Picture danger = modeDraw("danger_kuang.png", 320, 480, 1);
    EXPECT_GT(danger.at(0, 240)[3], 150);
    EXPECT_GT(danger.at(160, 479)[3], 150);
    EXPECT_EQ(danger.at(160, 240)[3], 0);
}

// The charge and the life fill lie inside a clear border where their rims (the ring, the trough's rim)
// show; the ring's middle is clear so the charge shows through.
TEST(ModeArt, FillsLeaveTheirRimsPlaceClear) {
    const Picture charge = modeDraw("dpxl_xulitiao.png", 60, 16, 2), ring = modeDraw("dpxl_huangquan.png", 60, 16, 2);
    EXPECT_EQ(charge.at(60, 1)[3], 0);
    EXPECT_EQ(charge.at(1, 16)[3], 0);
    EXPECT_EQ(charge.at(60, 16)[3], 255);
    EXPECT_GT(charge.at(60, 16)[0], charge.at(60, 16)[2] + 100) << "fire is warm";
    EXPECT_GT(ring.at(60, 1)[3], 200);
    EXPECT_EQ(ring.at(60, 16)[3], 0);
    const Picture life = modeDraw("boss_xuetiao_s.png", 120, 20, 1), trough = modeDraw("moshilan.png", 120, 20, 1);
    EXPECT_EQ(life.at(60, 1)[3], 0);
    EXPECT_EQ(life.at(60, 10)[3], 255);
    EXPECT_GT(trough.at(60, 1)[3], 200);
    EXPECT_GT(trough.at(60, 10)[3], 200) << "the trough is under the whole bar";
}

// Each boss tells its attack by its own shape: any two differ in at least an eighth of their drawn pixels,
// and every icon shows its own boss.
TEST(ModeArt, TheFiveBossesDifferInShape) {
    std::vector<Picture> bosses, icons;
    for (int k = 1; k <= 5; ++k) {
        bosses.push_back(modeDraw("guoguantj_boss" + std::to_string(k) + ".png", 80, 80, 1));
        icons.push_back(modeDraw("boss_tubiao" + std::to_string(k) + ".png", 30, 30, 2));
    }
    for (int a = 0; a < 5; ++a)
        for (int b = a + 1; b < 5; ++b) {
            int differ = 0, drawn = 0;
            for (int i = 0; i < 80 * 80; ++i) {
                const bool in1 = bosses[a].rgba[static_cast<std::size_t>(i) * 4 + 3] > 200;
                const bool in2 = bosses[b].rgba[static_cast<std::size_t>(i) * 4 + 3] > 200;
                differ += in1 != in2;
                drawn += in1 || in2;
            }
            EXPECT_GT(differ, drawn / 8) << "bosses " << a + 1 << " and " << b + 1;
            EXPECT_NE(icons[a].rgba, icons[b].rgba);
        }
    // The ice boss is the coolest, the spinning top the warmest.
    const ModeMean top = modeMean(bosses[0]), ice = modeMean(bosses[3]);
    EXPECT_GT(top.r, top.b + 40);
    EXPECT_GT(ice.b, ice.r + 20);
}

// The small bomb's burst: warm fire in the first frames, grey smoke at the end, thinning away.
TEST(ModeArt, TheBurstTurnsFromFireToSmoke) {
    auto frame = [](int i) { return modeDraw("boom-" + std::to_string(i) + ".png", 60, 60, 1); };
    const ModeMean first = modeMean(frame(3)), last = modeMean(frame(15));
    EXPECT_GT(first.r, first.b + 80) << "fire";
    EXPECT_LT(std::fabs(last.r - last.b), 40) << "smoke";
    EXPECT_GT(modeOpaque(frame(9), 0), modeOpaque(frame(2), 0)) << "it grows";
    double alpha9 = 0, alpha17 = 0;
    const Picture f9 = frame(9), f17 = frame(17);
    for (int i = 0; i < 60 * 60; ++i) alpha9 += f9.rgba[i * 4 + 3], alpha17 += f17.rgba[i * 4 + 3];
    EXPECT_LT(alpha17, alpha9 / 3) << "and thins away";
    for (int i = 1; i < 17; ++i) EXPECT_NE(frame(i).rgba, frame(i + 1).rgba) << i;
}

TEST(ModeAnimations, ALayersScaleIsReadAndBadOnesRefused) {
    content::Manifest m;
    std::string error;
    ASSERT_TRUE(content::parseManifest("anim bundle s.json layers=\"#a*0.6=10,20;img:b.png*2\"\n", &m, &error)) << error;
    std::vector<content::AnimLayer> layers;
    ASSERT_TRUE(content::animLayers(m.entries[0], &layers, &error)) << error;
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_DOUBLE_EQ(layers[0].scale, 0.6);
    EXPECT_DOUBLE_EQ(layers[0].x, 10);
    EXPECT_EQ(layers[0].name, "#a");
    EXPECT_DOUBLE_EQ(layers[1].scale, 2);
    for (const char* bad : {"*", "*0", "*-1", "*x", "*17", "*nan", "*1,2"}) {
        content::Manifest b;
        ASSERT_TRUE(content::parseManifest(std::string("anim bundle s.json layers=\"#a") + bad + "\"\n", &b, &error));
        EXPECT_FALSE(content::animLayers(b.entries[0], &layers, &error)) << bad;
    }
}

// The boss files: a 100-point square with the boss in the middle; the hit's target "#1_0.png" where the
// boss is; the attack of kind 2 hangs the cannon flash on the boss, that of kind 5 keeps the cloud's place;
// idle and charge loop, the hit and the attack end (the boss waits for their end point).
TEST(ModeAnimations, TheBossFilesKeepWhatTheGameReads) {
    HeadlessView view(32, 32);
    ASSERT_TRUE(view);
    for (int k = 1; k <= 5; ++k)
        for (int s = 1; s <= 5; ++s) {
            const std::string name = "boss" + std::to_string(k) + "_" + std::to_string(s) + ".json";
            AeAnimation* a = modeLoad(name);
            ASSERT_TRUE(a) << name;
            EXPECT_FLOAT_EQ(a->layerSize().width, 100) << name;
            EXPECT_FLOAT_EQ(a->layerSize().height, 100) << name;
            const std::string image = "guoguantj_boss" + std::to_string(k) + ".png";
            const AeAnimationTimeLine* body = modeTrack(a, image);
            ASSERT_NE(body, nullptr) << name;
            EXPECT_FLOAT_EQ(a->getPositionWithFileName(image).x, 50) << name;
            EXPECT_FLOAT_EQ(a->getPositionWithFileName(image).y, 50) << name;
            EXPECT_EQ(body->comment(), s == 1 || s == 3 ? "[all.loop]" : "") << name;
            EXPECT_GE(body->outPoint(), a->endPoint()) << name << ": never hidden before the end";
            if (s == 2) {
                EXPECT_GE(a->replaceSpriteWithFileName(nullptr, "#1_0.png"), 0) << name;
                EXPECT_FLOAT_EQ(a->getPositionWithFileName("#1_0.png").x, 50) << name;
                EXPECT_NEAR(a->endPoint(), 0.5, 1e-6) << name;
            }
            if (s == 4) {
                EXPECT_NEAR(a->endPoint(), 1.1, 1e-6) << name;
            }
        }
    AeAnimation* gunner = modeLoad("boss2_4.json");
    ASSERT_TRUE(gunner);
    const AeAnimationTimeLine* flash = modeTrack(gunner, "boss_maozi_s.png");
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->parent(), modeTrack(gunner, "guoguantj_boss2.png")->index()) << "rides on the boss";
    AeAnimation* storm = modeLoad("boss5_4.json");
    ASSERT_TRUE(storm);
    ASSERT_NE(modeTrack(storm, "#im24_0.png"), nullptr);
    EXPECT_GT(storm->getPositionWithFileName("#im24_0.png").y, 50) << "the cloud leaves above the boss";
}

// The life bar keeps every named layer the boss layer fills; the balls sit in a row under the bar, small.
TEST(ModeAnimations, TheLifeBarKeepsItsNamedLayers) {
    HeadlessView view(32, 32);
    ASSERT_TRUE(view);
    AeAnimation* bar = modeLoad("bossXueTiao.json");
    ASSERT_TRUE(bar);
    std::vector<std::string> names{"boss_xuetiao_s.png", "moshilan.png"};
    for (int k = 1; k <= 5; ++k) names.push_back("#boss_tubiao" + std::to_string(k) + ".png");
    for (int u = 1; u <= 7; ++u) names.push_back("#bossxiaochu_qiu" + std::to_string(u) + ".png");
    for (const std::string& n : names) ASSERT_NE(modeTrack(bar, n), nullptr) << n;
    const CGPoint fill = bar->getPositionWithFileName("boss_xuetiao_s.png");
    EXPECT_EQ(fill.x, bar->getPositionWithFileName("moshilan.png").x);
    EXPECT_EQ(fill.y, bar->getPositionWithFileName("moshilan.png").y);
    float lastX = 0;
    for (int u = 1; u <= 7; ++u) {
        const std::string n = "#bossxiaochu_qiu" + std::to_string(u) + ".png";
        const CGPoint p = bar->getPositionWithFileName(n);
        EXPECT_LT(p.y, fill.y) << n;
        EXPECT_GT(p.x, lastX) << n;
        lastX = p.x;
        ASSERT_FALSE(modeTrack(bar, n)->listScale().empty());
        EXPECT_FLOAT_EQ(modeTrack(bar, n)->listScale().back().scaleX(), 0.6f) << n;
    }
}

// The cannon transform is drawn in the gun's frame: its two balls on the gun's seats (y up), the end point
// the transform's length; the fog and the clouds breathe but never move the sprite the game put in place.
TEST(ModeAnimations, TransformSeatsAndDriftsThatStayInPlace) {
    HeadlessView view(32, 32);
    ASSERT_TRUE(view);
    AeAnimation* cannon = modeLoad("bianshenpao.json");
    ASSERT_TRUE(cannon);
    EXPECT_FLOAT_EQ(cannon->layerSize().width, 60);
    EXPECT_FLOAT_EQ(cannon->layerSize().height, 90);
    const content::GunSeat ready = content::gunReadySeat(60, 90), next = content::gunNextSeat(60, 90);
    EXPECT_NEAR(cannon->getPositionWithFileName("#1_0.png_2").y, 90 - ready.y, 0.01);
    EXPECT_NEAR(cannon->getPositionWithFileName("#1_0.png_0").y, 90 - next.y, 0.01);
    EXPECT_NEAR(cannon->getPositionWithFileName("#1_0.png_2").x, ready.x, 0.01);
    EXPECT_NEAR(cannon->endPoint(), 0.8, 1e-6);
    for (const char* file : {"im18.json", "im24.json"}) {
        AeAnimation* a = modeLoad(file);
        ASSERT_TRUE(a) << file;
        for (const char* key : {"#layer2", "#layer3"}) {
            const AeAnimationTimeLine* t = modeTrack(a, key);
            if (std::string(file) == "im18.json" && std::string(key) == "#layer3") {
                EXPECT_EQ(t, nullptr);
                continue;
            }
            ASSERT_NE(t, nullptr) << file << " " << key;
            EXPECT_EQ(t->listPosition().size(), 1u) << file << " " << key << ": no move";
            EXPECT_GT(t->listScale().size(), 1u) << file << " " << key << ": it breathes";
            EXPECT_EQ(t->comment(), "[all.loop]") << file << " " << key;
        }
    }
}

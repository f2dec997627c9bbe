#include "bundle/BundleData.h"

#include <numbers>
#include <algorithm>
#include <cmath>
#include <iterator>

#include "art/BallArt.h"
#include "draw/Draw.h"
#include "util/Hash.h"
#include "BitmapFontMaker.h"
#include "sound/SoundEffects.h"

namespace content {

namespace {
}

std::vector<std::string> stringKeys() {
    std::vector<std::string> keys = {"local_notifaction"};
    for (int i = 2; i <= 15; ++i) keys.push_back("fresh_" + std::to_string(i));
    for (int i = 3; i <= 7; ++i) keys.push_back("help_page" + std::to_string(i) + "_text");
    for (const char* k : {"fresh_help_customer", "fresh_swap", "fresh_clear", "paytimeout_tip"}) keys.push_back(k);
    return keys;
}

namespace {

// The help pages' texts: one line for each picture of the page, top to bottom (its name and what it does), and
// blank lines between them, so that each line stands beside its picture (the label is top-aligned in its box;
// the pictures stand 63 to 85 points apart, three or four lines of the text's size).
const char* const kHelpEnglish[5] = {
    // Shoot the gold drops: slow, new colours, big gun.
    "\nSlow: the chain slows.\n\n\nRecolour: new colours.\n\n\n\nBig gun: shoots a line.",
    // Bomb, back, stop, paint, rainbow.
    "Bomb: blows up balls.\n\n\nBack: chain rolls back.\n\n\nStop: the chain stops.\n\n\n"
    "Paint: colours 4 balls.\n\n\nRainbow: any colour.",
    // Laser, aim line, score, two colours, gold.
    "Laser: clears a colour.\n\n\nAim line: see your shot.\n\n\n\nScore: double, triple!\n\n\n"
    "Two-tone: colour swaps.\n\n\nGold: earns you gold.",
    // Bad balls: ice, spin, fog, slow shots, demon.
    "Ice: hit it twice.\n\n\nSpin: your gun spins.\n\n\n\nFog: hides the colours.\n\n\n"
    "Slow shots: shots crawl.\n\n\nDemon: the level ends!",
    // Cloud, minus.
    "Cloud: recolours shots.\n\n\nMinus: -1000 points.",
};
const char* const kHelpChinese[5] = {
    "\n减速：球链变慢。\n\n\n换色：球都换颜色。\n\n\n\n大炮：一炮打一排。",
    "炸弹：炸掉附近的球。\n\n\n后退：球链向后退。\n\n\n停止：球链停住。\n\n\n"
    "涂色：四个球变色。\n\n\n彩球：配任何颜色。",
    "激光：消除一种颜色。\n\n\n瞄准线：看清方向。\n\n\n\n加分：得分翻倍！\n\n\n"
    "双色球：颜色会变。\n\n\n金币：消除得金币。",
    "冰球：要打两次。\n\n\n旋转：炮台乱转。\n\n\n\n迷雾：遮住颜色。\n\n\n"
    "慢炮：炮弹变慢。\n\n\n恶魔：关卡结束！",
    "彩云：炮弹会变色。\n\n\n扣分：扣1000分。",
};

// The texts of one language, in the order of `stringKeys`.
struct Texts {
    const char* notification;
    const char* tips[14];  // "fresh_2" … "fresh_15"
    const char* help[5];   // "help_page3_text" … "help_page7_text"
    const char* customer;
    const char* swap;
    const char* clear;
    const char* payTimeout;
};

const Texts kEnglish = {
    "Your lives are full again. Come back and play!",
    {"Match three balls of one colour to clear them.", "Touch the gun to swap the ready ball with the next one.",
     "Clear a gap and the chain rolls back: combos score more.", "Magic balls slow, stop or push back the chain.",
     "Stars come from high scores: finish fast for a time bonus.", "Bonus drops fall from the gift points: shoot them.",
     "Gold levels pay out gold for every cleared ball.", "Time levels end when the clock runs out.",
     "Bosses take damage from balls of their colours.", "Frozen balls need a second hit.",
     "Fog hides the colour of some balls.", "The fire cannon charges with every match.",
     "Props help where a level is hard.", "Keep the chain away from the hole!"},
    {kHelpEnglish[0], kHelpEnglish[1], kHelpEnglish[2], kHelpEnglish[3], kHelpEnglish[4]},
    "Need help? Tap here.",
    "Tap to swap!",
    "Three alike clear!",
    "The store did not answer. Please try again.",
};

// The loading font breaks lines only at spaces, so the longer Chinese tips carry their own line breaks.
const Texts kChinese = {
    "你的体力已经恢复满了，快回来继续玩吧！",
    {"三个同色的球连在一起就会消除。", "点一下炮台，\n可以交换当前的球和下一个球。",
     "消除后留出空隙，球链会向后退：\n连击得分更多。", "魔法球能让球链减速、停止或后退。",
     "高分可以得到星星：\n越快过关，时间奖励越多。", "奖励会从礼物点掉落：打中它们！",
     "金币关卡里，\n每消除一个球都有金币。", "限时关卡在时间用完时结束。", "首领只会被它颜色的球打伤。",
     "冰冻的球要打两次才会消除。", "迷雾会遮住一些球的颜色。", "每次消除都会为火焰炮充能。",
     "关卡太难的时候，道具可以帮忙。", "别让球链滚进洞里！"},
    {kHelpChinese[0], kHelpChinese[1], kHelpChinese[2], kHelpChinese[3], kHelpChinese[4]},
    "需要帮助？点这里。",
    "点炮台交换球。",
    "三个同色就消除。",
    "商店没有回应，请稍后再试。",
};

}  // namespace

Value stringsTable(const std::string& language) {
    const Texts& x = language == "zh-Hans" ? kChinese : kEnglish;
    std::vector<const char*> texts = {x.notification};
    texts.insert(texts.end(), std::begin(x.tips), std::end(x.tips));
    texts.insert(texts.end(), std::begin(x.help), std::end(x.help));
    texts.insert(texts.end(), {x.customer, x.swap, x.clear, x.payTimeout});
    const std::vector<std::string> keys = stringKeys();
    Value t = Value::dictionary();
    for (std::size_t i = 0; i < keys.size() && i < texts.size(); ++i) t.set(keys[i], std::string(texts[i]));
    return t;
}

Value infoPlist() {
    Value v = Value::dictionary();
    v.set("CFBundleIdentifier", std::string("org.obel.game"));
    v.set("CFBundleVersion", std::string("1.0.0"));
    v.set("CFBundleShortVersionString", std::string("1.0"));
    v.set("CFBundleDisplayName", std::string("Obel"));
    v.set("CFBundleName", std::string("Obel"));
    v.set("CFBundleIconFiles", Value::array({std::string("Icon.png"), std::string("Icon-72.png")}));
    v.set("CFBundleIconFile", std::string("Icon.png"));
    v.set("KXAppStoreID", 100000001);
    v.set("FacebookAppID", std::string("0"));
    return v;
}

std::u32string glyphsFor(const Entry& font) {
    if (font.name == "Loading.fnt") {
        // The loading tips in every language: printable ASCII and the characters of the Chinese tips.
        std::u32string out = bmfont::asciiCharacters();
        const Value zh = stringsTable("zh-Hans");
        for (int i = 2; i <= 15; ++i) {
            std::u32string tip;
            bmfont::decodeUTF8(zh["fresh_" + std::to_string(i)].asString(), &tip);
            for (char32_t ch : tip)
                if (ch >= 0x20 && out.find(ch) == std::u32string::npos) out.push_back(ch);  // no glyph for line feeds
        }
        return out;
    }
    auto it = font.attributes.find("glyphs");
    if (it == font.attributes.end() || it->second == "ascii") return bmfont::asciiCharacters();
    std::u32string out;
    bmfont::decodeUTF8(it->second, &out);
    return out;
}

bool makeBitmapFont(const Entry& font, int scale, bmfont::Font* out, std::string* error) {
    const uint32_t h = stableHash(font.name);
    const RGB top = ballColor(static_cast<int>(h % 7) + 1);
    const bool words = font.name == "Loading.fnt";
    bmfont::Options o;
    o.font = std::string(draw::family(words ? draw::Face::Body : draw::Face::Display)) + "-Bold";
    o.size = static_cast<float>((words ? 16 : 22) * scale);
    o.characters = glyphsFor(font);
    o.fill = {1, 1, 0.85, 1};
    o.gradient = true;
    o.fillBottom = {top.r / 255.0, top.g / 255.0, top.b / 255.0, 1};
    o.outlineWidth = static_cast<float>(draw::kOutline * scale);
    o.outline = {draw::kInk.r, draw::kInk.g, draw::kInk.b, 1};
    return bmfont::make(o, out, error);
}

namespace {
// The single-point gun's beam, two endless streams straight up the aim pointer: "jiguang 1-3.plist" a thin,
// nearly white core and "jiguang 1-4.plist" a wider red glow around it. Both fly at kLaserSpeed for exactly
// kLaserLife: speed × life is the pointer's height (80 points), so when the pointer stretches the streams'
// speed by its vertical scale the beam ends at the aim target. Enough particles a lifetime that neighbours
// overlap at the longest aim (about 600 points), so the beam reads as a line, not as dots.
constexpr double kLaserSpeed = 100, kLaserLife = 0.8;

Value laserStreamDefinition(bool core) {
    Value d = Value::dictionary();
    auto set = [&d](const char* k, double v) { d.set(k, v); };
    set("maxParticles", core ? 110 : 70);
    set("angle", 90);
    set("angleVariance", core ? 0 : 0.4);
    set("duration", -1);
    set("blendFuncSource", 770);  // additive: the beam brightens what it crosses
    set("blendFuncDestination", 1);
    const double start[4] = {core ? 1.0 : 0.95, core ? 0.92 : 0.12, core ? 0.95 : 0.28, core ? 1.0 : 0.6};
    const double finish[4] = {1.0, core ? 0.55 : 0.3, core ? 0.7 : 0.4, core ? 0.7 : 0.3};
    const char* channels[4] = {"Red", "Green", "Blue", "Alpha"};
    for (int c = 0; c < 4; ++c) {
        d.set(std::string("startColor") + channels[c], start[c]);
        d.set(std::string("finishColor") + channels[c], finish[c]);
        d.set(std::string("startColorVariance") + channels[c], 0.0);
        d.set(std::string("finishColorVariance") + channels[c], 0.0);
    }
    setParticleSizes(d, core ? 9 : 24, core ? 1 : 3, core ? 7 : 18, core ? 1 : 2);
    setEmitterSource(d, 0, 0, core ? 0.5 : 1.5, 0);
    for (const char* k : {"rotationStart", "rotationStartVariance", "rotationEnd", "rotationEndVariance"}) set(k, 0);
    set("emitterType", 0);
    set("gravityx", 0);
    set("gravityy", 0);
    set("speed", kLaserSpeed);
    set("speedVariance", 0);
    setNoOrbit(d);
    set("particleLifespan", kLaserLife);
    set("particleLifespanVariance", 0);
    d.set("textureFileName", std::string(kParticleTexture));
    return d;
}
}  // namespace

void setParticleFade(Value& d, double variance) {
    for (const char* k : {"startColorVarianceRed", "startColorVarianceGreen", "startColorVarianceBlue",
                          "startColorVarianceAlpha", "finishColorVarianceRed", "finishColorVarianceGreen",
                          "finishColorVarianceBlue", "finishColorVarianceAlpha"})
        d.set(k, variance);
    for (const char* k : {"finishColorRed", "finishColorGreen", "finishColorBlue"}) d.set(k, 1.0);
    d.set("finishColorAlpha", 0.0);
}

void setParticleSizes(Value& d, double start, double startVariance, double finish, double finishVariance) {
    d.set("startParticleSize", start);
    d.set("startParticleSizeVariance", startVariance);
    d.set("finishParticleSize", finish);
    d.set("finishParticleSizeVariance", finishVariance);
}

void setEmitterSource(Value& d, double x, double y, double varianceX, double varianceY) {
    d.set("sourcePositionx", x);
    d.set("sourcePositiony", y);
    d.set("sourcePositionVariancex", varianceX);
    d.set("sourcePositionVariancey", varianceY);
}

void setNoOrbit(Value& d) {
    for (const char* k : {"radialAcceleration", "radialAccelVariance", "tangentialAcceleration",
                          "tangentialAccelVariance", "maxRadius", "maxRadiusVariance", "minRadius",
                          "rotatePerSecond", "rotatePerSecondVariance"})
        d.set(k, 0.0);
}

bool clearParticleDefinition(const std::string& name, Value* out) {
    const bool flash = name == "c2.plist";
    if (!flash && name != "c3.plist") return false;
    // c2: a quick white flash of soft dots at the ball; c3: sparks of the ball's colour (its texture name
    // is set per clear by the game) thrown out and falling.
    Value d = Value::dictionary();
    auto set = [&d](const char* k, double v) { d.set(k, v); };
    set("maxParticles", flash ? 12 : 18);
    set("angle", 90);
    set("angleVariance", 180);
    set("duration", flash ? 0.08 : 0.12);
    set("blendFuncSource", 770);
    set("blendFuncDestination", 1);
    set("startColorRed", 1);
    set("startColorGreen", flash ? 0.97 : 1);
    set("startColorBlue", flash ? 0.85 : 1);
    set("startColorAlpha", 1);
    setParticleFade(d, 0);
    setParticleSizes(d, flash ? 44 : 26, flash ? 8 : 8, flash ? 10 : 6, 2);
    setEmitterSource(d, 0, 0, flash ? 6 : 10, flash ? 6 : 10);
    set("rotationStart", 0);
    set("rotationStartVariance", flash ? 0 : 180);
    set("rotationEnd", flash ? 0 : 180);
    set("rotationEndVariance", flash ? 0 : 180);
    set("emitterType", 0);
    set("gravityx", 0);
    set("gravityy", flash ? 0 : -260);
    set("speed", flash ? 40 : 150);
    set("speedVariance", flash ? 10 : 50);
    setNoOrbit(d);
    set("particleLifespan", flash ? 0.3 : 0.6);
    set("particleLifespanVariance", flash ? 0.05 : 0.15);
    d.set("textureFileName", std::string(flash ? kParticleTexture : "c1-1.png"));
    *out = d;
    return true;
}

Value particleDefinition(const std::string& name) {
    if (name == "jiguang 1-3.plist" || name == "jiguang 1-4.plist") return laserStreamDefinition(name == "jiguang 1-3.plist");
    if (Value clear; clearParticleDefinition(name, &clear)) return clear;
    const uint32_t h = stableHash(name);
    // Emitters the game keeps until it removes them run forever; every other one is a burst.
    static const char* kKept[] = {"sccpointed.plist", "sccpointed2.plist", "paodan_fire.plist",
                                  "magicBonusLighteff.plist", "gamestar-play.plist", "dapaojiansu.plist",
                                  "effClothesGirlBack.plist"};
    bool kept = false;
    for (const char* k : kKept) kept = kept || name == k;
    const bool small = name.rfind("sccpointed", 0) == 0;
    const RGB tint = ballColor(static_cast<int>(h % 7) + 1);
    Value d = Value::dictionary();
    auto set = [&d](const char* k, double v) { d.set(k, v); };
    set("maxParticles", small ? 6 : kept ? 40 : 30 + h % 30);
    set("angle", 90);
    set("angleVariance", kept ? 30 : 180);
    set("duration", kept ? -1 : 0.2 + (h % 5) * 0.1);
    set("blendFuncSource", 770);
    set("blendFuncDestination", 1);
    set("startColorRed", tint.r / 255.0);
    set("startColorGreen", tint.g / 255.0);
    set("startColorBlue", tint.b / 255.0);
    set("startColorAlpha", 1);
    setParticleFade(d, 0.1);
    setParticleSizes(d, small ? 8 : 16 + h % 12, 4, small ? 2 : 4, 2);
    setEmitterSource(d, 160, 240, small ? 4 : 8, small ? 4 : 8);
    for (const char* k : {"rotationStart", "rotationStartVariance", "rotationEnd", "rotationEndVariance"}) set(k, 0);
    set("emitterType", 0);
    set("gravityx", 0);
    set("gravityy", name.find("paper") != std::string::npos || name.find("Gold") != std::string::npos ? -120 : 0);
    set("speed", small ? 10 : 60 + h % 60);
    set("speedVariance", 20);
    setNoOrbit(d);
    set("particleLifespan", small ? 0.6 : 0.5 + (h % 4) * 0.1);
    set("particleLifespanVariance", 0.1);
    d.set("textureFileName", std::string(name == "c3.plist" ? "c1-1.png" : kParticleTexture));
    return d;
}

platform::PCM16 synthesizeMusic(const std::string& name) {
    const int rate = 44100;
    const double beat = 1.0;  // one chord a second, four chords
    const double root = 130.81 * std::pow(2.0, (stableHash(name) % 7) / 12.0);
    // I – vi – IV – V, each a major or minor triad over the root.
    static const int kChords[4][3] = {{0, 4, 7}, {9, 12, 16}, {5, 9, 12}, {7, 11, 14}};
    platform::PCM16 pcm;
    pcm.channels = 2;
    pcm.sampleRate = rate;
    const int perChord = static_cast<int>(rate * beat);
    pcm.samples.resize(static_cast<std::size_t>(perChord) * 4 * 2);
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i < perChord; ++i) {
            const double t = static_cast<double>(i) / rate;
            // Fades at both ends of every chord: the loop joins without a click.
            const double envelope = std::min({1.0, t / 0.02, (beat - t) / 0.05});
            double v = 0;
            for (int k = 0; k < 3; ++k) {
                const double f = root * std::pow(2.0, kChords[c][k] / 12.0);
                v += std::sin(2 * std::numbers::pi * f * t) / 3;
            }
            const auto s = static_cast<int16_t>(std::lround(v * envelope * 0.5 * 32767));
            const std::size_t at = (static_cast<std::size_t>(c) * perChord + i) * 2;
            pcm.samples[at] = s;
            pcm.samples[at + 1] = s;
        }
    }
    // At the music's loudness: the movie's sound is heard as music is.
    std::vector<float> level(pcm.samples.begin(), pcm.samples.end());
    for (float& v : level) v /= 32768.0f;
    setLoudness(level, 2, rate, true, kMusicLoudness, kTruePeakCeiling);
    return toPCM16(level, 2, rate);
}

}  // namespace content

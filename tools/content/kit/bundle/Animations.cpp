#include "bundle/Animations.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>

namespace content {

namespace {

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, sep))
        if (!part.empty()) out.push_back(part);
    return out;
}

bool readInt(const std::string& s, int* out) {
    if (s.empty() || s.size() > 9) return false;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (*end != 0 || v < 0) return false;
    *out = static_cast<int>(v);
    return true;
}

// A number as JSON text: at most 3 decimals, no trailing zeros, never "-0".
std::string num(double v) {
    double r = std::round(v * 1000) / 1000;
    if (r == 0) r = 0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", r);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

std::string point(double x, double y) { return "{\"x\":" + num(x) + ",\"y\":" + num(y) + "}"; }

struct Key {
    double duration;
    std::string value;
};
std::string list(const std::vector<Key>& keys) {
    std::string s = "[";
    for (std::size_t i = 0; i < keys.size(); ++i)
        s += std::string(i ? "," : "") + "{\"duration\":" + num(keys[i].duration) + ",\"value\":" + keys[i].value + "}";
    return s + "]";
}
std::string posValue(double x, double y) {
    const std::string p = point(x, y);
    return "{\"startpos\":" + p + ",\"cp1\":" + p + ",\"cp2\":" + p + "}";
}

struct Size {
    double w = 0, h = 0;
};

Size imageSize(const std::string& name, const std::vector<const Entry*>& images) {
    for (const Entry* i : images)
        if (i->name == name) return {static_cast<double>(i->width), static_cast<double>(i->height)};
    return {};
}

// One round of the "tap" look, in seconds.
constexpr double kTapLoop = 1.4;

// The decoration's glow under the "tap" look: it brightens and swells as the finger presses, in step with it.
void tapGlowKeys(std::vector<Key>* opacity, std::vector<Key>* scale, std::string* comment,
                 const std::function<std::string(double, double)>& sp) {
    *comment = "[all.loop]";
    *opacity = {{0, "45"}, {0.35, "45"}, {0.12, "85"}, {0.5, "45"}, {0.43, "45"}};
    *scale = {{0, sp(0.45, 0.45)}, {0.35, sp(0.45, 0.45)}, {0.12, sp(0.6, 0.6)}, {0.5, sp(0.45, 0.45)}, {0.43, sp(0.45, 0.45)}};
}

// Under the "tap" look the images come in pairs, a finger and its ripple, and the pairs tap in turn, one round
// each: pair `turn` of `turns` holds its first key until its round and its last one after it, so that every
// track's loop is all the rounds long and the turns stay in step.
void tapInTurn(int turn, int turns, std::vector<Key>* keys) {
    if (turns < 2 || keys->empty()) return;
    if (turn > 0) keys->insert(keys->begin() + 1, Key{turn * kTapLoop, keys->front().value});
    if (turn < turns - 1) keys->push_back(Key{(turns - 1 - turn) * kTapLoop, keys->back().value});
}

// The keys of a look (see Animations.h) for a layer at (x, y): `main` is the composition's first image (the
// one a look is about), `holder` a holder moved by the look. Answers the look's length.
template <class ScalePoint>
double lookKeys(const std::string& look, bool main, bool holder, int index, double x, double y, double rotation, ScalePoint sp,
                std::vector<Key>* pos, std::vector<Key>* opacity, std::vector<Key>* scale, std::vector<Key>* rotate,
                std::string* comment) {
    auto at = [&](double dx, double dy) { return posValue(x + dx, y + dy); };
    if (look == "idle") {
        *comment = "[all.loop]";
        *pos = {{0, at(0, 0)}, {0.8, at(0, 2)}, {0.8, at(0, 0)}};
        *scale = {{0, sp(1, 1)}, {0.8, sp(1.03, 0.97)}, {0.8, sp(1, 1)}};
        return 1.6;
    }
    if (look == "hit") {
        *pos = {{0, at(0, 0)}, {0.05, at(4, 0)}, {0.05, at(-4, 0)}, {0.05, at(3, 0)}, {0.05, at(-2, 0)}, {0.05, at(0, 0)}};
        *scale = {{0, sp(1, 1)}, {0.08, sp(1.12, 0.88)}, {0.12, sp(0.95, 1.05)}, {0.1, sp(1, 1)}};
        *opacity = {{0, "100"}, {0.05, "55"}, {0.1, "100"}};
        return 0.4;
    }
    if (look == "charge") {
        *comment = "[all.loop]";
        *pos = {{0, at(0, 0)}, {0.05, at(1.5, 0)}, {0.05, at(-1.5, 0)}, {0.05, at(1.5, 0)}, {0.05, at(-1.5, 0)},
                {0.05, at(1, 0)}, {0.05, at(0, 0)}};
        *scale = {{0, sp(1, 1)}, {0.15, sp(1.1, 1.1)}, {0.15, sp(1, 1)}};
        return 0.3;
    }
    if (look == "attack") {
        if (!main) return 1.0;  // what rides on the boss stays with it
        *scale = {{0, sp(1, 1)}, {0.25, sp(0.85, 0.85)}, {0.12, sp(1.3, 1.3)}, {0.33, sp(1.3, 1.3)}, {0.3, sp(1, 1)}};
        *rotate = {{0, "0"}, {0.25, "-8"}, {0.12, "8"}, {0.33, "8"}, {0.3, "0"}};
        *pos = {{0, at(0, 0)}, {0.25, at(0, 3)}, {0.12, at(0, -6)}, {0.33, at(0, -6)}, {0.3, at(0, 0)}};
        return 1.0;
    }
    if (look == "death") {
        *scale = {{0, sp(1, 1)}, {0.3, sp(1.2, 1.2)}, {0.9, sp(0.2, 0.2)}};
        *rotate = {{0, "0"}, {0.3, "-15"}, {0.9, "240"}};
        *opacity = {{0, "100"}, {0.6, "100"}, {0.6, "0"}};
        return 1.2;
    }
    if (look == "drift") {
        *comment = "[all.loop]";
        *scale = {{0, sp(1, 1)}, {1.5, sp(1.07, 1.04)}, {1.5, sp(1, 1)}};
        *opacity = {{0, "100"}, {1.5, "82"}, {1.5, "100"}};
        *rotate = {{0, "0"}, {1.5, "6"}, {1.5, "0"}};
        return 3.0;
    }
    if (look == "lifelost") {  // a heart's count drops by one: holder 6 the old count, 5 the "-1", 4 the new count
        if (main) {
            *scale = {{0, sp(1, 1)}, {0.15, sp(1.15, 1.15)}, {0.15, sp(1, 1)}, {0.6, sp(1, 1)}, {0.1, sp(0.92, 0.92)},
                      {0.1, sp(1, 1)}};
            return 1.1;
        }
        if (!holder) return 0;
        if (index == 6) *opacity = {{0, "100"}, {0.5, "100"}, {0.2, "0"}};
        else if (index == 5) {
            *opacity = {{0, "0"}, {0.3, "0"}, {0.1, "100"}, {0.5, "100"}, {0.4, "0"}};
            *pos = {{0, at(0, 0)}, {0.3, at(0, 0)}, {1.0, at(0, 24)}};
        } else {
            *opacity = {{0, "0"}, {0.6, "0"}, {0.2, "100"}};
            *scale = {{0, sp(1.3, 1.3)}, {0.6, sp(1.3, 1.3)}, {0.2, sp(1, 1)}};
        }
        return 1.3;
    }
    if (look == "pulse") {
        *opacity = {{0, "0"}, {0.25, "100"}, {0.25, "35"}, {0.25, "100"}, {0.25, "0"}};
        return 1.0;
    }
    if (look == "tap") {  // a finger comes in, taps the first picture's place and leaves; the ripple spreads
        *comment = "[all.loop]";
        if (main) {
            // The finger comes from below right of its place, as the picture holds it; a turned finger from
            // where its turn puts that side (clockwise degrees, as the player turns a layer).
            const double a = rotation * std::acos(-1.0) / 180, dx = 16 * std::cos(a) - 16 * std::sin(a),
                         dy = -16 * std::sin(a) - 16 * std::cos(a);
            *pos = {{0, at(dx, dy)}, {0.35, at(0, 0)}, {0.65, at(0, 0)}, {0.3, at(dx, dy)}, {0.1, at(dx, dy)}};
            *opacity = {{0, "0"}, {0.25, "100"}, {0.75, "100"}, {0.3, "0"}, {0.1, "0"}};
            *scale = {{0, sp(1, 1)}, {0.35, sp(1, 1)}, {0.12, sp(0.86, 0.86)}, {0.15, sp(1, 1)}, {0.78, sp(1, 1)}};
        } else {
            *opacity = {{0, "0"}, {0.4, "0"}, {0, "100"}, {0.5, "0"}, {0.5, "0"}};
            *scale = {{0, sp(0.3, 0.3)}, {0.4, sp(0.3, 0.3)}, {0.5, sp(1.4, 1.4)}, {0.5, sp(1.4, 1.4)}};
        }
        return kTapLoop;
    }
    if (look == "transform") {
        if (holder) {  // the balls shrink while the flash covers them and pop back
            *scale = {{0, sp(1, 1)}, {0.2, sp(0.4, 0.4)}, {0.25, sp(0.4, 0.4)}, {0.15, sp(1.2, 1.2)}, {0.1, sp(1, 1)}};
            return 0.7;
        }
        if (main) {  // the cannon spins in from small
            *scale = {{0, sp(0.2, 0.2)}, {0.15, sp(0.2, 0.2)}, {0.35, sp(1.15, 1.15)}, {0.15, sp(1, 1)}};
            *rotate = {{0, "-180"}, {0.15, "-180"}, {0.35, "0"}};
            *opacity = {{0, "0"}, {0.15, "0"}, {0.1, "100"}};
            return 0.7;
        }
        // the flash behind it
        *scale = {{0, sp(0.3, 0.3)}, {0.3, sp(1.6, 1.6)}, {0.3, sp(2, 2)}};
        *opacity = {{0, "100"}, {0.3, "100"}, {0.3, "0"}};
        return 0.6;
    }
    return 0;
}

}  // namespace

bool animLayers(const Entry& e, std::vector<AnimLayer>* layers, std::string* error) {
    layers->clear();
    std::set<int> used;
    std::vector<AnimLayer> pending;
    auto it = e.attributes.find("layers");
    const std::string spec = it == e.attributes.end() ? std::string() : it->second;
    for (std::string item : split(spec, ';')) {
        AnimLayer l;
        l.index = -1;
        // A sound's "=T": the moment it plays.
        if (item.rfind("snd:", 0) == 0) {
            if (std::size_t eq = item.rfind('='); eq != std::string::npos) {
                const std::string at = item.substr(eq + 1);
                char* end = nullptr;
                l.inPoint = std::strtod(at.c_str(), &end);
                if (at.empty() || *end || !std::isfinite(l.inPoint) || l.inPoint < 0 || l.inPoint > 60)
                    return *error = "bad moment in \"" + item + "\"", false;
                item.erase(eq);
            }
        }
        // "=X,Y", "^P" then "@N" from the end (names hold none of them).
        if (std::size_t eq = item.rfind('='); eq != std::string::npos) {
            const std::string at = item.substr(eq + 1);
            const std::size_t comma = at.find(',');
            char* end1 = nullptr;
            char* end2 = nullptr;
            const std::string xs = at.substr(0, comma), ys = comma == std::string::npos ? "" : at.substr(comma + 1);
            l.x = std::strtod(xs.c_str(), &end1);
            l.y = std::strtod(ys.c_str(), &end2);
            if (xs.empty() || ys.empty() || *end1 || *end2 || !std::isfinite(l.x) || !std::isfinite(l.y) ||
                std::fabs(l.x) > 4096 || std::fabs(l.y) > 4096)
                return *error = "bad place in \"" + item + "\"", false;
            l.placed = true;
            item.erase(eq);
        }
        if (std::size_t tilde = item.rfind('~'); tilde != std::string::npos) {
            const std::string at = item.substr(tilde + 1);
            char* end = nullptr;
            l.rotation = std::strtod(at.c_str(), &end);
            if (at.empty() || *end || !std::isfinite(l.rotation) || std::fabs(l.rotation) > 360)
                return *error = "bad rotation in \"" + item + "\"", false;
            item.erase(tilde);
        }
        if (std::size_t star = item.rfind('*'); star != std::string::npos) {
            const std::string at = item.substr(star + 1);
            char* end = nullptr;
            l.scale = std::strtod(at.c_str(), &end);
            if (at.empty() || *end || !std::isfinite(l.scale) || l.scale <= 0 || l.scale > 16)
                return *error = "bad scale in \"" + item + "\"", false;
            item.erase(star);
        }
        if (std::size_t caret = item.rfind('^'); caret != std::string::npos) {
            if (!readInt(item.substr(caret + 1), &l.parent)) return *error = "bad parent in \"" + item + "\"", false;
            item.erase(caret);
        }
        if (std::size_t at = item.rfind('@'); at != std::string::npos) {
            if (!readInt(item.substr(at + 1), &l.index) || l.index == 0)
                return *error = "bad index in \"" + item + "\"", false;
            item.erase(at);
        }
        if (item.rfind("img:", 0) == 0) l.kind = "image", l.name = item.substr(4);
        else if (item.rfind("fx:", 0) == 0) l.kind = "particle", l.name = item.substr(3);
        else if (item.rfind("snd:", 0) == 0) l.kind = "sound", l.name = item.substr(4);
        else if (item.empty() && l.index > 0) l.kind = "holder", l.name = "#layer" + std::to_string(l.index), l.explicitName = false;
        else if (!item.empty() && item[0] == '#') l.kind = "holder", l.name = item;
        else return *error = "unknown layer \"" + item + "\"", false;
        if (l.name.empty()) return *error = "empty name in layers of " + e.name, false;
        if (l.index > 0 && !used.insert(l.index).second)
            return *error = "index " + std::to_string(l.index) + " given twice in " + e.name, false;
        pending.push_back(l);
    }
    // Holders take the lowest free indices and images the ones above every other, so that images (panels)
    // are drawn behind what the screen puts in the holders (a layer's z is minus its index). Sound tracks come
    // last, above every layer and above the decoration's index (the highest layer's plus one): a sound added to
    // a file leaves every layer's index as it was, so an entry and its exit still number their layers alike.
    int next = 1;
    for (AnimLayer& l : pending) {
        if (l.index >= 0 || l.kind == "image" || l.kind == "sound") continue;
        while (used.count(next)) ++next;
        l.index = next;
        used.insert(next);
    }
    for (AnimLayer& l : pending) {
        if (l.index >= 0 || l.kind == "sound") continue;
        l.index = used.empty() ? 1 : *used.rbegin() + 1;
        used.insert(l.index);
    }
    for (AnimLayer& l : pending) {
        if (l.index >= 0) continue;
        l.index = (used.empty() ? 0 : *used.rbegin()) + 2;
        used.insert(l.index);
    }
    *layers = pending;
    for (const AnimLayer& l : *layers)
        if (l.parent && !used.count(l.parent))
            return *error = "parent " + std::to_string(l.parent) + " of " + l.name + " is no layer of " + e.name, false;
    return true;
}

std::vector<std::string> animFileNames(const Entry& e) {
    std::vector<std::string> out{e.name};
    auto twin = e.attributes.find("twin");
    if (twin != e.attributes.end() && twin->second == "i5") out.push_back(e.name.substr(0, e.name.rfind('.')) + "-iphone5.json");
    return out;
}

std::string animationJSON(const Entry& e, const std::vector<AnimLayer>& given, bool tall,
                          const std::vector<const Entry*>& images) {
    auto attr = [&](const char* key, const std::string& dflt) {
        auto it = e.attributes.find(key);
        return it == e.attributes.end() ? dflt : it->second;
    };
    const double W = e.width ? e.width : 320;
    const double H0 = e.height ? e.height : 480, H = H0 + (tall ? 88 : 0);
    // The tall twin lifts the composition's layers by 44 points, or stretches them to its height.
    const bool stretch = tall && attr("tall", "") == "stretch";
    const double lift = tall && !stretch ? 44 : 0, stretchY = stretch ? H / H0 : 1;
    const std::string motion = attr("motion", "fade");
    const std::string look = attr("look", "");
    int imagesLooked = 0;
    const bool exit = motion.size() > 3 && motion.compare(motion.size() - 3, 3, "out") == 0;
    std::vector<AnimLayer> layers = given;
    if (attr("deco", "glow") == "glow") {
        int top = 0;
        for (const AnimLayer& l : layers)
            if (l.kind != "sound") top = std::max(top, l.index);
        AnimLayer glow;
        glow.kind = "image", glow.name = kAnimGlow, glow.index = top + 1;  // the highest layer: drawn below the rest
        layers.push_back(glow);
    }

    // Places: every layer hanging from the composition is laid out in rows of three over the middle of the
    // screen (the first image at the centre); a layer hanging from an image is laid out inside it.
    struct Place {
        double x, y;
    };
    std::vector<Place> places(layers.size(), {W / 2, H0 / 2});
    auto layOut = [&](int parent, double w, double h, double y0) {
        std::vector<std::size_t> members;
        for (std::size_t i = 0; i < layers.size(); ++i)
            if (layers[i].parent == parent && layers[i].kind != "sound" && layers[i].name != kAnimGlow) members.push_back(i);
        bool centred = false;
        std::size_t slot = 0;
        const std::size_t cols = 3;
        for (std::size_t i : members) {
            if (layers[i].placed) continue;  // placed below
            if (parent == 0 && layers[i].kind == "image" && !centred) {
                centred = true;
                continue;  // stays at the centre
            }
            const std::size_t row = slot / cols, col = slot % cols;
            ++slot;
            places[i] = {w * (col + 1) / (cols + 1), std::max(h * 0.12, y0 - row * std::min(60.0, h * 0.2))};
        }
    };
    layOut(0, W, H0, H0 * 0.72);
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (layers[i].kind != "image") continue;
        const Size s = imageSize(layers[i].name, images);
        if (s.w > 0) layOut(layers[i].index, s.w, s.h, s.h * 0.7);
    }
    // Layers with a place of their own keep it, whether or not their parent's size is known.
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (layers[i].placed) places[i] = {layers[i].x, layers[i].y};
    // Under the "tap" look each pair of images (a finger, its ripple) taps in its own round.
    int tapTurns = 0;
    if (look == "tap")
        for (const AnimLayer& l : layers)
            if (l.kind == "image" && l.name != kAnimGlow && !l.parent) ++tapTurns;
    tapTurns = std::max(1, (tapTurns + 1) / 2);
    // Under the "tap" look the glow lies where the (first) finger taps (the first image's place).
    if (look == "tap")
        for (std::size_t i = 0; i < layers.size(); ++i)
            if (layers[i].name == kAnimGlow)
                for (const AnimLayer& l : layers)
                    if (l.kind == "image" && l.name != kAnimGlow && !l.parent) {
                        places[i] = {l.x, l.y};
                        break;
                    }

    double end = 0;
    std::string out = "[\n";
    std::vector<std::string> tracks;
    std::size_t order = 0;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const AnimLayer& l = layers[i];
        std::string t = "{\"filename\":\"" + l.name + "\",\"index\":" + std::to_string(l.index) +
                        ",\"parent\":" + std::to_string(l.parent);
        if (l.kind == "sound") {
            t += ",\"inpoint\":" + num(l.inPoint) + ",\"outpoint\":" + num(l.inPoint + 0.1) + "}";
            tracks.push_back(t);
            continue;
        }
        const double x = places[i].x, y = l.parent == 0 ? places[i].y * stretchY + lift : places[i].y;
        const bool glow = l.name == kAnimGlow;
        const double delay = glow ? 0 : 0.04 * static_cast<double>(order++ % 8);
        const double sy0 = l.parent == 0 ? stretchY : 1;
        auto sp = [&](double sx, double sy) { return point(sx * l.scale, sy * l.scale * sy0); };
        std::vector<Key> pos{{0, posValue(x, y)}}, opacity{{0, "100"}}, scale{{0, sp(1, 1)}}, rotate{{0, num(l.rotation)}};
        std::string comment;
        double motionEnd = delay;
        if (!look.empty()) {
            // A look moves the images (and the holders of the looks that say so); the rest stand still.
            const bool holders = look == "drift" || look == "transform" || look == "lifelost";
            if (!glow && (l.kind == "image" || (holders && l.kind == "holder"))) {
                const int looked = l.kind == "image" && !l.parent ? imagesLooked++ : -1;
                // A look is about the first image; under "tap" every finger (each pair's first image) is.
                const bool main = look == "tap" ? looked >= 0 && looked % 2 == 0 : looked == 0;
                motionEnd = lookKeys(look, main, l.kind == "holder", l.index, x, y, l.rotation, sp, &pos, &opacity, &scale,
                                     &rotate, &comment);
                if (look == "tap" && looked >= 0) {
                    for (std::vector<Key>* keys : {&pos, &opacity, &scale}) tapInTurn(looked / 2, tapTurns, keys);
                    motionEnd = tapTurns * kTapLoop;
                }
            } else if (glow && look == "tap") {  // the glow swells with the first finger's presses
                tapGlowKeys(&opacity, &scale, &comment, sp);
                for (std::vector<Key>* keys : {&opacity, &scale}) tapInTurn(0, tapTurns, keys);
                motionEnd = tapTurns * kTapLoop;
            }
        } else {
            if (motion == "slide" || motion == "drop" || motion == "slideout") {
                // Layers inside another move with it.
                const double dx = l.parent ? 0 : (motion == "drop" ? 0 : W), dy = l.parent ? 0 : (motion == "drop" ? H : 0);
                if (exit) pos = {{0, posValue(x, y)}, {delay, posValue(x, y)}, {0.35, posValue(x + dx, y)}};
                else pos = {{0, posValue(x - dx, y + dy)}, {delay, posValue(x - dx, y + dy)}, {0.35, posValue(x, y)}};
                motionEnd = delay + 0.35;
            }
            if (motion == "fade" || motion == "fadeout" || glow) {
                opacity = exit ? std::vector<Key>{{delay, "100"}, {0.3, "0"}} : std::vector<Key>{{delay, "0"}, {0.3, "100"}};
                motionEnd = std::max(motionEnd, delay + 0.3);
            }
            if (motion == "scale" || motion == "scaleout" || glow) {
                if (exit) scale = {{delay, sp(1, 1)}, {0.12, sp(1.1, 1.1)}, {0.18, sp(0.1, 0.1)}};
                else scale = {{delay, sp(glow ? 0.6 : 0.2, glow ? 0.6 : 0.2)}, {0.22, sp(1.1, 1.1)}, {0.1, sp(1, 1)}};
                motionEnd = std::max(motionEnd, delay + 0.3);
            }
        }
        end = std::max(end, motionEnd);
        t += ",\"inpoint\":0,\"outpoint\":" + std::string("@END") + ",\"position\":" + list(pos) +
             ",\"anchor_pt\":" + list({{0, point(0.5, 0.5)}}) + ",\"opacity\":" + list(opacity) +
             ",\"scale\":" + list(scale) + ",\"rotate\":" + list(rotate) +
             (comment.empty() ? std::string() : ",\"comment\":\"" + comment + "\"") + "}";
        tracks.push_back(t);
    }
    const std::string given_end = attr("end", "");
    if (!given_end.empty()) end = std::atof(given_end.c_str());
    else end = std::round((end + 0.1) * 100) / 100;
    const std::string endText = num(end);
    out += "{\"filename\":\"[empty]\",\"index\":0,\"parent\":0,\"width\":" + num(W) + ",\"height\":" + num(H) +
           ",\"inpoint\":0,\"outpoint\":" + endText + "}";
    for (std::string t : tracks) {
        for (std::size_t p; (p = t.find("@END")) != std::string::npos;) t.replace(p, 4, endText);
        out += ",\n" + t;
    }
    return out + "\n]\n";
}

}  // namespace content

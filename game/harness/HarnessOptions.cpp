#include "harness/HarnessOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace harness {
namespace {

// A whole decimal number in [lo, hi].
bool parseInteger(const std::string& s, long long lo, long long hi, long long* out) {
    if (s.empty() || s.size() > 19) return false;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (!(s[i] >= '0' && s[i] <= '9') && !(i == 0 && s[i] == '-' && s.size() > 1)) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno || *end || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// A finite decimal number of seconds in [0, hi] (no hex, no exponent games: digits and one point).
bool parseSeconds(const std::string& s, double hi, double* out) {
    if (s.empty() || s.size() > 32) return false;
    bool point = false, digit = false;
    for (char c : s) {
        if (c == '.' && !point) point = true;
        else if (c >= '0' && c <= '9') digit = true;
        else return false;
    }
    if (!digit) return false;
    const double v = std::strtod(s.c_str(), nullptr);
    if (!std::isfinite(v) || v < 0 || v > hi) return false;
    *out = v;
    return true;
}

constexpr double kMaxSeconds = 7 * 24 * 3600.0;

// "P-L" with both parts whole numbers from 0 to 999.
bool parsePackLevel(const std::string& s, int32_t* pack, int32_t* level) {
    const std::size_t dash = s.find('-');
    if (dash == std::string::npos) return false;
    long long p = 0, l = 0;
    if (!parseInteger(s.substr(0, dash), 0, 999, &p) || !parseInteger(s.substr(dash + 1), 0, 999, &l)) return false;
    *pack = static_cast<int32_t>(p);
    *level = static_cast<int32_t>(l);
    return true;
}

// "T:FILE" with T in seconds.
bool parseTimed(const std::string& s, TimedOutput& out) {
    const std::size_t colon = s.find(':');
    if (colon == std::string::npos || colon + 1 >= s.size()) return false;
    std::string t = s.substr(0, colon);
    if (!t.empty() && t.back() == 's') t.pop_back();
    if (!parseSeconds(t, kMaxSeconds, &out.time)) return false;
    out.file = s.substr(colon + 1);
    return true;
}

}  // namespace

const std::vector<std::string>& logKinds() {
    static const std::vector<std::string> kinds = {"sounds", "notifications", "analytics", "alerts", "urls", "store"};
    return kinds;
}

bool HarnessOptions::drivesRun() const {
    return headless || frames >= 0 || until.kind != Condition::Kind::None || !touches.empty() || bot ||
           soakMinutes > 0 || !shots.empty() || !stateShots.empty() || !dumps.empty() || !record.empty() ||
           start.kind != StartKind::Default || states || hash;
}

bool parseStartTarget(const std::string& text, StartTarget& out) {
    StartTarget t;
    const std::size_t colon = text.find(':');
    const std::string kind = text.substr(0, colon);
    const std::string arg = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    const bool hasArg = colon != std::string::npos;
    if (kind == "classic" || kind == "world") {
        t.kind = kind == "classic" ? StartKind::Classic : StartKind::World;
        if (!hasArg || !parsePackLevel(arg, &t.pack, &t.level)) return false;
    } else if (kind == "survival") {
        if (hasArg && arg != "resume") return false;
        t.kind = hasArg ? StartKind::SurvivalResume : StartKind::Survival;
    } else if (kind == "menu" || kind == "map") {
        if (hasArg) return false;
        t.kind = kind == "menu" ? StartKind::Menu : StartKind::Map;
    } else if (kind == "street") {
        long long n = 0;
        if (!hasArg || !parseInteger(arg, 0, 1000, &n)) return false;
        t.kind = StartKind::Street;
        t.street = static_cast<int32_t>(n);
    } else {
        return false;
    }
    out = t;
    return true;
}

bool parseCondition(const std::string& text, Condition& out) {
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos || eq + 1 >= text.size()) return false;
    const std::string key = text.substr(0, eq), value = text.substr(eq + 1);
    Condition c;
    if (key == "state") {
        long long s = 0;
        if (!parseInteger(value, 0, 11, &s)) return false;
        c.kind = Condition::Kind::State;
        c.state = static_cast<int32_t>(s);
    } else if (key == "scene") {
        for (char ch : value)
            if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_'))
                return false;
        c.kind = Condition::Kind::Scene;
        c.scene = value;
    } else if (key == "time") {
        std::string v = value;
        if (v.back() == 's') v.pop_back();
        if (!parseSeconds(v, kMaxSeconds, &c.time)) return false;
        c.kind = Condition::Kind::Time;
    } else {
        return false;
    }
    out = c;
    return true;
}

bool parseHarnessOptions(const std::vector<std::string>& args, HarnessOptions& o, std::string* error) {
    auto fail = [&](const std::string& m) {
        if (error) *error = m;
        return false;
    };
    HarnessOptions r;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i], inlineValue;
        bool hasInline = false;
        if (a.rfind("--", 0) == 0) {
            const std::size_t eq = a.find('=');
            if (eq != std::string::npos) {
                inlineValue = a.substr(eq + 1);
                a = a.substr(0, eq);
                hasInline = true;
            }
        }
        auto flag = [&](bool& field) {
            if (hasInline) return fail(a + " takes no value");
            field = true;
            return true;
        };
        if (a == "--help" || a == "-h") {
            if (!flag(r.help)) return false;
            continue;
        }
        if (a == "--headless") {
            if (!flag(r.headless)) return false;
            continue;
        }
        if (a == "--bot") {
            if (!flag(r.bot)) return false;
            continue;
        }
        if (a == "--states") {
            if (!flag(r.states)) return false;
            continue;
        }
        if (a == "--hash") {
            if (!flag(r.hash)) return false;
            continue;
        }
        if (a == "--no-draw") {
            bool noDraw = false;
            if (!flag(noDraw)) return false;
            r.draw = false;
            continue;
        }
        std::string v;
        if (hasInline) {
            v = inlineValue;
        } else if (i + 1 < args.size()) {
            v = args[++i];
        } else {
            return fail(a.rfind("--", 0) == 0 ? a + " needs a value" : "unknown argument " + a);
        }
        long long n = 0;
        if (a == "--profile") {
            if (v.empty()) return fail("--profile needs a name");
            r.profile = v;
        } else if (a == "--bundle") {
            if (v.empty()) return fail("--bundle needs a folder");
            r.bundle = v;
        } else if (a == "--data") {
            if (v.empty()) return fail("--data needs a folder");
            r.data = v;
        } else if (a == "--seed") {
            if (!parseInteger(v, 0, 0x7FFFFFFFFFFFFFFFLL, &n)) return fail("--seed wants a whole number from 0");
            r.seed = static_cast<uint64_t>(n);
            r.seedGiven = true;
        } else if (a == "--clock") {
            if (v == "fixed") {
                r.fixedClock = true;
            } else if (v.rfind("fixed:", 0) == 0) {
                double dt = 0;
                if (!parseSeconds(v.substr(6), 1.0, &dt) || !(dt >= 0.001))
                    return fail("--clock fixed:DT wants DT in seconds from 0.001 to 1");
                r.fixedClock = true;
                r.clockStep = dt;
            } else {
                return fail("--clock is fixed or fixed:DT");
            }
        } else if (a == "--touches") {
            if (v.empty()) return fail("--touches needs a file");
            r.touches = v;
        } else if (a == "--start") {
            if (!parseStartTarget(v, r.start))
                return fail("--start is classic:P-L, world:P-L, survival, survival:resume, menu, map or street:N");
        } else if (a == "--frames") {
            if (!parseInteger(v, 0, 100000000, &n)) return fail("--frames wants a whole number from 0");
            r.frames = static_cast<long>(n);
        } else if (a == "--until") {
            if (!parseCondition(v, r.until)) return fail("--until is state=N, scene=NAME or time=T");
        } else if (a == "--shot") {
            TimedOutput t;
            if (!parseTimed(v, t)) return fail("--shot wants T:FILE (T in seconds)");
            r.shots.push_back(t);
        } else if (a == "--shot-on") {
            const std::size_t colon = v.find(':');
            Condition c;
            if (colon == std::string::npos || colon + 1 >= v.size() || !parseCondition(v.substr(0, colon), c) ||
                c.kind != Condition::Kind::State)
                return fail("--shot-on wants state=N:FILE");
            r.stateShots.push_back({c.state, v.substr(colon + 1)});
        } else if (a == "--dump-tree") {
            TimedOutput t;
            if (!parseTimed(v, t)) return fail("--dump-tree wants T:FILE (T in seconds)");
            r.dumps.push_back(t);
        } else if (a == "--log") {
            const std::size_t colon = v.find(':');
            const std::string kind = v.substr(0, colon);
            bool known = false;
            for (const std::string& k : logKinds()) known = known || k == kind;
            if (colon == std::string::npos || colon + 1 >= v.size() || !known)
                return fail("--log wants KIND:FILE with KIND sounds, notifications, analytics, alerts, urls or store");
            r.logs[kind] = v.substr(colon + 1);
        } else if (a == "--record") {
            if (v.empty()) return fail("--record needs a file");
            r.record = v;
        } else if (a == "--soak") {
            double m = 0;
            if (!parseSeconds(v, 7 * 24 * 60.0, &m) || !(m > 0)) return fail("--soak wants minutes above 0");
            r.soakMinutes = m;
        } else {
            return fail("unknown option " + a);
        }
    }
    if (!r.draw && (!r.shots.empty() || !r.stateShots.empty())) return fail("screenshots need drawing (no --no-draw)");
    if (!r.touches.empty() && r.bot) return fail("--touches and --bot cannot go together");
    if (r.soakMinutes > 0 && !r.touches.empty()) return fail("--soak plays with the bot, not a script");
    if (r.soakMinutes > 0) r.bot = true;
    if (r.headless) r.fixedClock = true;
    o = r;
    return true;
}

bool parseHarnessOptions(int argc, const char* const* argv, HarnessOptions& out, std::string* error) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parseHarnessOptions(args, out, error);
}

std::string harnessUsage(const std::string& p) {
    return "usage: " + p + " [options]\n"
           "  --headless            draw offscreen and run on the fixed clock\n"
           "  --profile NAME        device: phone, phone@2x, tall, tall@2x, tablet, tablet@2x\n"
           "  --bundle DIR          the content bundle\n"
           "  --data DIR            the player's documents folder and user defaults under DIR\n"
           "  --seed N              seed of the one random source (default 1)\n"
           "  --clock fixed[:DT]    frames of exactly DT seconds (default 1/60)\n"
           "  --touches FILE        scripted touches: lines '<frame|seconds>s down|move|up|cancel x y [id]'\n"
           "  --start WHAT          classic:P-L, world:P-L, survival[:resume], menu, map or street:N\n"
           "  --frames N            run at most N frames\n"
           "  --until COND          stop at state=N, scene=NAME or time=T\n"
           "  --shot T:FILE         a PNG of the frame at T seconds (repeatable)\n"
           "  --shot-on state=N:FILE  a PNG of the first frame in game state N (repeatable)\n"
           "  --dump-tree T:FILE    the node tree at T seconds as text (repeatable)\n"
           "  --log KIND:FILE       JSON lines of sounds, notifications, analytics, alerts, urls or store\n"
           "  --record FILE         write the run's touches as a script\n"
           "  --bot                 a simple player\n"
           "  --soak MINUTES        the bot plays level after level; memory reported every minute\n"
           "  --states              print the game-state timeline and each chain's front every second\n"
           "  --hash                print the chains' determinism hash at the end\n"
           "  --no-draw             advance play without drawing after the first frame\n";
}

}  // namespace harness

// playsim: runs one level headless on the fixed-step clock (frames of exactly 1/60 s) and reports what
// happens: the game-state timeline, the front of each chain every second, screenshots at chosen times,
// and the determinism hash of the chains at the end. The player's saved state lives in a temporary home,
// sounds go to a recording sink, and every random choice comes from one seeded source, so two runs with
// the same arguments print the same lines.
//
//   playsim --level 0-1 --frames 120 --shot 1.0:start.png
//   playsim --level 0-1 --seed 7 --frames 900 --states
//   playsim --level 3-7 --mode world --touches taps.txt --frames 600 --hash
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ArchiveLoader.h"
#include "app/GameDataManager.h"
#include "app/MapDiffcultyReader.h"
#include "app/NewGameModeReader.h"
#include "app/SoundManager.h"
#include "app/SoundSink.h"
#include "flow/GameScene.h"
#include "platform/AppFolders.h"
#include "platform/CCDirector.h"
#include "platform/CCDirectorDisplayLink.h"
#include "platform/CCGLView.h"
#include "platform/CCTouchInput.h"
#include "platform/UITouch.h"
#include "platform/DeviceProfile.h"
#include "platform/FrameTimer.h"
#include "platform/GLContext.h"
#include "platform/ImageIO.h"
#include "play/GameLayer.h"
#include "play/NodeContainer.h"
#include "support/CCFileUtils.h"
#include "support/CCScheduler.h"
#include "support/NSObject.h"
#include "support/ccRandom.h"

namespace {

// Runs one level's scene frame by frame and reports on it. main parses the options, sets up the
// temporary home, view and archives, then installs the sound stores and the seeded random source
// before it creates the scene, so loading the level already uses them. In each timer step the due
// touches are played first, then the scene advances, and only then are states, fronts and
// screenshots taken from the result. The hash is read before the director and managers are ended,
// inside the scope of the temporary home. A Shot is one requested screenshot, and its done flag
// keeps it from being taken twice.
struct Shot {
    double time = 0;
    std::string file;
    bool done = false;
};

// The defaults describe a complete run: level 0-1, classic, seed 1, 600 frames (10 s). An empty
// bundle means the folder is worked out from the executable's place, and an empty touches means no
// script.
struct Options {
    int pack = 0, level = 1;
    std::string mode = "classic";
    unsigned long seed = 1;
    long frames = 600;
    std::string touches;
    std::vector<Shot> shots;
    bool states = false;
    bool hash = false;
    bool draw = true;
    std::string bundle;
    std::string profile = "phone";
};

// The stream is a parameter because --help prints to standard output, while an unknown option
// prints the same text to standard error.
void usage(FILE* f) {
    std::fprintf(f,
                 "usage: playsim --level P-L [--mode classic|world|survival] [--seed N] [--frames N] [--touches FILE]\n"
                 "               [--shot SECONDS:FILE]... [--states] [--hash] [--no-draw] [--bundle DIR] [--profile NAME]\n"
                 "  --level P-L        the level (pack and level from 0), e.g. 0-1\n"
                 "  --mode M           classic (default), world or survival: how the level scene runs it (a survival\n"
                 "                     level brings its gun in at once, a classic one after the start light)\n"
                 "  --seed N           seed of the one random source (default 1)\n"
                 "  --frames N         frames of 1/60 s to run (default 600)\n"
                 "  --touches FILE     a scripted-touch file: lines '<frame|seconds>s down|move|up|cancel x y [id]'\n"
                 "  --shot T:FILE      a PNG of the frame at T seconds (repeatable)\n"
                 "  --states           print the game-state timeline and each chain's front index every second\n"
                 "  --hash             print the determinism hash of the chains at the end\n"
                 "  --no-draw          advance play without drawing after the first frame (no --shot)\n"
                 "  --bundle DIR       the content bundle (default: the build's content/bundle)\n"
                 "  --profile NAME     device profile (default phone: 320 x 480 at scale 1)\n");
}

// Accepts a decimal number only if it fills the whole string, so "12x" is refused, and leaves *out
// untouched on failure. A number too big for long comes back as the nearest limit, which the upper
// bound of --frames then refuses.
bool parseLong(const char* s, long* out) {
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    // The test of s[0] is needed because strtol on an empty string leaves end at the terminator,
    // which would look like a complete number.
    if (!s[0] || *end) return false;
    *out = v;
    return true;
}

// Returns 0 to go on, 1 after --help and 3 for wrong usage. main exits with the result minus one,
// so help gives 0 and an error gives 2.
int parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Captures i by reference, so taking a value also moves the loop past it; gives null when
        // the option is the last word.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 1;
        }
        // The switches are handled before value() is called, since they would otherwise swallow
        // the next word. The conditional picks the field to assign, and only --no-draw stores
        // false.
        if (a == "--states" || a == "--hash" || a == "--no-draw") {
            (a == "--states" ? o.states : a == "--hash" ? o.hash : o.draw) = a != "--no-draw";
            continue;
        }
        const char* v = value();
        if (!v) {
            std::fprintf(stderr, "playsim: %s needs a value\n", a.c_str());
            return 3;
        }
        long n = 0;
        if (a == "--level") {
            // Both numbers must be converted, so "3" alone is refused; pack and level both count
            // from 0.
            if (std::sscanf(v, "%d-%d", &o.pack, &o.level) != 2 || o.pack < 0 || o.level < 0) {
                std::fprintf(stderr, "playsim: --level wants P-L, e.g. 0-1\n");
                return 3;
            }
        } else if (a == "--mode") {
            o.mode = v;
            if (o.mode != "classic" && o.mode != "world" && o.mode != "survival") {
                std::fprintf(stderr, "playsim: --mode is classic, world or survival\n");
                return 3;
            }
        } else if (a == "--seed") {
            // The comma expression prints the message and then returns 3.
            if (!parseLong(v, &n) || n < 0) return std::fprintf(stderr, "playsim: bad --seed\n"), 3;
            o.seed = static_cast<unsigned long>(n);
        } else if (a == "--frames") {
            if (!parseLong(v, &n) || n < 0 || n > 10000000) return std::fprintf(stderr, "playsim: bad --frames\n"), 3;
            o.frames = n;
        } else if (a == "--touches") {
            o.touches = v;
        } else if (a == "--shot") {
            const std::string s = v;
            // The first colon is the separator, so the file name may itself contain colons.
            const std::size_t colon = s.find(':');
            char* end = nullptr;
            Shot shot;
            // A missing colon gives -1, which the check below refuses along with other negative
            // times. Its negated comparison also catches a NaN.
            shot.time = colon == std::string::npos ? -1 : std::strtod(s.substr(0, colon).c_str(), &end);
            if (colon == std::string::npos || colon + 1 >= s.size() || !(shot.time >= 0))
                return std::fprintf(stderr, "playsim: --shot wants SECONDS:FILE\n"), 3;
            shot.file = s.substr(colon + 1);
            o.shots.push_back(shot);
        } else if (a == "--bundle") {
            o.bundle = v;
        } else if (a == "--profile") {
            o.profile = v;
        } else {
            std::fprintf(stderr, "playsim: unknown option %s\n", a.c_str());
            usage(stderr);
            return 3;
        }
    }
    return 0;
}

// Goes up two levels from the executable: /b/bin/playsim gives /b/content/bundle. The link in
// /proc is read first because argv[0] may be a bare name found through PATH; argv[0] serves only
// when the link cannot be read.
std::string defaultBundle(const char* argv0) {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) exe = argv0;
    return (exe.parent_path().parent_path() / "content" / "bundle").string();
}

// The chains' fronts: the drawn index of each chain's first ball (-1 for an empty or absent chain).
std::string fronts(GameLayer* layer) {
    // Large enough for the longest text: two ints of up to 11 characters and the fixed words stay
    // well under 64.
    char buf[64];
    auto front = [](NodeContainer* c) { return c && c->length() > 0 ? c->firstBall()->realIndex() : -1; };
    if (layer->path2)
        std::snprintf(buf, sizeof buf, "front %d / %d", front(layer->path1), front(layer->path2));
    else
        std::snprintf(buf, sizeof buf, "front %d", front(layer->path1));
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (int r = parse(argc, argv, o)) return r - 1;
    if (o.bundle.empty()) o.bundle = defaultBundle(argv[0]);
    // Without drawing only the first frame is rendered, so later screenshots would not show the
    // current state of play.
    if (!o.draw && !o.shots.empty()) {
        std::fprintf(stderr, "playsim: --shot needs drawing (no --no-draw)\n");
        return 2;
    }
    // Checked before the temporary home is made, so a misspelled name leaves no folder behind.
    auto profile = platform::profileNamed(o.profile);
    if (!profile) {
        std::fprintf(stderr, "playsim: unknown profile '%s'\n", o.profile.c_str());
        return 2;
    }
    platform::setCurrentProfile(*profile);

    // The saved state and settings go to a temporary home, removed at the end.
    char pattern[] = "/tmp/playsim-home-XXXXXX";
    // mkdtemp fills in the X characters in place and returns the same array, so home stays valid
    // as long as pattern does.
    const char* home = ::mkdtemp(pattern);
    if (!home) {
        std::perror("playsim: temporary home");
        return 1;
    }
    int status = 0;
    {
        // Declared before the pool, so it is destroyed after it: objects released by the pool
        // still find the temporary home in force.
        platform::ScopedApplicationHome scope(home, o.bundle);
        AutoreleasePool pool;
        CCFileUtils::sharedFileUtils()->setBundlePath(o.bundle);

        CCGLView::setContextDefaults(true, "playsim");
        CCGLView* view = CCGLView::viewWithFrame(CGRectMake(0, 0, static_cast<float>(profile->pointsWidth),
                                                            static_cast<float>(profile->pointsHeight)),
                                                 kEAGLColorFormatRGB565, 0, false, nullptr, false, 0);
        if (!view) {
            std::fprintf(stderr, "playsim: no OpenGL ES 2.0 view\n");
            return 1;
        }
        CCTouchInput touchInput(view);
        CCTouchScript script;
        if (!o.touches.empty()) {
            std::string error;
            // The script is read before the scene exists, so a bad file ends the run without
            // playing a frame.
            if (!script.loadFile(o.touches, &error)) {
                std::fprintf(stderr, "playsim: %s: %s\n", o.touches.c_str(), error.c_str());
                return 2;
            }
        }
        CCDirector* director = CCDirector::sharedDirector();
        director->setView(view);
        if (profile->scale == 2) director->enableRetinaDisplay(true);
        view->layoutSubviews();

        ArchiveLoader* archives = ArchiveLoader::singleton();
        // Both archives must be open before the scene is made; if the first fails, the second is
        // not tried.
        if (!archives->openArchiveFile(resourceArchivePath("map.ar")) ||
            !archives->openArchiveFile(resourceArchivePath("image.ar"))) {
            std::fprintf(stderr, "playsim: the archives of %s cannot be opened\n", o.bundle.c_str());
            return 1;
        }
        GameDataManager::singleton()->loadAll();  // a fresh saved state in the temporary home
        SoundManager::setSwitchStore(MemorySoundSwitchStore::store());
        SoundManager::setSoundSink(RecordingSoundSink::sink());
        // Lives to the end of this block, so scene creation and every frame draw from the same
        // seeded source.
        ccScopedRandomSource random(o.seed);

        // parse has let through only three words, so the last branch can only be classic.
        const int32_t mode = o.mode == "world"      ? GameScene::kModeWorld
                             : o.mode == "survival" ? GameScene::kModeSurvivalNew
                                                    : GameScene::kModeClassic;
        GameScene* scene = GameScene::sceneWithMode(mode, o.pack, o.level);
        director->runWithScene(scene);
        // Null when the director is of another kind; the frame step then falls back to drawScene.
        auto* link = dynamic_cast<CCDirectorDisplayLink*>(director);
        platform::FrameTimer timer(platform::FrameTimer::Mode::FixedStep);
        // Counts finished frames: during a step it is the index of the current frame from 0, and
        // after the increment the number completed.
        long frame = 0;
        // -1 means that no state has been printed yet.
        int lastState = -1;
        timer.run(
            [&](double t) {
                // Touches go in before the frame advances, so a touch scripted for frame 0 already
                // acts on the first one.
                script.playUntil(frame, touchInput, t);
                // The first frame goes through the director even with --no-draw, since the layer
                // is expected to exist after it. Later frames only step the scheduler by the fixed
                // interval.
                if (!o.draw && frame > 0) {
                    director->scheduler()->update(static_cast<float>(platform::FrameTimer::kDefaultInterval));
                } else if (link) {
                    link->mainLoop(t);
                } else {
                    director->drawScene();
                }
                ++frame;
                GameLayer* layer = scene->gameLayer();
                // No layer after the first frame means the level did not load; returning false
                // stops the timer.
                if (frame == 1 && !layer) {
                    std::fprintf(stderr, "playsim: level %d-%d cannot be played: %s\n", o.pack, o.level,
                                 scene->loadError().c_str());
                    status = 1;
                    return false;
                }
                // The time at the end of the frame just finished, so frame 60 is 1.000 s and the
                // first frame is 0.017 s.
                const double now = static_cast<double>(frame) / 60.0;
                if (o.states && layer) {
                    // Only changes are printed, so a state that lasts many frames takes one line.
                    if (layer->gameState != lastState) {
                        if (lastState < 0)
                            std::printf("%7.3fs frame %5ld: state %d\n", now, frame, layer->gameState);
                        else
                            std::printf("%7.3fs frame %5ld: state %d -> %d\n", now, frame, lastState, layer->gameState);
                        lastState = layer->gameState;
                    }
                    if (frame % 60 == 0) std::printf("%7.3fs frame %5ld: %s\n", now, frame, fronts(layer).c_str());
                }
                for (Shot& shot : o.shots) {
                    // A shot is taken at the first frame that reaches its time: 0.51 s falls after
                    // frame 30 (0.500) and is taken at frame 31 (0.517). The small allowance keeps
                    // rounding from delaying a shot by one frame.
                    if (shot.done || now + 1e-9 < shot.time) continue;
                    // Set before writing, so a failed write is reported once and not repeated on
                    // each later frame.
                    shot.done = true;
                    std::string error;
                    if (!platform::writePNG(shot.file, view->readPixels(), &error)) {
                        std::fprintf(stderr, "playsim: %s\n", error.c_str());
                        status = 1;
                    } else {
                        std::printf("playsim: frame %ld (%.3fs) written to %s\n", frame, now, shot.file.c_str());
                    }
                }
                return true;
            },
            o.frames);
        // Asked for again because it is null when the level failed to load; no hash is printed
        // then.
        if (GameLayer* layer = scene->gameLayer()) {
            if (o.hash)
                std::printf("playsim: hash %016llx after %ld frames, state %d\n",
                            static_cast<unsigned long long>(layer->determinismHash()), frame, layer->gameState);
        }
        // Names shots later than the end of the run, such as one at 12 s with 600 frames. The exit
        // status stays as it was.
        for (const Shot& shot : o.shots)
            if (!shot.done) std::fprintf(stderr, "playsim: no frame at %.3fs for %s\n", shot.time, shot.file.c_str());
        director->end();
        GameDataManager::end();
        // The sound manager ends before its sink and switch store are detached, so both are still
        // there while it shuts down.
        SoundManager::end();
        SoundManager::setSoundSink(nullptr);
        SoundManager::setSwitchStore(nullptr);
    }
    std::error_code ec;
    // Comes after the block has closed, when the home is no longer in use. The error code form
    // does not throw, and a failed removal does not change the exit status.
    std::filesystem::remove_all(home, ec);
    return status;
}

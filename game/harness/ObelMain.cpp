#include "harness/ObelMain.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "actions/CCActionInstant.h"
#include "app/GameDataManager.h"
#include "app/GameSaveInfos.h"
#include "app/SoundSink.h"
#include "director/CCDirector.h"
#include "director/CCDirectorDisplayLink.h"
#include "director/CCGLView.h"
#include "director/CCTouchInput.h"
#include "director/UITouch.h"
#include "harness/Harness.h"
#include "harness/HouseHost.h"
#include "harness/LaunchOptions.h"
#include "harness/LivesHost.h"
#include "menu/MenuScene.h"
#include "map/WorldModeStartLayer.h"
#include "meta/BulletinLoadingLayer.h"
#include "meta/IapLayer.h"
#include "meta/LogInLayer.h"
#include "nodes/CCScene.h"
#include "overlay/UIAlertView.h"
#include "overlay/UIApplication.h"
#include "platform/AppFolders.h"
#include "platform/AudioDevice.h"
#include "platform/DeviceProfile.h"
#include "platform/Environment.h"
#include "platform/FileRead.h"
#include "platform/FrameTimer.h"
#include "platform/GLContext.h"
#include "platform/ImageIO.h"
#include "platform/URLOpener.h"
#include "program/AppDelegate.h"
#include "program/LoadingScene.h"
#include "program/PreLoadingScene.h"
#include "street/StreetScene.h"
#include "support/NSData.h"
#include "support/NSObject.h"
#include "support/SharedInstances.h"

#ifndef OBEL_BUILD_BUNDLE_DIR
#define OBEL_BUILD_BUNDLE_DIR ""
#endif

namespace fs = std::filesystem;

namespace {

constexpr long kHeadlessFrames = 90;
// Above everything the menu hub shows.
constexpr int kGoldShopZ = 100;
// Above the map and its status bar.
constexpr int kStageStartZ = 50;
// The daily reward's place over the menu hub.
constexpr int kDailyRewardZ = 99;
// A street hand-over holds one level: a larger file is not one.
constexpr std::size_t kMaxStreetReturnFile = 4u << 20;

// The gold shop over the menu hub the loading scene builds, added the way the world map's status bar opens
// it (its sheet loaded first, closing removes it). It starts its entrance when the menu hub enters.
LoadingScene* menuHubWithGoldShop() {
    // Over the level grid, which starts no bulletin exchange of its own (the title menu starts two).
    LoadingScene* loading = LoadingScene::sceneToMenuClassicBack(nullptr);
    CCScene* hub = loading ? loading->nextScene() : nullptr;
    if (!hub) return loading;
    LoadingScene::loadSheet("spack1");
    if (IapLayer* shop = IapLayer::layerWithBackTo(IapLayer::kBackToMapStatus)) hub->addChild(shop, kGoldShopZ);
    return loading;
}

// The world map the loading scene builds with the stage start pop-up of a stage over it, opened as a dot of
// the map opens it.
LoadingScene* mapWithStageStart(int32_t pack, int32_t level) {
    LoadingScene* loading = LoadingScene::sceneToBigMapSceneWithIsPass(false, 0);
    CCScene* map = loading ? loading->nextScene() : nullptr;
    if (!map) return loading;
    // The pop-up comes in the map's first frame, after the map built its layer and turned its buttons on, as a
    // dot's does: its touch handler is then asked before the map's buttons, and a tap on the map's back button
    // stays under the pop-up. (Added before the map entered, it would register first and be asked last.)
    Ref<WorldModeStartLayer> pop(WorldModeStartLayer::layerWithPack(pack, level, WorldModeStartLayer::kLocationMap));
    if (pop) {
        map->runAction(CCCallBlock::actionWithBlock([map, pop] { map->addChild(pop.get(), kStageStartZ); }));
    }
    return loading;
}

// The daily login reward of a day over the menu hub the loading scene builds, at z 99 as the bulletin flow
// adds it; its entrance starts when the menu hub enters.
LoadingScene* menuHubWithDailyReward(int day) {
    LoadingScene* loading = LoadingScene::sceneToMenuMain();
    CCScene* hub = loading ? loading->nextScene() : nullptr;
    if (!hub) return loading;
    if (LogInLayer* reward = LogInLayer::layerWithTimes(day)) hub->addChild(reward, kDailyRewardZ);
    return loading;
}

// The menu hub with the bulletin exchange of one method started over it, as the menus start theirs. The hub
// shows the level grid, which starts no exchange of its own (the title menu starts two on every creation).
LoadingScene* menuHubWithBulletin(int method) {
    LoadingScene* loading = LoadingScene::sceneToMenuClassicBack(nullptr);
    CCScene* hub = loading ? loading->nextScene() : nullptr;
    if (!hub) return loading;
    BulletinLoadingLayer* layer = nullptr;
    switch (method) {
        case 1: layer = BulletinLoadingLayer::layerWithBulletin(); break;
        case 2: layer = BulletinLoadingLayer::layerWithConditionGift("chong600"); break;
        case 3: layer = BulletinLoadingLayer::layerWithPersonalGift(); break;
        case 4: layer = BulletinLoadingLayer::layerWithRedeemCode(""); break;
        default: layer = BulletinLoadingLayer::layerWithCanShowRedeem(); break;
    }
    if (layer) hub->addChild(layer, BulletinLoadingLayer::kPanelZ);
    return loading;
}

// The menu hub with the survival options over its title menu, opened in its first frame (no screen opens
// them).
LoadingScene* menuHubWithSurvivalOptions() {
    LoadingScene* loading = LoadingScene::sceneToMenuMain();
    auto* hub = loading ? dynamic_cast<MenuScene*>(loading->nextScene()) : nullptr;
    if (!hub) return loading;
    hub->runAction(CCCallBlock::actionWithBlock([hub] { hub->openSurvivalOption(); }));
    return loading;
}

// The menu hub back from a classic level (the loading scene's way), on the level grid of world W: the world
// is the saved last played one, as a world box leaves it (the field only).
LoadingScene* menuHubOnLevelGrid(int32_t world) {
    if (GameSaveInfos* save = GameDataManager::singleton()->saveInfo()) save->lastPlayedWorld = world;
    return LoadingScene::sceneToMenuClassicBack(nullptr);
}

// The menu hub back from a classic level, going on to the world pages at its first frame, as the level
// grid's back button does.
LoadingScene* menuHubOnWorldPages() {
    LoadingScene* loading = LoadingScene::sceneToMenuClassicBack(nullptr);
    auto* hub = dynamic_cast<MenuScene*>(loading ? loading->nextScene() : nullptr);
    if (hub) hub->runAction(CCCallBlock::actionWithBlock([hub] { hub->toWorldFromLevel(); }));
    return loading;
}

// The street hand-over bytes of a file a --start target names, or nil (told on the error stream) when the
// file cannot be read.
NSData* handOverBytes(const std::string& file, const char* target) {
    std::vector<uint8_t> bytes;
    const platform::FileRead read = platform::readFile(file, kMaxStreetReturnFile, bytes);
    if (read == platform::FileRead::Ok) return NSData::dataWithVector(std::move(bytes));
    std::fprintf(stderr, "obel: --start %s: %s cannot be read (%s)\n", target, file.c_str(), platform::describe(read));
    return nullptr;
}

// The loading scene that leads to a harness start target: the same routes the game's own buttons take.
CCScene* sceneForStartTarget(const harness::StartTarget& s) {
    using harness::StartKind;
    switch (s.kind) {
        case StartKind::Default: return nullptr;
        case StartKind::Classic: return LoadingScene::sceneToGameClassicWithPack(s.pack, s.level);
        case StartKind::World: return LoadingScene::sceneToGameWorldWithPack(s.pack, s.level);
        case StartKind::Survival: return LoadingScene::sceneToGameSurvival(false);
        case StartKind::SurvivalResume: return LoadingScene::sceneToGameSurvival(true);
        case StartKind::SurvivalAt: return LoadingScene::sceneToGameSurvivalAtPack(s.pack, s.level);
        case StartKind::Menu: return LoadingScene::sceneToMenuMain();
        case StartKind::Map: return LoadingScene::sceneToBigMapSceneWithIsPass(s.pass, s.gold);
        case StartKind::Street: {
            if (s.gate >= 0) return LoadingScene::sceneToStreetLastScene(s.street, StreetScene::gateItemData(s.gate));
            if (s.file.empty()) return LoadingScene::sceneToStreetLastScene(s.street, nullptr);
            // The hand-over bytes as a paused level gave them; unreadable ones go on as none (the menu).
            return LoadingScene::sceneToStreetLastScene(0, handOverBytes(s.file, "street:0"));
        }
        case StartKind::Lives: return harness::livesHostScene();
        case StartKind::Shop: return menuHubWithGoldShop();
        case StartKind::Stage: return mapWithStageStart(s.pack, s.level);
        case StartKind::Daily: return menuHubWithDailyReward(s.day);
        case StartKind::NameInput: return harness::nameInputHostScene();
        case StartKind::HousePopup: return harness::housePopupHostScene(s.popup);
        case StartKind::Bulletin: return menuHubWithBulletin(s.method);
        case StartKind::SurvivalOptions: return menuHubWithSurvivalOptions();
        case StartKind::Worlds: return menuHubOnWorldPages();
        case StartKind::Levels: return menuHubOnLevelGrid(s.pack);
        case StartKind::StreetReturn: {
            // Unreadable bytes go on as no data: the level scene then goes to the menu hub, as for bad data.
            return LoadingScene::sceneToGameWithStreetSavePack(handOverBytes(s.file, "street-return"));
        }
    }
    return nullptr;
}

bool holdsArchives(const std::string& folder) {
    std::error_code ec;
    return !folder.empty() && fs::is_regular_file(fs::path(folder) / "map.ar", ec);
}

bool writeShot(const std::string& file, const char* what) {
    CCDirector* d = CCDirector::hasSharedDirector() ? CCDirector::sharedDirector() : nullptr;
    CCGLView* view = d ? d->view() : nullptr;
    if (!view || !view->context()) {
        std::fprintf(stderr, "obel: %s not written to %s: no view to read\n", what, file.c_str());
        return false;
    }
    // The frame stays in the view's framebuffer after it was shown (in a window too, which shows a scaled
    // copy): the picture is the device's pixels whatever the window's size.
    std::string error;
    if (!platform::writePNG(file, view->readPixels(), &error)) {
        std::fprintf(stderr, "obel: %s not written: %s\n", what, error.c_str());
        return false;
    }
    std::printf("obel: %s written to %s\n", what, file.c_str());
    return true;
}

// User and system time of every thread of the process so far.
double processorSeconds() {
    rusage u{};
    if (::getrusage(RUSAGE_SELF, &u) != 0) return 0;
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

double secondsSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // Field 22 (start time in clock ticks since boot) counts from the last ')' (the name may hold blanks).
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long start = 0;
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22) start = std::strtoull(field.c_str(), nullptr, 10);
    double uptime = 0;
    std::ifstream("/proc/uptime") >> uptime;
    const long ticks = ::sysconf(_SC_CLK_TCK);
    if (ticks <= 0) return 0;
    return uptime - static_cast<double>(start) / static_cast<double>(ticks);
}

std::string findBundleFolder(const std::string& requested, const std::string& programPath) {
    if (!requested.empty()) return holdsArchives(requested) ? requested : std::string();
    const std::string fromEnv = platform::envOr("OBEL_BUNDLE_DIR", "");
    if (!fromEnv.empty()) return holdsArchives(fromEnv) ? fromEnv : std::string();
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) exe = programPath;
    const fs::path installed = exe.parent_path() / ".." / "share" / "obel" / "bundle";
    if (holdsArchives(installed.string())) return fs::weakly_canonical(installed, ec).string();
    if (holdsArchives(OBEL_BUILD_BUNDLE_DIR)) return OBEL_BUILD_BUNDLE_DIR;
    return std::string();
}

namespace {

int runGame(int argc, char** argv) {
    AutoreleasePool pool;
    LaunchOptions o;
    std::string error;
    switch (parseLaunchOptions(argc, argv, o, &error)) {
        case LaunchParse::Help: printLaunchUsage(stdout); return 0;
        case LaunchParse::Error:
            std::fprintf(stderr, "obel: %s\n", error.c_str());
            printLaunchUsage(stderr);
            return 2;
        case LaunchParse::Run: break;
    }
    if (o.helpMarkdown) {
        std::fputs(launchOptionsMarkdown().c_str(), stdout);
        return 0;
    }
    const std::string profileName = o.profile.empty() ? platform::envOr("OBEL_DEVICE", platform::kDefaultProfileName)
                                                      : o.profile;
    const auto profile = platform::profileNamed(profileName);
    if (!profile) {
        std::fprintf(stderr, "obel: unknown profile '%s'\n", profileName.c_str());
        return 2;
    }
    platform::DeviceProfile device = *profile;
    if (!o.systemVersion.empty()) device.systemVersion = o.systemVersion;
    platform::setCurrentProfile(device);
    const std::string bundle = findBundleFolder(o.bundle, argc > 0 ? argv[0] : "");
    if (bundle.empty()) {
        std::fprintf(stderr, "obel: no bundle folder with map.ar found%s%s (give one with --bundle DIR)\n",
                     o.bundle.empty() ? "" : " at ", o.bundle.c_str());
        return 1;
    }
    platform::setBundleResourcePath(bundle);
    // The play harness: a run it drives gets a data folder of its own (a temporary one unless --data or
    // --home names one), the seeded random source and, after the launch, its sinks and first scene.
    harness::Harness h(o.harness, sceneForStartTarget);
    const bool driven = o.harness.drivesRun();
    if (!h.prepare(&error)) {
        std::fprintf(stderr, "obel: %s\n", error.c_str());
        return 2;
    }
    if (!h.dataFolder().empty()) platform::setApplicationHomePath(h.dataFolder());
    // The sounds a run records are played too, on its silent output unless OBEL_AUDIO names another: the
    // music's ends then reach the sound log, on the frame the fixed clock mixes them.
    if (driven) h.setSoundForward(EngineSoundSink::sink());

    if (runTakesSilentAudio(o, std::getenv("OBEL_AUDIO"))) platform::setAudioOutputMode(platform::AudioOutputMode::Silent);

    const bool headless = o.headless || platform::isHeadless();
    platform::installBrowserURLOpener();
    installOverlayAlertPresenter();
    CCGLView::setContextDefaults(headless, "Obel");
    CCGLView::setWindowDefaults(o.windowScale, o.fullscreen);

    UIApplicationRunOptions run;
    run.fixedStep = headless || o.harness.fixedClock;
    run.fixedStepSeconds = run.fixedStep ? h.frameInterval() : 0;
    run.maxFrames = driven ? h.frameLimit()
                           : o.frames < 0 ? (headless ? kHeadlessFrames : -1) : (o.frames == 0 ? -1 : o.frames);
    int harnessStatus = 0;
    // Set when an output the user asked for (a screenshot) could not be written: the run then fails.
    bool outputMissing = false;
    if (driven) {
        run.afterLaunch = [&] {
            std::string startError;
            if (!h.afterLaunch(&startError)) {
                std::fprintf(stderr, "obel: %s\n", startError.c_str());
                harnessStatus = 2;
                UIApplication::sharedApplication()->terminate(2);
            }
        };
        run.beforeFrame = [&](long) {
            if (CCTouchInput* input = UIApplication::sharedApplication()->touchInput()) h.beforeFrame(*input);
        };
    }
    double firstFrameTime = -1;
    bool menuSeen = false;
    // A headless run that times nothing never looks at most of its frames: they are played and drawn as
    // ever, but the driver rasterises the pixels of only the frames that are written (the rest was most of
    // such a run's time). A picture at a fixed time is known a frame ahead and that frame is rasterised; one
    // known only after its frame was drawn (the last frame, a game state) has its frame drawn once more,
    // rasterised, with no time moving in between. Every frame clears and redraws the whole screen, so a
    // written frame's pixels do not depend on the frames before it.
    const bool screenAlwaysWatched = !headless || o.timing;
    // Whether the frame drawn last was rasterised (the setting changes after a frame for the next one).
    bool lastFrameRasterised = true;
    run.afterFrame = [&](long frame) {
        lastFrameRasterised = CCDirector::sharedDirector()->screenRasterised();
        if (frame == 1 && !screenAlwaysWatched)
            std::printf("obel: only the frames written are rasterised\n");
        if (frame == 1) {
            if (o.timing)
                std::printf("obel: first frame drawn %.3f s after the process started (%.3f s of processor time)\n",
                            secondsSinceProcessStart(), processorSeconds());
            else
                std::printf("obel: first frame drawn\n");
            std::fflush(stdout);
        }
        // Seconds of frame time since the loop's first frame (the display link's timestamps: whole frames
        // of the fixed step headless, the steady clock in a window).
        auto* link = dynamic_cast<CCDirectorDisplayLink*>(CCDirector::sharedDirector());
        const double now = link ? link->lastDisplayTime() : static_cast<double>(frame) * h.frameInterval();
        if (firstFrameTime < 0) firstFrameTime = now;
        const double seconds = now - firstFrameTime;
        for (LaunchOptions::TimedShot& shot : o.shots) {
            if (shot.taken || seconds + 1e-9 < shot.seconds) continue;
            shot.taken = true;
            char what[64];
            std::snprintf(what, sizeof what, "frame %ld (%.3f s)", frame, seconds);
            if (!writeShot(shot.file, what)) outputMissing = true;
        }
        if (!menuSeen && dynamic_cast<MenuScene*>(CCDirector::sharedDirector()->runningScene())) {
            menuSeen = true;
            if (o.timing)
                std::printf("obel: the main menu's first frame (frame %ld) drawn %.3f s after the process started "
                            "(%.3f s of processor time)\n",
                            frame, secondsSinceProcessStart(), processorSeconds());
            // The world-map warm-up of the launch scene is part of that start-up (none when a run starts
            // elsewhere).
            if (o.timing && PreLoadingScene::lastWarmUpSeconds() >= 0)
                std::printf("obel: the world-map warm-up took %.3f s of the start-up\n",
                            PreLoadingScene::lastWarmUpSeconds());
        }
        CCDirector* d = CCDirector::sharedDirector();
        // The harness's pictures at game states are written here, of the frame just drawn.
        if (driven && !h.afterFrame(d->view())) UIApplication::sharedApplication()->terminate(0);
        if (!screenAlwaysWatched) {
            // The next frame comes one fixed step later; a step and a half leaves room for rounding.
            bool shotDue = false;
            for (const LaunchOptions::TimedShot& shot : o.shots)
                shotDue = shotDue || (!shot.taken && shot.seconds <= seconds + 1.5 * run.fixedStepSeconds);
            d->setScreenRasterised(shotDue);
        }
    };
    run.beforeTerminate = [&] {
        // The last frame drawn onto an unrasterised screen is drawn once more, as it stands.
        CCDirector* d = CCDirector::hasSharedDirector() ? CCDirector::sharedDirector() : nullptr;
        if (!o.screenshot.empty() && !lastFrameRasterised && d && d->view() && d->view()->context()) d->redrawScene();
        if (!o.screenshot.empty() && !writeShot(o.screenshot, "the last frame")) outputMissing = true;
        if (driven && harnessStatus == 0) harnessStatus = h.finish(CCDirector::sharedDirector()->view());
    };
    std::printf("obel: %s, profile %s, bundle %s\n", headless ? "headless" : "window", profile->name.c_str(),
                bundle.c_str());
    std::fflush(stdout);
    const int code = UIApplicationMain(argc, argv, [] { return new AppDelegate; }, run);
    // The logs written at the end hear the application's last words too (its will-terminate comes after).
    if (std::string logError; driven && !h.rewriteLogsAfterRun(&logError)) {
        std::fprintf(stderr, "harness: %s\n", logError.c_str());
        if (harnessStatus == 0) harnessStatus = 1;
    }
    h.uninstallSinks();
    for (const LaunchOptions::TimedShot& shot : o.shots)
        if (!shot.taken) {
            std::fprintf(stderr, "obel: no frame at %.3f s for %s; not written\n", shot.seconds, shot.file.c_str());
            outputMissing = true;
        }
    std::printf("obel: quit after %ld frames\n", UIApplication::sharedApplication()->framesDrawn());
    if (harnessStatus != 0) return harnessStatus;
    return code != 0 ? code : outputMissing ? 1 : 0;
}

}  // namespace

int obelMain(int argc, char** argv) {
    const int code = runGame(argc, argv);
    // Every shared service ends in its own order (caches before the GL view's context, and so on).
    AutoreleasePool cleanup;
    SharedInstances::resetAll();
    return code;
}

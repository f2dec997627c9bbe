#include "harness/Harness.h"

#include <malloc.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/Layout.h"
#include "app/LevelCounts.h"
#include "app/SaveFile.h"
#include "director/CCDirector.h"
#include "director/CCGLView.h"
#include "director/CCTouchInput.h"
#include "director/UITouch.h"
#include "flow/FreshHelp.h"
#include "play/GameLayerSavePack.h"
#include "flow/GameScene.h"
#include "harness/NodeTreeDump.h"
#include "harness/ScriptedInput.h"
#include "harness/StatePresets.h"
#include "map/BigMapDescription.h"
#include "overlay/OverlayRoot.h"
#include "platform/FrameTimer.h"
#include "platform/HTTP.h"
#include "platform/ImageIO.h"
#include "platform/SafeFile.h"
#include "platform/SystemLog.h"
#include "app/StoreProducts.h"
#include "platform/WallClock.h"
#include "play/GameLayer.h"
#include "play/MapReader.h"
#include "play/NodeContainer.h"
#include "play/ObelNode.h"
#include "play/PlayRandom.h"
#include "render/CCTextureCache.h"
#include "app/SoundSink.h"
#include "sound/CDAudioManager.h"
#include "sound/SimpleAudioEngine.h"
#include "sprites/CCAnimationCache.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/CCFileUtils.h"
#include "support/NSObject.h"
#include "support/ccGlobals.h"
#include "support/ccRandom.h"

namespace harness {
namespace {

constexpr double kTimeEpsilon = 1e-9;
// A run with a condition and no --frames stops after ten minutes of fixed-clock time.
constexpr double kDefaultConditionSeconds = 600;
// A run with neither stops after ten seconds.
constexpr long kDefaultFrames = 600;

const char* phaseName(platform::WindowEvent::Type t) {
    switch (t) {
        case platform::WindowEvent::Type::PointerDown: return "down";
        case platform::WindowEvent::Type::PointerMoved: return "move";
        case platform::WindowEvent::Type::PointerUp: return "up";
        default: return "cancel";
    }
}

// A coordinate with enough digits to read back as the same float.
std::string coordinate(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

std::string fronts(GameLayer* layer) {
    char buf[64];
    auto front = [](NodeContainer* c) { return c && c->length() > 0 ? c->firstBall()->realIndex() : -1; };
    if (layer->path2)
        std::snprintf(buf, sizeof buf, "front %d / %d", front(layer->path1), front(layer->path2));
    else
        std::snprintf(buf, sizeof buf, "front %d", front(layer->path1));
    return buf;
}

std::string sceneName(CCScene* scene) { return scene ? scene->className() : std::string("none"); }

// The condition a --shot-on waits for (shots made before conditions were kept whole name a state or scene).
Condition shotCondition(const StateOutput& shot) {
    if (shot.on.kind != Condition::Kind::None) return shot.on;
    Condition c;
    c.kind = shot.scene.empty() ? Condition::Kind::State : Condition::Kind::Scene;
    c.state = shot.state;
    c.scene = shot.scene;
    return c;
}

// A condition as the messages name it.
std::string conditionText(const Condition& c) {
    switch (c.kind) {
        case Condition::Kind::State: return "state " + std::to_string(c.state);
        case Condition::Kind::Scene: return "scene " + c.scene;
        case Condition::Kind::Node: return "node " + c.nodeClass + (c.anyTag ? "" : "#" + std::to_string(c.tag));
        case Condition::Kind::Notification: return "notification " + c.notification;
        case Condition::Kind::Alert: return "alert";
        case Condition::Kind::End: return c.anyEnd ? "end" : c.won ? "end=win" : "end=fail";
        case Condition::Kind::Time: return "time " + fixed2(c.time);
        case Condition::Kind::LevelFrames: return "level-frames " + std::to_string(c.levelFrames);
        case Condition::Kind::None: break;
    }
    return "none";
}

}  // namespace

MemoryFigures memoryFigures() {
    MemoryFigures m;
    std::ifstream f("/proc/self/status");
    std::string key;
    while (f >> key) {
        if (key == "VmRSS:") f >> m.residentKB;
        else if (key == "VmHWM:") f >> m.peakKB;
        else f.ignore(1 << 12, '\n');
    }
    const struct mallinfo2 heap = ::mallinfo2();
    m.heapInUseKB = static_cast<long>((heap.uordblks + heap.hblkhd) / 1024);
    m.heapFreeKB = static_cast<long>(heap.fordblks / 1024);
    m.heapMappedKB = static_cast<long>(heap.hblkhd / 1024);
    return m;
}

CacheFigures cacheFigures() {
    CacheFigures c;
    CCTextureCache::sharedTextureCache()->dumpCachedTextureInfo(&c.textures, &c.textureKB);
    c.textureKB /= 1024;
    c.spriteFrames = CCSpriteFrameCache::sharedSpriteFrameCache()->frameCount();
    c.animations = CCAnimationCache::sharedAnimationCache()->animationCount();
    c.fileLookups = CCFileUtils::sharedFileUtils()->cachedEntryCount();
    if (CDBufferManager* buffers = SimpleAudioEngine::bufferManager()) c.soundBuffers = buffers->loadedCount();
    return c;
}

Harness::Harness(HarnessOptions options, SceneMaker scenes) : _o(std::move(options)), _scenes(std::move(scenes)) {
    _stateShotDone.assign(_o.stateShots.size(), false);
    _dumpDone.assign(_o.dumps.size(), false);
    _bot.setSecondsPerFrame(_o.clockStep);
}

Harness::~Harness() {
    if (_logs) _logs->uninstall();
    if (_hookInstalled) GameScene::setLevelEndHook({});
    _posted.reset();
    if (_server) {
        _server->stop();
        platform::setSerialWorkers(false);
    }
    if (_savedHttp) platform::setHttpSettings(*_savedHttp);
    if (_zoneChanged) {
        platform::restoreLocalTimeZone();
        platform::setTimeZoneOffset(std::nullopt);
    }
    if (_ownsWallClock) platform::setWallClock({});
    if (_ownsOrderUUIDs) setOrderUUIDSource({});
    playSetStartSeed(std::nullopt);
    _random.reset();
    if (!_tempHome.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(_tempHome, ec);
    }
}

bool Harness::prepare(std::string* error) {
    auto fail = [&](const std::string& m) {
        if (error) *error = m;
        return false;
    };
    // The player's data: the folder asked for, else (a run the harness drives) a fresh temporary one, so
    // that two runs start from the same state and a run never touches the player's own saves.
    _dataFolder = _o.data;
    if (_dataFolder.empty() && _o.drivesRun()) {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/obel-run-XXXXXX";
        if (!::mkdtemp(pattern.data())) return fail("cannot make a temporary data folder");
        _tempHome = pattern;
        _dataFolder = _tempHome;
    }
    if (!_dataFolder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(_dataFolder, ec);
        if (!std::filesystem::is_directory(_dataFolder, ec)) return fail("cannot use the data folder " + _dataFolder);
    }
    // The zone, the calendar and the server first: from here on every date the game reads is the run's.
    if (!prepareWorld(error)) return false;
    if (_o.drivesRun() && (_o.headless || _o.fixedClock)) {
        // Dates follow the fixed clock from the whole second the run starts at, so what the game measures
        // with dates (the play time of a level and its time bonus, lives refilling) is the same in every
        // run and does not depend on how fast the machine draws. The clock stays until the harness goes,
        // after the application's last write.
        const double start = _dateStart ? *_dateStart : std::floor(platform::wallClockNow());
        platform::setWallClock([this, start] { return start + time(); });
        _ownsWallClock = true;
    }
    if (!presetPlayerState(_o, _dataFolder, error)) return false;
    if (!_o.touches.empty()) {
        _script = std::make_unique<CCTouchScript>();
        _script->setSecondsPerFrame(_o.clockStep);
        std::string e;
        if (!_script->loadFile(_o.touches, &e)) return fail(_o.touches + ": " + e);
    }
    if (_o.fixedClock || _o.seedGiven) {
        _random = std::make_unique<ccScopedRandomSource>(_o.seed);
        // Every level starts from the run's seed (in place of the time a level scene would seed with), so
        // a level plays the same whatever the screens before it drew from the source.
        playSetStartSeed(static_cast<unsigned int>(_o.seed));
        // Order serials from the run's seed too, so the store log of two runs is the same.
        auto uuids = std::make_shared<std::mt19937_64>(_o.seed);
        setOrderUUIDSource([uuids] {
            char digits[33];
            std::snprintf(digits, sizeof digits, "%016llx%016llx", static_cast<unsigned long long>((*uuids)()),
                          static_cast<unsigned long long>((*uuids)()));
            return std::string(digits);
        });
        _ownsOrderUUIDs = true;
    }
    // Node conditions name classes by their runtime names; one this program lacks may still be a typo.
    std::vector<Condition> conditions = {_o.until};
    for (const StateOutput& shot : _o.stateShots) conditions.push_back(shotCondition(shot));
    for (const Condition& c : conditions)
        if (c.kind == Condition::Kind::Node && !programHasClass(c.nodeClass))
            std::fprintf(stderr, "harness: warning: this program has no class %s; the run fails unless a node of it shows\n",
                         c.nodeClass.c_str());
    watchStage();
    if (_o.soakMinutes > 0) {
        _soakStart = platform::FrameTimer::steadyNow();
        _soakNextReport = _soakStart + 60;
        if (soakGoesOnFromTheStart()) _soakLevel = _o.start.level;
    }
    return true;
}

bool Harness::afterLaunch(std::string* error) {
    installSinks();
    _drawCallsSeen = ccDrawCallCount;
    if (_o.start.kind == StartKind::Default && _o.soakMinutes <= 0) return true;
    if (_o.start.kind == StartKind::Default) _o.start = {.kind = StartKind::Classic, .level = 1};
    CCScene* scene = startScene(error);
    if (!scene) return false;
    CCDirector* director = CCDirector::sharedDirector();
    if (director->runningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    return true;
}

void Harness::watchStage() {
    if (!_posted) {
        std::set<std::string> names;
        if (_o.until.kind == Condition::Kind::Notification) names.insert(_o.until.notification);
        for (const StateOutput& shot : _o.stateShots)
            if (shot.on.kind == Condition::Kind::Notification) names.insert(shot.on.notification);
        _posted = std::make_unique<NotificationWatch>(names);
    }
    if (!_hookInstalled) {
        _hookInstalled = true;
        // The finished level as the level scene hands it over, before it routes anywhere.
        GameScene::setLevelEndHook([this](GameScene*, bool won, const WinFailLayerInfos& info) {
            ++(won ? _winEndings : _failEndings);
            _lastRecord = info;
        });
    }
}

void Harness::setSoundForward(SoundSink* forward) { _soundForward = forward; }

void Harness::installSinks() {
    watchStage();
    _logs = std::make_unique<EventLogs>([this] { return _frame; });
    // Only what the run writes is kept: a soak without logs would otherwise keep every sound and
    // notification of the hour.
    std::set<std::string> kinds;
    for (const auto& [kind, file] : _o.logs) kinds.insert(kind);
    _logs->keepOnly(kinds);
    _logs->install(_soundForward.get());
}

void Harness::uninstallSinks() {
    if (_logs) _logs->uninstall();
    if (_hookInstalled) GameScene::setLevelEndHook({});
    _hookInstalled = false;
}

CCScene* Harness::startScene(std::string* error) {
    if (_o.start.kind == StartKind::Default) return nullptr;
    CCScene* scene = _scenes ? _scenes(_o.start) : nullptr;
    if (!scene && error) *error = "the --start scene cannot be built";
    return scene;
}

long Harness::frameLimit() const {
    if (_o.soakMinutes > 0) return -1;
    if (_o.frames == 0) return -1;
    if (_o.frames > 0) return _o.frames;
    if (_o.until.kind != Condition::Kind::None) return static_cast<long>(kDefaultConditionSeconds / _o.clockStep);
    return kDefaultFrames;
}

void Harness::deliver(CCTouchInput& input, const platform::WindowEvent& event) {
    platform::WindowEvent e = event;
    e.timestamp = time();
    if (!_o.record.empty()) {
        std::string line = std::to_string(_frame) + " " + phaseName(e.type) + " " + coordinate(e.x) + " " + coordinate(e.y);
        if (e.pointerId) line += " " + std::to_string(e.pointerId);
        _recorded.push_back(line);
    }
    input.handlePointer(e);
}

void Harness::playScripted(CCTouchInput& input, std::size_t index) {
    const CCTouchScript::Event& ev = _script->events()[index];
    if (!ev.isAlert() && !ev.isKeyboard()) {
        deliver(input, ev.windowEvent());
        return;
    }
    if (!_o.record.empty()) _recorded.push_back(std::to_string(_frame) + " " + ev.scriptText());
    if (ev.isKeyboard()) {
        input.handleKeyboard(ev.windowEvent(time()));
        return;
    }
    std::string why;
    if (!pressShowingAlert(ev.alertButton, &why)) {
        std::fprintf(stderr, "harness: %s line %d (alert %d) at frame %ld: %s\n", _o.touches.c_str(), ev.line,
                     ev.alertButton, _frame, why.c_str());
        _status = 1;
        _scriptFailed = true;
    }
}

std::string Harness::recordedScript() const {
    std::string out = "# touches recorded by the harness: <frame> <phase> <x> <y> [<pointer>] (and the script's keys, text and alert presses)\n";
    for (const std::string& l : _recorded) out += l + "\n";
    return out;
}

bool Harness::openHelpBubble(const HelpBubbleOpening& bubble) {
    const double at = static_cast<double>(_frame) * _o.clockStep;
    auto* scene = dynamic_cast<GameScene*>(CCDirector::sharedDirector()->runningScene());
    GameMenuLayer* bar = scene ? scene->gameMenuLayer() : nullptr;
    if (!bar) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "harness: --help-bubble %g:%s at frame %ld (%.3fs): no level scene is running",
                      bubble.time, helpBubbleName(bubble.kind), _frame, at);
        platform::systemLog(buf);
        return false;
    }
    std::printf("harness: help bubble %s before frame %ld (%.3fs)\n", helpBubbleName(bubble.kind), _frame + 1, at);
    std::fflush(stdout);
    switch (bubble.kind) {
        case HelpBubbleOpening::Kind::Customer: bar->showFreshHelpCustomer(); break;
        case HelpBubbleOpening::Kind::Swap:
            if (FreshHelp* help = FreshHelp::barHelp()) bar->addChild(help, 10);
            break;
        case HelpBubbleOpening::Kind::Clear:
            // From beyond the right edge of the window, so that it slides in to the middle.
            if (FreshHelp* help = FreshHelp::startUpClear(CGPointMake(395, Y(300)))) bar->addChild(help, 10);
            break;
    }
    return true;
}

void Harness::beforeFrame(CCTouchInput& input) {
    worldBeforeFrame();
    if (_script) {
        const auto& events = _script->events();
        while (!_scriptFailed && _nextScripted < events.size() && events[_nextScripted].frame <= _frame)
            playScripted(input, _nextScripted++);
    }
    if (_o.bot)
        for (const platform::WindowEvent& e : _bot.step(CCDirector::sharedDirector()->runningScene(), _frame))
            deliver(input, e);
    // The bubbles due last, so that the frame they open in draws them before any touch can close them.
    while (!_bubbleFailed && _nextBubble < _o.helpBubbles.size() &&
           _o.helpBubbles[_nextBubble].time <= static_cast<double>(_frame) * _o.clockStep + 1e-9) {
        if (!openHelpBubble(_o.helpBubbles[_nextBubble++])) {
            _status = 1;
            _bubbleFailed = true;
        }
    }
}

bool Harness::alertShowing() const {
    // Alerts the recorder took (they are never answered) and alerts drawn on the overlay.
    if (_logs && _logs->alertsPresented() > 0) return true;
    OverlayRoot* overlay = OverlayRoot::currentOverlay();
    return overlay && overlay->isModalShowing();
}

bool Harness::checkCondition(const Condition& c) {
    CCDirector* director = CCDirector::sharedDirector();
    CCScene* running = director->runningScene();
    switch (c.kind) {
        case Condition::Kind::None: return false;
        case Condition::Kind::State: {
            GameLayer* g = gameLayerOf(running);
            return g && g->gameState == c.state;
        }
        case Condition::Kind::Scene: return sceneName(running) == c.scene;
        case Condition::Kind::Time: return time() + kTimeEpsilon >= c.time;
        case Condition::Kind::LevelFrames: return _levelFrames >= c.levelFrames;
        case Condition::Kind::End: return (c.anyEnd ? _winEndings + _failEndings : c.won ? _winEndings : _failEndings) > 0;
        case Condition::Kind::Node:
            return _stage.findNode(director, c.nodeClass, c.anyTag ? std::nullopt : std::optional<int32_t>(c.tag)) != nullptr;
        case Condition::Kind::Notification: return _posted && _posted->posted(c.notification);
        case Condition::Kind::Alert: return alertShowing();
    }
    return false;
}

bool Harness::writeShot(CCGLView* view, const std::string& file) {
    // A frame drawn onto an unrasterised screen (nobody was to look at it) is drawn once more, as it stands.
    CCDirector* d = CCDirector::sharedDirector();
    if (view && !d->screenRasterised()) d->redrawScene();
    std::string e;
    if (!view || !platform::writePNG(file, view->readPixels(), &e)) {
        std::fprintf(stderr, "harness: frame not written: %s\n", view ? e.c_str() : (file + ": no view to read").c_str());
        _status = 1;
        return false;
    }
    std::printf("harness: frame %ld (%.3fs) written to %s\n", _frame, time(), file.c_str());
    return true;
}

bool Harness::afterFrame(CCGLView* view) {
    ++_frame;
    if (!_o.drawCallWindows.empty()) {
        // The engine's counter only grows (unless on-screen statistics take it back to 0 each frame).
        const unsigned long now = ccDrawCallCount;
        _drawCalls.addFrame(_frame, time(), now >= _drawCallsSeen ? now - _drawCallsSeen : now);
        _drawCallsSeen = now;
    }
    if (_scriptFailed || _bubbleFailed) return false;
    CCScene* running = CCDirector::sharedDirector()->runningScene();
    GameLayer* layer = gameLayerOf(running);
    if (auto* scene = dynamic_cast<GameScene*>(running); scene && !scene->loadError().empty() && _o.soakMinutes <= 0) {
        std::fprintf(stderr, "harness: the level cannot be played: %s\n", scene->loadError().c_str());
        _status = 1;
        return false;
    }
    // The level scene makes its controller in the first frame after it entered, and the controller takes
    // its first step in that frame: every frame with a controller stepped play once. At the end the scene
    // takes its controller away (an end layer, the next survival level); the level's frames go on counting
    // while that scene runs, as they did while a finished controller stood idle in it.
    if (layer) {
        _lastLevel = layer;
        _lastLevelScene = running;
    } else if (_lastLevelScene.get() != running) {
        _lastLevel = nullptr;
        _lastLevelScene = nullptr;
    }
    if (layer || _lastLevel) ++_levelFrames;
    if (dynamic_cast<GameScene*>(running)) _levelSceneSeen = true;
    const std::string name = sceneName(running);
    if (_o.states && name != _lastScene) {
        // Out at once, also into a pipe: whoever watches a run (a person, a test driving a window) acts on
        // the scene it reports.
        std::printf("%7.3fs frame %5ld: scene %s\n", time(), _frame, name.c_str());
        std::fflush(stdout);
    }
    _lastScene = name;
    if (_o.states && layer) {
        if (layer->gameState != _lastState) {
            if (_lastState < 0)
                std::printf("%7.3fs frame %5ld: state %d\n", time(), _frame, layer->gameState);
            else
                std::printf("%7.3fs frame %5ld: state %d -> %d\n", time(), _frame, _lastState, layer->gameState);
            // A reader of the timeline (a test stalling the run at a state) sees each change as it comes.
            std::fflush(stdout);
        }
        if (_frame % std::max(1L, std::lround(1.0 / _o.clockStep)) == 0)
            std::printf("%7.3fs frame %5ld: %s\n", time(), _frame, fronts(layer).c_str());
    }
    _lastState = layer ? layer->gameState : -1;
    for (std::size_t i = 0; i < _o.stateShots.size(); ++i) {
        if (_stateShotDone[i] || !checkCondition(shotCondition(_o.stateShots[i]))) continue;
        _stateShotDone[i] = true;
        writeShot(view, _o.stateShots[i].file);
    }
    for (std::size_t i = 0; i < _o.dumps.size(); ++i) {
        if (_dumpDone[i] || time() + kTimeEpsilon < _o.dumps[i].time) continue;
        _dumpDone[i] = true;
        std::string e;
        if (!platform::writeOutputFile(_o.dumps[i].file, dumpStageTree(CCDirector::sharedDirector()), &e)) {
            std::fprintf(stderr, "harness: node tree not written: %s\n", e.c_str());
            _status = 1;
        } else {
            std::printf("harness: node tree of frame %ld (%.3fs) written to %s\n", _frame, time(),
                        _o.dumps[i].file.c_str());
        }
    }
    const bool stalled = checkStall(layer ? layer->gameState : -1);
    if (_o.soakMinutes > 0) {
        soakStep(stalled);
        return platform::FrameTimer::steadyNow() < _soakStart + _o.soakMinutes * 60;
    }
    if (checkCondition(_o.until)) {
        _conditionMet = true;
        return false;
    }
    if (stalled) {
        _stalled = true;
        _status = 1;
        reportStall(true);
        return false;
    }
    return true;
}

void Harness::reportDrawCalls() {
    if (_o.drawCallWindows.empty()) return;
    if (!_drawCalls.empty()) std::printf("%s\n", drawCallLine("the run", _drawCalls.wholeRun(), false).c_str());
    for (const DrawCallWindow& w : _o.drawCallWindows) {
        const DrawCallSummary s = _drawCalls.summary(w.from, w.to);
        if (s.frames > 0) {
            std::printf("%s\n", drawCallLine(w.name, s, true).c_str());
            continue;
        }
        // A stretch asked for and never drawn fails the run, as a picture never taken does.
        std::fprintf(stderr, "harness: no frame from %.3f s%s for --draw-calls %s\n", w.from, w.to < 0 ? " on" : "",
                     w.name.c_str());
        _status = 1;
    }
}

bool Harness::checkStall(int32_t gameState) {
    // Only runs on the fixed clock: a run in a window may have a person looking at a screen.
    if (!(_o.stallSeconds > 0) || !_o.fixedClock) return false;
    // A bot out of lives waits for one to refill (up to the refill's 600 s): the run goes on when it comes.
    if (_o.bot && _bot.waitingForALife()) {
        _stallSince = -1;
        return false;
    }
    StageWatch::Signature now = _stage.signature(CCDirector::sharedDirector(), gameState);
    // The stage may change while the bot goes round the same buttons (a pop-up opened and closed again).
    _stallCycling = _o.bot && _bot.cycleWatch().cycling(_frame, _o.clockStep, _o.stallSeconds);
    if (_stallSince < 0 || !(now == _stallSignature)) {
        _stallSignature = std::move(now);
        _stallSince = _frame;
        return _stallCycling;
    }
    if (_stallCycling) return true;
    return static_cast<double>(_frame - _stallSince) * _o.clockStep + kTimeEpsilon >= _o.stallSeconds;
}

void Harness::reportStall(bool withTree) {
    const StageWatch::Signature& s = _stallSignature;
    if (_stallCycling) {
        const PressCycleWatch& w = _bot.cycleWatch();
        std::fprintf(stderr,
                     "harness: stalled: the bot pressed the same %zu buttons in a cycle for %.3fs with no progress "
                     "(frames %ld to %ld, %ld presses): scene %s, state %d\n",
                     w.keysSinceProgress(), static_cast<double>(_frame - w.progressFrame()) * _o.clockStep,
                     w.progressFrame(), _frame, w.pressesSinceProgress(),
                     s.sceneClass.empty() ? "none" : s.sceneClass.c_str(), s.state);
    } else {
        std::fprintf(stderr,
                     "harness: stalled: nothing changed for %.3fs (frames %ld to %ld): scene %s, state %d, overlay %s, "
                     "%ld nodes\n",
                     static_cast<double>(_frame - _stallSince) * _o.clockStep, _stallSince, _frame,
                     s.sceneClass.empty() ? "none" : s.sceneClass.c_str(), s.state, s.overlay.c_str(), s.nodes);
    }
    if (withTree)
        std::fprintf(stderr, "harness: the stage at frame %ld:\n%s", _frame, dumpStageTree(CCDirector::sharedDirector()).c_str());
    std::fflush(stderr);
}

void Harness::soakStep(bool stalled) {
    CCDirector* director = CCDirector::sharedDirector();
    CCScene* running = director->runningScene();
    GameLayer* layer = gameLayerOf(running);
    auto* scene = dynamic_cast<GameScene*>(running);
    const StartKind mode = soakMode();
    // A level ends when its scene hands it over (wherever the scene then routes).
    const long handedOver = _winEndings + _failEndings;
    const bool ended = handedOver > _soakHandOvers;
    const long wonNow = _winEndings - _soakHandOverWins;
    const bool unplayable = scene && !scene->loadError().empty();
    if (layer && scene && !_soakLevelStarted) {
        _soakLevelStarted = true;
        _soakStartedLevel = {scene->pack(), scene->level()};
        const LevelStart start{NSObject::liveObjectCount(), memoryFigures().heapInUseKB};
        _soakFirstStarts.emplace(_soakStartedLevel, start);
        _soakLastStarts[_soakStartedLevel] = start;
    }
    if (ended) {
        _soakWins += wonNow;
        _soakFails += (handedOver - _soakHandOvers) - wonNow;
        _soakLevels += handedOver - _soakHandOvers;
        _soakHandOvers = handedOver;
        _soakHandOverWins = _winEndings;
    }
    // A survival game goes on with its next level in the same scene after a win (the controller it hands
    // over to is already in place): that level's start is taken on the next frame, and the scene is left
    // as it is. Any other end leads a second later to the next start.
    const bool survivalGoesOn = mode == StartKind::Survival && ended && wonNow > 0 && layer && !unplayable;
    if (survivalGoesOn) _soakLevelStarted = false;
    if (((ended && !survivalGoesOn) || unplayable) && _soakEndFrame < 0) _soakEndFrame = _frame;
    // A level that stalls is reported and left for the next.
    if (stalled) {
        ++_soakStalls;
        std::printf("harness: soak: level %d-%d stalled\n", scene ? scene->pack() : soakPack(),
                    scene ? scene->level() : _soakLevel);
        reportStall(false);
        _stallSince = -1;
        _bot.restartCycleWatch(_frame);
    }
    // One second after a level ends, the next level of the pack (level 1 again after the pack's last level,
    // or after a level the bundle cannot play), or a new survival game after a lost one; an unplayable or
    // stalled level is left at once. The end screens are cut short by this (the win screen's star bar alone
    // takes 4.5 s): the soak measures memory over levels, not the screens' ends.
    if (stalled || (_soakEndFrame >= 0 && (_frame - _soakEndFrame >= std::lround(1.0 / _o.clockStep) || unplayable))) {
        _soakEndFrame = -1;
        _soakLevel = unplayable || _soakLevel >= soakLastLevel() ? 1 : _soakLevel + 1;
        StartTarget next;
        next.kind = mode;
        if (mode != StartKind::Survival) {
            next.pack = soakPack();
            next.level = _soakLevel;
        }
        if (CCScene* scene = _scenes ? _scenes(next) : nullptr) director->replaceScene(scene);
        _soakLevelStarted = false;
    }
    const double now = platform::FrameTimer::steadyNow();
    if (now >= _soakNextReport) {
        _soakNextReport += 60;
        const MemoryFigures m = memoryFigures();
        const CacheFigures c = cacheFigures();
        std::printf("harness: soak %.0f min: frame %ld, levels %ld (won %ld, failed %ld), resident %ld kB, peak %ld kB, "
                    "heap in use %ld kB, heap free %ld kB, live objects %ld",
                    (now - _soakStart) / 60, _frame, _soakLevels, _soakWins, _soakFails, m.residentKB, m.peakKB,
                    m.heapInUseKB, m.heapFreeKB, NSObject::liveObjectCount());
        if (_soakLevelStarted) {
            const LevelStart& last = _soakLastStarts[_soakStartedLevel];
            const LevelStart& first = _soakFirstStarts[_soakStartedLevel];
            std::printf(", level %d-%d started with %ld objects and %ld kB heap (first start %ld, %ld kB)",
                        _soakStartedLevel.first, _soakStartedLevel.second, last.objects, last.heapKB, first.objects,
                        first.heapKB);
        }
        std::printf(", objects gained at level starts %+ld", soakObjectsGained());
        std::printf(", textures %u (%lu kB), sprite frames %zu, animations %zu, file lookups %zu, sound buffers %zu\n",
                    c.textures, c.textureKB, c.spriteFrames, c.animations, c.fileLookups, c.soundBuffers);
        std::fflush(stdout);
    }
}

// A world start soaks world stages and a survival start survival games; any other start classic levels.
StartKind Harness::soakMode() const {
    switch (_o.start.kind) {
        case StartKind::World: return StartKind::World;
        case StartKind::Survival:
        case StartKind::SurvivalResume:
        case StartKind::SurvivalAt: return StartKind::Survival;
        default: return StartKind::Classic;
    }
}

// A classic or world start names the pack and level the soak goes on from; any other start soaks pack 0
// (survival games choose their own levels).
bool Harness::soakGoesOnFromTheStart() const {
    return _o.start.kind == StartKind::Classic || _o.start.kind == StartKind::World;
}

int32_t Harness::soakPack() const { return soakGoesOnFromTheStart() ? _o.start.pack : 0; }

// The last level of the soaked pack, from the counts: a world-map pack's or a classic pack's.
int32_t Harness::soakLastLevel() const {
    return (soakMode() == StartKind::World ? bigmap::kLevelsPerPack : kLevelsPerClassicPack) - 1;
}

long Harness::soakObjectsGained() const {
    long gained = 0;
    for (const auto& [level, start] : _soakLastStarts) gained += start.objects - _soakFirstStarts.at(level).objects;
    return gained;
}

int Harness::finish(CCGLView* view) {
    (void)view;
    CCScene* running = CCDirector::sharedDirector()->runningScene();
    GameLayer* layer = gameLayerOf(running);
    for (std::size_t i = 0; i < _o.stateShots.size(); ++i)
        if (!_stateShotDone[i]) {
            const StateOutput& shot = _o.stateShots[i];
            const Condition c = shotCondition(shot);
            if (c.kind == Condition::Kind::State)
                std::fprintf(stderr, "harness: state %d never came for %s\n", shot.state, shot.file.c_str());
            else if (c.kind == Condition::Kind::Scene)
                std::fprintf(stderr, "harness: scene %s never ran for %s\n", shot.scene.c_str(), shot.file.c_str());
            else
                std::fprintf(stderr, "harness: %s never came for %s\n", conditionText(c).c_str(), shot.file.c_str());
            _status = 1;
        }
    for (std::size_t i = 0; i < _o.dumps.size(); ++i)
        if (!_dumpDone[i]) {
            std::fprintf(stderr, "harness: no frame at %.3fs for %s\n", _o.dumps[i].time, _o.dumps[i].file.c_str());
            _status = 1;
        }
    std::printf("harness: %ld frames (%.3fs), scene %s, state %d\n", _frame, time(), sceneName(running).c_str(),
                layer ? layer->gameState : -1);
    reportDrawCalls();
    // The level scenes' hand-overs, as their level-end hook told them (wherever a scene then went).
    if (_levelSceneSeen || _winEndings + _failEndings > 0)
        std::printf("harness: endings won %d, failed %d\n", _winEndings, _failEndings);
    // The finished-level record the controller handed to the scene (the last one).
    if (_winEndings + _failEndings > 0) {
        const WinFailLayerInfos& r = _lastRecord;
        std::printf("harness: record stars %d bonus %d time %d gifts %d combos %d/%d gold %d score %d level %d-%d "
                    "colours %d/%d angle %.3f gun (%.1f, %.1f)\n",
                    r.star, r.bonusScore, r.gameTime, r.vipGifts, r.maxCombo, r.maxSysCombo,
                    r.gold, r.score, r.pack, r.level, r.readyColor, r.nextColor, static_cast<double>(r.gunAngle),
                    static_cast<double>(r.gunPosition.x), static_cast<double>(r.gunPosition.y));
    }
    // The hash of the level in play, or of the one whose end the running level scene shows.
    GameLayer* hashed = layer ? layer : (_lastLevelScene.get() == running ? static_cast<GameLayer*>(_lastLevel.get()) : nullptr);
    if (_o.hash && hashed)
        std::printf("harness: hash %016llx after %ld level frames, state %d\n",
                    static_cast<unsigned long long>(hashed->determinismHash()), _levelFrames, hashed->gameState);
    if (_o.bot) std::printf("harness: bot shots %ld, swaps %ld, buttons %ld\n", _bot.shots(), _bot.swaps(), _bot.presses());
    if (_o.bot && _bot.popUpsLeft() > 0)
        std::printf("harness: bot left %ld pop-ups it does not know (%ld taken off the screen)\n", _bot.popUpsLeft(),
                    _bot.popUpsRemoved());
    if (_o.soakMinutes > 0) {
        const MemoryFigures m = memoryFigures();
        std::printf("harness: soak done: levels %ld (won %ld, failed %ld), stalls %ld, resident %ld kB, peak %ld kB\n",
                    _soakLevels, _soakWins, _soakFails, _soakStalls, m.residentKB, m.peakKB);
    }
    // A help bubble asked for and never opened fails the run, as an event never delivered does.
    for (std::size_t i = _bubbleFailed ? _o.helpBubbles.size() : _nextBubble; i < _o.helpBubbles.size(); ++i) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "harness: the run ended before --help-bubble %g:%s", _o.helpBubbles[i].time,
                      helpBubbleName(_o.helpBubbles[i].kind));
        platform::systemLog(buf);
        _status = 1;
    }
    worldFinish();
    if (_logs && !_o.logs.empty()) {
        for (const auto& [kind, file] : _o.logs) _writtenLogs[kind] = _logs->lines(kind);
        std::string e;
        if (!_logs->write(_o.logs, &e)) {
            std::fprintf(stderr, "harness: %s\n", e.c_str());
            _status = 1;
        }
    }
    if (!_o.record.empty()) {
        std::string e;
        if (!platform::writeOutputFile(_o.record, recordedScript(), &e)) {
            std::fprintf(stderr, "harness: recorded touches not written: %s\n", e.c_str());
            _status = 1;
        }
    }
    // A save the writer refused is progress the player lost for good (the log line before says which list).
    if (const long refused = SaveFile::refusedWrites(); refused > 0) {
        std::fprintf(stderr, "harness: %ld save%s refused by the writer: the player's progress since is not on disk\n", refused,
                     refused == 1 ? "" : "s");
        _status = 1;
    }
    if (_o.until.kind != Condition::Kind::None && !_conditionMet && _o.soakMinutes <= 0) {
        std::fprintf(stderr, "harness: the run ended before the --until condition (%s)\n", conditionText(_o.until).c_str());
        _status = 1;
    }
    std::fflush(stdout);
    return _status;
}

}  // namespace harness

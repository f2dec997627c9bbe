#include "harness/Harness.h"

#include <malloc.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "director/CCDirector.h"
#include "director/CCGLView.h"
#include "director/CCTouchInput.h"
#include "director/UITouch.h"
#include "flow/GameLayerSavePack.h"
#include "flow/GameScene.h"
#include "harness/NodeTreeDump.h"
#include "harness/ScriptedInput.h"
#include "platform/FrameTimer.h"
#include "platform/ImageIO.h"
#include "platform/SafeFile.h"
#include "platform/WallClock.h"
#include "play/GameLayer.h"
#include "play/MapReader.h"
#include "play/NodeContainer.h"
#include "play/ObelNode.h"
#include "play/PlayRandom.h"
#include "render/CCTextureCache.h"
#include "sound/CDAudioManager.h"
#include "sound/SimpleAudioEngine.h"
#include "sprites/CCAnimationCache.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/CCFileUtils.h"
#include "support/NSObject.h"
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
    if (_ownsWallClock) platform::setWallClock({});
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
    }
    if (_o.drivesRun() && (_o.headless || _o.fixedClock)) {
        // Dates follow the fixed clock from the whole second the run starts at, so what the game measures
        // with dates (the play time of a level and its time bonus, lives refilling) is the same in every
        // run and does not depend on how fast the machine draws.
        const double start = std::floor(platform::wallClockNow());
        platform::setWallClock([this, start] { return start + time(); });
        _ownsWallClock = true;
    }
    if (_o.soakMinutes > 0) {
        _soakStart = platform::FrameTimer::steadyNow();
        _soakNextReport = _soakStart + 60;
        if (_o.start.kind == StartKind::Classic) _soakLevel = _o.start.level;
    }
    return true;
}

bool Harness::afterLaunch(std::string* error) {
    installSinks();
    if (_o.start.kind == StartKind::Default && _o.soakMinutes <= 0) return true;
    if (_o.start.kind == StartKind::Default) _o.start = {StartKind::Classic, 0, 1, 0};
    CCScene* scene = startScene(error);
    if (!scene) return false;
    CCDirector* director = CCDirector::sharedDirector();
    if (director->runningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    return true;
}

void Harness::installSinks() {
    _logs = std::make_unique<EventLogs>([this] { return _frame; });
    // Only what the run writes is kept: a soak without logs would otherwise keep every sound and
    // notification of the hour.
    std::set<std::string> kinds;
    for (const auto& [kind, file] : _o.logs) kinds.insert(kind);
    _logs->keepOnly(kinds);
    _logs->install();
}

void Harness::uninstallSinks() {
    if (_logs) _logs->uninstall();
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

void Harness::beforeFrame(CCTouchInput& input) {
    if (_script) {
        const auto& events = _script->events();
        while (!_scriptFailed && _nextScripted < events.size() && events[_nextScripted].frame <= _frame)
            playScripted(input, _nextScripted++);
    }
    if (_o.bot)
        for (const platform::WindowEvent& e : _bot.step(CCDirector::sharedDirector()->runningScene(), _frame))
            deliver(input, e);
}

bool Harness::checkCondition(const Condition& c) const {
    CCScene* running = CCDirector::sharedDirector()->runningScene();
    switch (c.kind) {
        case Condition::Kind::None: return false;
        case Condition::Kind::State: {
            GameLayer* g = gameLayerOf(running);
            return g && g->gameState == c.state;
        }
        case Condition::Kind::Scene: return sceneName(running) == c.scene;
        case Condition::Kind::Time: return time() + kTimeEpsilon >= c.time;
        case Condition::Kind::LevelFrames: return _levelFrames >= c.levelFrames;
        case Condition::Kind::End: {
            auto* scene = dynamic_cast<GameScene*>(running);
            return scene && (c.won ? scene->winEndings() : scene->failEndings()) > 0;
        }
    }
    return false;
}

bool Harness::writeShot(CCGLView* view, const std::string& file) {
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
    if (_scriptFailed) return false;
    CCScene* running = CCDirector::sharedDirector()->runningScene();
    GameLayer* layer = gameLayerOf(running);
    if (auto* scene = dynamic_cast<GameScene*>(running); scene && !scene->loadError().empty() && _o.soakMinutes <= 0) {
        std::fprintf(stderr, "harness: the level cannot be played: %s\n", scene->loadError().c_str());
        _status = 1;
        return false;
    }
    // The level scene makes its controller in the first frame after it entered, and the controller takes
    // its first step in that frame: every frame with a controller stepped play once.
    if (layer) ++_levelFrames;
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
        const StateOutput& shot = _o.stateShots[i];
        const bool now = shot.scene.empty() ? layer && layer->gameState == shot.state : name == shot.scene;
        if (_stateShotDone[i] || !now) continue;
        _stateShotDone[i] = true;
        writeShot(view, _o.stateShots[i].file);
    }
    for (std::size_t i = 0; i < _o.dumps.size(); ++i) {
        if (_dumpDone[i] || time() + kTimeEpsilon < _o.dumps[i].time) continue;
        _dumpDone[i] = true;
        std::string e;
        if (!platform::writeOutputFile(_o.dumps[i].file, dumpNodeTree(running), &e)) {
            std::fprintf(stderr, "harness: node tree not written: %s\n", e.c_str());
            _status = 1;
        } else {
            std::printf("harness: node tree of frame %ld (%.3fs) written to %s\n", _frame, time(),
                        _o.dumps[i].file.c_str());
        }
    }
    if (_o.soakMinutes > 0) {
        soakStep();
        return platform::FrameTimer::steadyNow() < _soakStart + _o.soakMinutes * 60;
    }
    if (checkCondition(_o.until)) {
        _conditionMet = true;
        return false;
    }
    return true;
}

void Harness::soakStep() {
    CCDirector* director = CCDirector::sharedDirector();
    CCScene* running = director->runningScene();
    GameLayer* layer = gameLayerOf(running);
    auto* scene = dynamic_cast<GameScene*>(running);
    const bool ended = layer && (layer->gameState == GameLayer::kStateWon || layer->gameState == GameLayer::kStateFailed);
    const bool unplayable = scene && !scene->loadError().empty();
    if (layer && !_soakLevelStarted) {
        _soakLevelStarted = true;
        _soakStartedLevel = _soakLevel;
        const LevelStart start{NSObject::liveObjectCount(), memoryFigures().heapInUseKB};
        _soakFirstStarts.emplace(_soakLevel, start);
        _soakLastStarts[_soakLevel] = start;
    }
    if ((ended || unplayable) && _soakEndFrame < 0) {
        _soakEndFrame = _frame;
        if (ended) {
            ++_soakLevels;
            ++(layer->gameState == GameLayer::kStateWon ? _soakWins : _soakFails);
        }
    }
    // One second after a level ends, the next level of the pack (from the first again when the pack has no
    // more); an unplayable level is skipped at once.
    if (_soakEndFrame >= 0 && (_frame - _soakEndFrame >= std::lround(1.0 / _o.clockStep) || unplayable)) {
        _soakEndFrame = -1;
        _soakLevel = unplayable ? 1 : _soakLevel + 1;
        StartTarget next;
        next.kind = StartKind::Classic;
        next.pack = soakPack();
        next.level = _soakLevel;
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
            std::printf(", level %d-%d started with %ld objects and %ld kB heap (first start %ld, %ld kB)", soakPack(),
                        _soakStartedLevel, last.objects, last.heapKB, first.objects, first.heapKB);
        }
        std::printf(", objects gained at level starts %+ld", soakObjectsGained());
        std::printf(", textures %u (%lu kB), sprite frames %zu, animations %zu, file lookups %zu, sound buffers %zu\n",
                    c.textures, c.textureKB, c.spriteFrames, c.animations, c.fileLookups, c.soundBuffers);
        std::fflush(stdout);
    }
}

// The soak plays the pack a classic start names, else pack 0.
int32_t Harness::soakPack() const { return _o.start.kind == StartKind::Classic ? _o.start.pack : 0; }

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
            if (shot.scene.empty())
                std::fprintf(stderr, "harness: state %d never came for %s\n", shot.state, shot.file.c_str());
            else
                std::fprintf(stderr, "harness: scene %s never ran for %s\n", shot.scene.c_str(), shot.file.c_str());
            _status = 1;
        }
    for (std::size_t i = 0; i < _o.dumps.size(); ++i)
        if (!_dumpDone[i]) {
            std::fprintf(stderr, "harness: no frame at %.3fs for %s\n", _o.dumps[i].time, _o.dumps[i].file.c_str());
            _status = 1;
        }
    std::printf("harness: %ld frames (%.3fs), scene %s, state %d\n", _frame, time(), sceneName(running).c_str(),
                layer ? layer->gameState : -1);
    if (auto* scene = dynamic_cast<GameScene*>(running))
        std::printf("harness: endings won %d, failed %d\n", scene->winEndings(), scene->failEndings());
    // The finished-level record the controller handed to the scene.
    if (auto* scene = dynamic_cast<GameScene*>(running); scene && scene->winEndings() + scene->failEndings() > 0) {
        const WinFailLayerInfos& r = scene->lastWinFailInfo();
        std::printf("harness: record stars %d bonus %d time %d gifts %d combos %d/%d gold %d score %d level %d-%d "
                    "colours %d/%d angle %.3f gun (%.1f, %.1f)\n",
                    r.star, r.bonusScore, r.gameTime, r.vipGifts, r.maxCombo, r.maxSysCombo,
                    r.gold, r.score, r.pack, r.level, r.readyColor, r.nextColor, static_cast<double>(r.gunAngle),
                    static_cast<double>(r.gunPosition.x), static_cast<double>(r.gunPosition.y));
    }
    if (_o.hash && layer)
        std::printf("harness: hash %016llx after %ld level frames, state %d\n",
                    static_cast<unsigned long long>(layer->determinismHash()), _levelFrames, layer->gameState);
    if (_o.bot) std::printf("harness: bot shots %ld, swaps %ld, buttons %ld\n", _bot.shots(), _bot.swaps(), _bot.presses());
    if (_o.bot && _bot.popUpsLeft() > 0)
        std::printf("harness: bot left %ld pop-ups it does not know (%ld taken off the screen)\n", _bot.popUpsLeft(),
                    _bot.popUpsRemoved());
    if (_o.soakMinutes > 0) {
        const MemoryFigures m = memoryFigures();
        std::printf("harness: soak done: levels %ld (won %ld, failed %ld), resident %ld kB, peak %ld kB\n", _soakLevels,
                    _soakWins, _soakFails, m.residentKB, m.peakKB);
    }
    if (_logs && !_o.logs.empty()) {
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
    if (_o.until.kind != Condition::Kind::None && !_conditionMet && _o.soakMinutes <= 0) {
        std::fprintf(stderr, "harness: the run ended before the --until condition\n");
        _status = 1;
    }
    std::fflush(stdout);
    return _status;
}

}  // namespace harness

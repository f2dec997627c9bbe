// The level scene's stored levels: the survival file "sur.sv" and the street hand-over data, written
// when a level is left in play and read back when it is resumed.
#include "flow/GameScene.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionTransform.h"
#include "app/ArchiveExtensions.h"
#include "app/ArchiveLoader.h"
#include "app/GameDataManager.h"
#include "app/Helper.h"
#include "app/MorvantSettingEngine.h"
#include "app/NewGameModeReader.h"
#include "app/SoundManager.h"
#include "director/CCDirector.h"
#include "flow/GameMenuLayer.h"
#include "flow/GamePauseLayer.h"
#include "flow/HelpLifeProtocol.h"
#include "platform/FileRead.h"
#include "platform/SystemLog.h"
#include "play/GameLayer.h"
#include "play/MapReader.h"
#include "play/PlayRandom.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/CCFileUtils.h"
#include "support/NSData.h"
#include "support/NSDictionary.h"

namespace {
// "sur.sv" begins with the level's pack and level; the street hand-over data with pack, level, mode and kind.
constexpr std::size_t kSurvivalHeader = 8;
constexpr std::size_t kStreetHeader = 16;
// Neither file holds more than one level: a larger one is not ours.
constexpr std::size_t kMaxSurvivalFile = 4u << 20;

int32_t readInt32LE(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

void writeInt32LE(std::vector<uint8_t>& out, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

bool isLevelAddress(int32_t pack, int32_t level) { return pack >= 0 && pack < 10 && level >= 0 && level < 25; }
}  // namespace

void GameScene::gameStartSurvivalLoad() {
    // The level in progress comes back with the level's save format; until then the stored level starts
    // anew. A missing, short or foreign file starts a new survival run.
    std::vector<uint8_t> bytes;
    bool stored = false;
    int32_t pack = 0, level = 0;
    if (platform::readFile(survivalFilePath(), kMaxSurvivalFile, bytes) == platform::FileRead::Ok &&
        readSurvivalHeader(bytes.data(), bytes.size(), &pack, &level)) {
        int32_t first = 0, firstLevel = 0;
        GameDataManager::singleton()->goToFirstSurvialLevel(first, firstLevel);
        // A level outside the survival order is no survival game.
        if (GameDataManager::singleton()->survialLevelNumberWith(pack, level) != 0 ||
            (pack == first && level == firstLevel)) {
            pack_ = pack;
            level_ = level;
            stored = true;
        }
    }
    if (!stored) {
        platform::systemLogf("GameScene: \"%s\" cannot be resumed: a new survival run", kSurvivalFile);
        cleanSurvivalData();
        mode_ = kModeSurvivalNew;
        toSurvialFirstLevel();
    }
    gameStartNew();
}

void GameScene::gameStartBackFromStreet() {
    // The level left for the street comes back with the level's save format; until then a stored level in
    // play starts anew, and a stored end screen goes back to the menu.
    Ref<NSData> data = streetBackData_;
    streetBackData_ = nullptr;
    StreetHeader h;
    if (!data || !readStreetHeader(data->bytes(), data->length(), &h) || h.kind != 0) {
        leaveForMenuHub("the street hand-over data holds no level in play");
        return;
    }
    const int32_t pack = h.pack, level = h.level, mode = h.mode;
    // The classic flag stays YES only for a classic level (mode 0), as the stored level was played.
    mode_ = mode == kModeClassic ? kModeClassic : (mode == kModeWorld ? kModeWorld : kModeSurvivalNew);
    startNewGameAt(pack, level);
}

// ---- survival ----

bool GameScene::readSurvivalHeader(const uint8_t* bytes, std::size_t length, int32_t* pack, int32_t* level) {
    if (!bytes || length < kSurvivalHeader) return false;
    const int32_t p = readInt32LE(bytes), l = readInt32LE(bytes + 4);
    if (!isLevelAddress(p, l)) return false;
    *pack = p;
    *level = l;
    return true;
}

bool GameScene::readStreetHeader(const uint8_t* bytes, std::size_t length, StreetHeader* out) {
    if (!bytes || length < kStreetHeader) return false;
    StreetHeader h;
    h.pack = readInt32LE(bytes);
    h.level = readInt32LE(bytes + 4);
    h.mode = readInt32LE(bytes + 8);
    h.kind = readInt32LE(bytes + 12);
    const bool knownMode = h.mode == kModeClassic || h.mode == kModeSurvivalNew || h.mode == kModeSurvivalContinue ||
                           h.mode == kModeWorld;
    if (!isLevelAddress(h.pack, h.level) || !knownMode) return false;
    *out = h;
    return true;
}

std::string GameScene::survivalFilePath() { return GameDataManager::savePath(kSurvivalFile); }

bool GameScene::haveSurvivalData() { return platform::isRegularFile(survivalFilePath()); }

void GameScene::cleanSurvivalData() {
    std::error_code ignored;
    std::filesystem::remove(survivalFilePath(), ignored);
}

bool GameScene::doSurvialGameSave() {
    // The level's own record follows the header once the level-save format exists.
    std::vector<uint8_t> bytes;
    writeInt32LE(bytes, pack_);
    writeInt32LE(bytes, level_);
    NSData* data = NSData::dataWithVector(std::move(bytes));
    if (data->writeToFile(survivalFilePath(), true)) return true;
    platform::systemLogf("GameScene: \"%s\" cannot be written", kSurvivalFile);
    return false;
}

void GameScene::toSurvialFirstLevel() { GameDataManager::singleton()->goToFirstSurvialLevel(pack_, level_); }

void GameScene::toSurvialNextLevel() { GameDataManager::singleton()->goToNextSurvialLevel(pack_, level_); }

int32_t GameScene::getSurvialLevelFromPack(int32_t pack, int32_t level) const {
    return GameDataManager::singleton()->survialLevelNumberWith(pack, level);
}

// The full form is the savepack branch's (the level in progress after the header for kind 0).
NSData* GameScene::streetSave(int32_t kind, const WinFailLayerInfos& info) {
    std::vector<uint8_t> bytes;
    writeInt32LE(bytes, pack_);
    writeInt32LE(bytes, level_);
    writeInt32LE(bytes, mode_);
    writeInt32LE(bytes, kind);
    if (kind == 1 || kind == 2) {
        uint8_t record[WinFailLayerInfos::kByteSize];
        info.writeBytes(record);
        bytes.insert(bytes.end(), record, record + sizeof record);
    }
    return NSData::dataWithVector(std::move(bytes));
}

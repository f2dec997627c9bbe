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
#include "flow/StreetSavePack.h"
#include "play/HelpLifeProtocol.h"
#include "platform/ByteOrder.h"
#include "platform/FileRead.h"
#include "platform/KeepAside.h"
#include "platform/SafeFile.h"
#include "platform/SystemLog.h"
#include "play/GameLayer.h"
#include "play/MapReader.h"
#include "play/PlayRandom.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/CCFileUtils.h"
#include "support/NSData.h"
#include "support/NSKeyedArchiver.h"
#include "support/NSDictionary.h"

namespace {
// "sur.sv" begins with the level's pack and level; the street hand-over data with pack, level, mode and kind.
constexpr std::size_t kSurvivalHeader = 8;
// Neither file holds more than one level: a larger one is not ours.
constexpr std::size_t kMaxSurvivalFile = 4u << 20;
// A survival file that cannot be resumed is renamed beside itself under this tag; the newest few are kept.
constexpr const char* kSurvivalAsideTag = "unreadable";
constexpr std::size_t kSurvivalAsideKept = 3;

bool isLevelAddress(int32_t pack, int32_t level) {
    return pack >= 0 && pack < GameSaveInfos::kWorldCount && level >= 0 && level < GameSaveInfos::kLevelsPerWorld;
}

bool isInSurvivalOrder(int32_t pack, int32_t level) {
    int32_t first = 0, firstLevel = 0;
    GameDataManager::singleton()->goToFirstSurvialLevel(first, firstLevel);
    return GameDataManager::singleton()->survialLevelNumberWith(pack, level) != 0 ||
           (pack == first && level == firstLevel);
}
}  // namespace

void GameScene::gameStartSurvivalLoad() {
    // A missing file starts a new run; one that is short, names no survival level or does not decode is
    // kept aside (never lost) and a new run starts.
    if (!haveSurvivalData()) {
        startNewSurvivalRun("there is none", false);
        return;
    }
    std::vector<uint8_t> bytes;
    const platform::FileRead read = platform::readFile(survivalFilePath(), kMaxSurvivalFile, bytes);
    int32_t pack = 0, level = 0;
    Ref<GameLayerSavePack> save;
    std::string why = "it cannot be read";
    if (read != platform::FileRead::Ok || !readSurvivalFile(bytes.data(), bytes.size(), &pack, &level, &save, &why)) {
        startNewSurvivalRun(why, true);
        return;
    }
    restoreLevel(pack, level, save, false);
}

void GameScene::startNewSurvivalRun(const std::string& reason, bool keepFileAside) {
    platform::systemLogf("GameScene: \"%s\" cannot be resumed (%s): a new survival run", kSurvivalFile, reason.c_str());
    if (keepFileAside) {
        if (auto aside = platform::keepFileAside(survivalFilePath(), kSurvivalAsideTag, kSurvivalAsideKept))
            platform::systemLogf("GameScene: the survival file was kept as \"%s\"", aside->c_str());
        else
            platform::systemLogf("GameScene: the survival file could not be kept aside; it stays");
    }
    mode_ = kModeSurvivalNew;
    toSurvialFirstLevel();
    gameStartNew();
}

void GameScene::gameStartBackFromStreet() {
    // The hand-over data is used once: the scene lets go of it whatever it holds.
    Ref<NSData> data = streetBackData_;
    streetBackData_ = nullptr;
    StreetSavePack s;
    std::string why = "there is none";
    if (!data || !StreetSavePack::read(data->bytes(), data->length(), &s, &why)) {
        leaveForMenuHub("the street hand-over data cannot be used: " + why);
        return;
    }
    pack_ = s.pack;
    level_ = s.level;
    mode_ = s.mode;  // the stored mode replaces the street's
    if (s.kind == StreetSavePack::kKindInPlay) {
        // Only a classic level (mode 0) comes back classic; play waits under the pause menu.
        if (restoreLevel(s.pack, s.level, s.save, s.mode == kModeClassic)) doGamePause();
        return;
    }
    // A finished level: its background, then the level-end routing with the stored record.
    Ref<MapReader> map = newMap(s.pack, s.level);
    if (!map) return;
    setupBackgroundWithMap(map);
    if (s.kind == StreetSavePack::kKindWon) doGameWin(s.info);
    else doGameFail(s.info);
}

bool GameScene::restoreLevel(int32_t pack, int32_t level, GameLayerSavePack* save, bool classic) {
    pack_ = pack;
    level_ = level;
    Ref<MapReader> map = newMap(pack, level);
    if (!map) return false;
    setupBackgroundWithMap(map);
    addGameMenuLayer(classic);
    if (gameMenuLayer_) gameMenuLayer_->forceSetBarScore(save->sInfo.basicScore);
    GameLayer* layer = GameLayer::layerWithOldGame(map, save, classic);
    if (!layer) {
        leaveForMenuHub("the stored level cannot be rebuilt");
        return false;
    }
    mainContentLayer_->addChild(layer, 0);
    gameLayer_ = layer;
    return true;
}

// ---- survival ----

bool GameScene::readSurvivalHeader(const uint8_t* bytes, std::size_t length, int32_t* pack, int32_t* level) {
    if (!bytes || length < kSurvivalHeader) return false;
    const int32_t p = platform::readLEInt32(bytes), l = platform::readLEInt32(bytes + 4);
    if (!isLevelAddress(p, l)) return false;
    *pack = p;
    *level = l;
    return true;
}

bool GameScene::readSurvivalFile(const uint8_t* bytes, std::size_t length, int32_t* pack, int32_t* level,
                                 Ref<GameLayerSavePack>* save, std::string* why) {
    auto refuse = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    int32_t p = 0, l = 0;
    if (!bytes || length < kSurvivalHeader) return refuse("fewer than 8 bytes");
    if (!readSurvivalHeader(bytes, length, &p, &l) || !isInSurvivalOrder(p, l))
        return refuse("no level of the survival order");
    auto* record = dynamic_cast<GameLayerSavePack*>(
        NSKeyedUnarchiver::unarchiveObjectWithBytes(bytes + kSurvivalHeader, length - kSurvivalHeader));
    if (!record) return refuse("the level in progress does not decode");
    *pack = p;
    *level = l;
    *save = record;
    return true;
}

bool GameScene::readStreetHeader(const uint8_t* bytes, std::size_t length, StreetHeader* out) {
    StreetSavePack s;
    if (!out || !StreetSavePack::readHeader(bytes, length, &s)) return false;
    *out = StreetHeader{s.pack, s.level, s.mode, s.kind};
    return true;
}

std::string GameScene::survivalFilePath() { return GameDataManager::savePath(kSurvivalFile); }

bool GameScene::haveSurvivalData() { return platform::isRegularFile(survivalFilePath()); }

void GameScene::cleanSurvivalData() {
    std::error_code ignored;
    std::filesystem::remove(survivalFilePath(), ignored);
}

bool GameScene::doSurvialGameSave() {
    if (!gameLayer_) {
        platform::systemLogf("GameScene: no level in play: \"%s\" is left as it is", kSurvivalFile);
        return false;
    }
    NSData* archive = NSKeyedArchiver::archivedDataWithRootObject(gameLayer_->save());
    if (!archive) {
        platform::systemLogf("GameScene: the level in progress cannot be archived: \"%s\" is left as it is", kSurvivalFile);
        return false;
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(kSurvivalHeader + archive->length());
    platform::appendLE32(bytes, static_cast<uint32_t>(pack_));
    platform::appendLE32(bytes, static_cast<uint32_t>(level_));
    bytes.insert(bytes.end(), archive->bytes(), archive->bytes() + archive->length());
    std::string error;
    if (platform::writeFileAtomically(survivalFilePath(), bytes.data(), bytes.size(), 0600, &error)) return true;
    platform::systemLogf("GameScene: \"%s\" cannot be written (%s)", kSurvivalFile, error.c_str());
    return false;
}

NSData* GameScene::streetSave(int32_t kind, const WinFailLayerInfos& info) {
    GameLayerSavePack* save = kind == StreetSavePack::kKindInPlay && gameLayer_ ? gameLayer_->save() : nullptr;
    return StreetSavePack::dataWith(pack_, level_, mode_, kind, info, save);
}

void GameScene::toSurvialFirstLevel() { GameDataManager::singleton()->goToFirstSurvialLevel(pack_, level_); }

void GameScene::toSurvialNextLevel() { GameDataManager::singleton()->goToNextSurvialLevel(pack_, level_); }

int32_t GameScene::getSurvialLevelFromPack(int32_t pack, int32_t level) const {
    return GameDataManager::singleton()->survialLevelNumberWith(pack, level);
}

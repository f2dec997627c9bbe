// The owner of a level's result: a classic level's stars (levelStarInfos, a number per level) and a world
// stage's best record (nm_levelStarInfos, {"l", "c", "t"} per stage). See GameDataManager.h.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "GameDataManager.h"

namespace {

// The clamp runs in 64 bits before the cast, so a huge value ends at kMaxStars instead of wrapping
// to a small or negative int32.
int32_t clampStars(int64_t stars) { return static_cast<int32_t>(std::clamp<int64_t>(stars, 0, GameDataManager::kMaxStars)); }
int32_t clampScore(int64_t score) { return static_cast<int32_t>(std::clamp<int64_t>(score, 0, GameDataManager::kMaxScore)); }

// levelStarInfosKey checks no range: level kLevelsPerWorld of pack 0 would share its key with
// level 0 of pack 1. The record methods therefore ask here first.
bool isLevel(int32_t pack, int32_t level) {
    return pack >= 0 && pack < GameSaveInfos::kWorldCount && level >= 0 && level < GameSaveInfos::kLevelsPerWorld;
}

// The running number a record key names ("1" … "250" written plainly), or nullopt.
std::optional<int32_t> runningNumberOfKey(const std::string& key) {
    constexpr int32_t kLast = GameSaveInfos::kWorldCount * GameSaveInfos::kLevelsPerWorld;
    // Three characters at most keep n below 1000, so the loop cannot overflow. The leading zero is
    // refused so that "07" does not name the same stage as "7".
    if (key.empty() || key.size() > 3 || key[0] == '0') return std::nullopt;
    int32_t n = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= kLast ? std::optional<int32_t>(n) : std::nullopt;
}

// A fresh record of a stage within the ranges.
NSMutableDictionary* scoreRecord(int32_t number, int64_t score, int64_t stars) {
    NSMutableDictionary* record = NSMutableDictionary::dictionaryWithCapacity(3);
    ScoreInfo::setLevel(record, number, clampScore(score), clampStars(stars));
    return record;
}

}  // namespace

int32_t GameDataManager::classicStars(int32_t pack, int32_t level) const {
    if (!isLevel(pack, level)) return 0;
    const NSNumber* stored = getStarLevelInfoWithPack(pack, level);
    return stored ? clampStars(stored->intValue()) : 0;
}

bool GameDataManager::recordClassicStars(int32_t pack, int32_t level, int64_t stars) {
    if (!_saveInfo || !isLevel(pack, level)) return false;
    const int32_t earned = clampStars(stars);
    // A level without an entry reads as 0, so a result of 0 stars is never written. With 2 stored,
    // another 2 returns false without a save and a 3 replaces it.
    if (earned <= classicStars(pack, level)) return false;
    if (!_saveInfo->_levelStarInfos) _saveInfo->_levelStarInfos = NSMutableDictionary::dictionary();
    _saveInfo->_levelStarInfos->setObject(NSNumber::numberWithInt(earned), GameSaveInfos::levelStarInfosKey(pack, level));
    saveAll();
    return true;
}

int32_t GameDataManager::worldBestScore(int32_t pack, int32_t level) const {
    const NSDictionary* records = _saveInfo && isLevel(pack, level) ? _saveInfo->_nm_levelStarInfos.get() : nullptr;
    if (!records) return 0;
    return std::max(ScoreInfo::getScore(dynamic_cast<const NSDictionary*>(records->objectForKey(GameSaveInfos::levelStarInfosKey(pack, level)))), 0);
}

// Only a higher score replaces a record: the same score with more stars returns null and leaves
// the old stars in place.
NSDictionary* GameDataManager::recordWorldBest(int32_t pack, int32_t level, int64_t score, int64_t stars) {
    if (!_saveInfo || !isLevel(pack, level)) return nullptr;
    const int32_t earned = clampScore(score);
    if (earned <= worldBestScore(pack, level)) return nullptr;
    const std::string key = GameSaveInfos::levelStarInfosKey(pack, level);
    // isLevel has passed, so the key lies between 1 and the last stage and the optional holds a
    // value; without that check the dereference would be undefined.
    NSMutableDictionary* record = scoreRecord(*runningNumberOfKey(key), earned, stars);
    if (!_saveInfo->_nm_levelStarInfos) _saveInfo->_nm_levelStarInfos = NSMutableDictionary::dictionary();
    _saveInfo->_nm_levelStarInfos->setObject(record, key);
    saveAll();
    return record;
}

bool GameDataManager::mergeServerScores(const NSDictionary* server) {
    if (!_saveInfo || !server || server->count() == 0) return false;
    NSMutableDictionary* local = _saveInfo->_nm_levelStarInfos;
    const bool localEmpty = !local || local->count() == 0;
    if (!local) _saveInfo->_nm_levelStarInfos = local = NSMutableDictionary::dictionary();
    bool upload = false;
    if (!localEmpty)
        for (const auto& [key, value] : local->entries()) {
            const auto* mine = dynamic_cast<const NSDictionary*>(value.get());
            const auto* theirs = dynamic_cast<const NSDictionary*>(server->objectForKey(key));
            // compareWithInfo is negative when its first record has the higher score. A local 500
            // against a server 400 gives -1 and asks for an upload, as does a stage the server
            // lacks.
            if (!theirs || ScoreInfo::compareWithInfo(mine, theirs) < 0) upload = true;
        }
    for (const auto& [key, value] : server->entries()) {
        const auto* theirs = dynamic_cast<const NSDictionary*>(value.get());
        const std::optional<int32_t> number = runningNumberOfKey(key);
        // The number inside the record must agree with its key: an entry "7" whose "l" says 8 is
        // skipped.
        if (!theirs || !number || ScoreInfo::getLevel(theirs) != *number) continue;
        const auto* mine = dynamic_cast<const NSDictionary*>(local->objectForKey(key));
        // On equal scores the local record stays, with its own stars. A taken record is built anew
        // by scoreRecord, which clamps the server's numbers and carries over no other fields.
        if (!mine || ScoreInfo::compareWithInfo(mine, theirs) > 0)
            local->setObject(scoreRecord(*number, ScoreInfo::getScore(theirs), ScoreInfo::getStar(theirs)), key);
    }
    saveAll();
    return upload;
}

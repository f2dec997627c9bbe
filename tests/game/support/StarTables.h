// The record's star tables are read-only views outside their owner (GameDataManager's results) and the save
// reader. A test that lays out a record of its own (a damaged count, a score record the owner would
// refuse, a table built whole) writes a table the way the save reader does: a new table through the
// record's setter, here a copy of the one it holds with one entry set.
//
//   startables::putClassicStars(save, GameSaveInfos::levelStarInfosKey(4, 17), NSNumber::numberWithInt(7));
//   startables::putStageRecord(save, "53", record);
#pragma once

#include <string>

#include "app/GameSaveInfos.h"
#include "support/NSDictionary.h"

namespace startables {

// A copy of a table (nil: an empty one) with `key` set to `value`.
inline NSMutableDictionary* withEntry(const NSDictionary* table, const std::string& key, NSObject* value) {
    NSMutableDictionary* d = NSMutableDictionary::dictionaryWithDictionary(table);
    d->setObject(value, key);
    return d;
}

// A classic level's stars (a number) under its key.
inline void putClassicStars(GameSaveInfos* s, const std::string& key, NSObject* stars) {
    s->setLevelStarInfos(withEntry(s->levelStarInfos(), key, stars));
}

// A world stage's best record ({"l", "c", "t"}, or whatever a test lays out) under its key.
inline void putStageRecord(GameSaveInfos* s, const std::string& key, NSObject* record) {
    s->setNm_levelStarInfos(withEntry(s->nm_levelStarInfos(), key, record));
}

}  // namespace startables

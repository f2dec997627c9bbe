// Feeds arbitrary bytes to the score merge as a deciphered reply of the score database, against a save
// with local records, in a temporary application home. Nothing may crash, hang or leak, and whatever the
// bytes, the merged table holds only records within their bounds (levels 1 … 250, scores ≥ 0, stars
// 0 … 3) and the highest opened level stays within 1 … 75.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/GameDataManager.h"
#include "app/GameSaveInfos.h"
#include "platform/AppFolders.h"
#include "program/AppDelegate.h"
#include "support/NSData.h"
#include "support/NSObject.h"
#include "support/SharedInstances.h"

namespace {

// One home folder for the whole run (in memory where the system offers it: every merge writes the save),
// removed at exit.
void useTemporaryHome() {
    static const std::string* home = [] {
        const std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        auto* made = new std::string(folder + "/obel-fuzz-merge-XXXXXX");
        if (!mkdtemp(made->data())) std::abort();
        platform::setApplicationHomePath(*made);
        unsetenv("OBEL_GAME_SERVER");  // an upload builds its request and sends nothing
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(*home, ec);
        });
        return made;
    }();
    (void)home;
}

// The local table every input meets: one record the server may beat, one it may lose to, one unstarred.
void setLocalRecords(GameSaveInfos* s) {
    NSMutableDictionary* table = NSMutableDictionary::dictionary();
    const int32_t records[][3] = {{3, 1000, 2}, {9, 5, 1}, {40, 70, 0}};
    for (const auto& r : records) {
        NSMutableDictionary* record = NSMutableDictionary::dictionary();
        ScoreInfo::setLevel(record, r[0], r[1], r[2]);
        table->setObject(record, std::to_string(r[0]));
    }
    s->setNm_levelStarInfos(table);
    s->setNm_maxUnlockLevel(10);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    useTemporaryHome();
    {
        AutoreleasePool pool;
        GameDataManager* m = GameDataManager::singleton();
        m->loadAll();
        GameSaveInfos* s = m->saveInfo();
        if (!s) std::abort();
        setLocalRecords(s);
        Ref<AppDelegate> app = obelCreate<AppDelegate>();
        app->didReciveScores(NSData::dataWithBytes(data, size));
        for (const auto& [key, value] : s->nm_levelStarInfos()->entries()) {
            const auto* r = dynamic_cast<const NSDictionary*>(value.get());
            if (!r) std::abort();
            const int32_t level = ScoreInfo::getLevel(r);
            if (level < 1 || level > AppDelegate::kMaxRecordLevel || key != std::to_string(level)) std::abort();
            if (ScoreInfo::getScore(r) < 0 || ScoreInfo::getStar(r) < 0 || ScoreInfo::getStar(r) > 3) std::abort();
        }
        const int32_t opened = s->nm_maxUnlockLevel();
        if (opened != 10 && (opened < 1 || opened > AppDelegate::kMaxOpenedLevel)) std::abort();
    }
    SharedInstances::resetAll();
    return 0;
}

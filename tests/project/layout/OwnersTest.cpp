// The player's gold, lives, props, store orders and level results each have one owner in the game's services
// floor (GameDataManager for gold, orders and the stars and best scores, PropInfo and LifeInfo under it for
// the counts): these tests read
// every source of the game and fail on a line elsewhere that writes one of them directly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kOwnersRoot = OBEL_SOURCE_DIR;

struct Write {
    std::string what;
    std::regex line;
    std::set<std::string> owners;  // files (relative to the source root) allowed to write it
};

const std::vector<Write>& writes() {
    static const std::vector<Write> w = {
        {"the gold", std::regex(R"(\bsetTotalGoldCount\s*\(|\b_totalGoldCount\b)"),
         {"game/app/GameSaveInfos.h", "game/app/GameSaveInfos.cpp", "game/app/GameDataManager.cpp", "game/app/SaveLoad.cpp"}},
        {"a prop count", std::regex(R"(\bset(RiseAgain|Zhadan|Jiguang|Chidouqiu)Count\s*\()"),
         {"game/app/PropInfo.h", "game/app/GameDataManager.cpp", "game/app/SaveLoad.cpp"}},
        {"a prop count", std::regex(R"(propInfo\(\)\s*->\s*(minusProp|addProp3|minusRiseAgain|addRiseAgain3)\s*\()"),
         {"game/app/GameDataManager.cpp"}},
        {"the lives",
         std::regex(R"(lifeInfo\(\)\s*->\s*(setValue|addValue1|addValue5|minusValue|setUnlimited|setUnlimitedTimes)\s*\()"),
         {"game/app/GameDataManager.cpp"}},
        // A level's result: the record's tables of classic stars and world-stage bests, written through their
        // setters, directly, or through a mutable handle taken from the record (readers take a const one).
        {"a level's stars or best score",
         std::regex(R"(\bset(Nm_l|L)evelStarInfos\s*\(|\b_(nm_l|l)evelStarInfos\b|\b(nm_l|l)evelStarInfos\(\)\s*->\s*(setObject|removeObjectForKey|removeAllObjects|addEntriesFromDictionary)\b|NSMutableDictionary\s*\*\s*\w+\s*=[^;]*\b(nm_l|l)evelStarInfos\(\))"),
         {"game/app/GameSaveInfos.h", "game/app/GameSaveInfos.cpp", "game/app/GameDataManagerResults.cpp", "game/app/SaveLoad.cpp"}},
        {"the store orders", std::regex(R"(\bsetPendingOrders\s*\(|pendingOrders\(\)\s*->\s*(setObject|removeObjectForKey|removeAllObjects)\b)"),
         {"game/app/GameSaveInfos.h", "game/app/GameSaveInfos.cpp", "game/app/GameDataManager.cpp", "game/app/SaveLoad.cpp"}},
    };
    return w;
}

// The parts of a line that are code: a line comment goes.
std::string codeOf(const std::string& line) {
    const std::size_t comment = line.find("//");
    return comment == std::string::npos ? line : line.substr(0, comment);
}

// "what" of every write rule the line breaks outside the rule's owners.
std::vector<std::string> writesOutsideOwners(const std::string& file, const std::string& line) {
    std::vector<std::string> found;
    const std::string code = codeOf(line);
    for (const Write& w : writes())
        if (!w.owners.count(file) && std::regex_search(code, w.line)) found.push_back(w.what);
    return found;
}

}  // namespace

TEST(Owners, NoCodeOfTheGameButTheOwnersWritesGoldCountsOrOrders) {
    std::size_t sources = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kOwnersRoot / "game")) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        ++sources;
        const std::string file = fs::relative(entry.path(), kOwnersRoot).string();
        std::ifstream in(entry.path());
        std::string text;
        for (int n = 1; std::getline(in, text); ++n)
            for (const std::string& what : writesOutsideOwners(file, text))
                ADD_FAILURE() << file << ":" << n << " writes " << what << " past its owner: " << text;
    }
    EXPECT_GT(sources, 100u);
}

// The reader must see the writes it looks for, and leave the owners' own calls alone.
TEST(Owners, TheReaderTellsAWriteFromAnOwnersCall) {
    struct Case {
        const char* file;
        const char* line;
        std::vector<std::string> found;
    };
    const Case cases[] = {
        {"game/flow/GameSceneRouting.cpp", "    save->setTotalGoldCount(save->totalGoldCount() + info.gold);", {"the gold"}},
        {"game/map/MapStatusLayer.cpp", "save->_totalGoldCount = 5;", {"the gold"}},
        {"game/meta/X.cpp", "props->setZhadanCount(props->zhadanCount() + 3);", {"a prop count"}},
        {"game/flow/X.cpp", "GameDataManager::getProInfo()->lifeInfo()->addValue5();", {"the lives"}},
        {"game/flow/X.cpp", "s->propInfo()->minusProp(0);", {"a prop count"}},
        {"game/meta/zozedIAPSales.cpp", "save->pendingOrders()->removeObjectForKey(serial);", {"the store orders"}},
        {"game/meta/zozedIAPSales.cpp", "save->setPendingOrders(nullptr);", {"the store orders"}},
        // A write through a handle is seen where the mutable handle is taken.
        {"game/flow/GameSceneRouting.cpp", "    NSMutableDictionary* stars = save->levelStarInfos();", {"a level's stars or best score"}},
        {"game/flow/GameSceneRouting.cpp", "        save->setLevelStarInfos(NSMutableDictionary::dictionary());", {"a level's stars or best score"}},
        {"game/flow/GameWinFailLayer.cpp", "NSMutableDictionary* records = save ? save->nm_levelStarInfos() : nullptr;", {"a level's stars or best score"}},
        {"game/program/AppDelegate.cpp", "        save->setNm_levelStarInfos(server);", {"a level's stars or best score"}},
        {"game/menu/X.cpp", "save->levelStarInfos()->setObject(NSNumber::numberWithInt(3), \"1\");", {"a level's stars or best score"}},
        {"game/map/X.cpp", "s->nm_levelStarInfos()->removeObjectForKey(key);", {"a level's stars or best score"}},
        {"game/street/X.cpp", "info->_levelStarInfos = nullptr;", {"a level's stars or best score"}},
        {"game/app/GameDataManager.cpp", "_saveInfo->_levelStarInfos->setObject(n, key);", {"a level's stars or best score"}},
        // The owners' operations, reads and comments are no writes.
        {"game/flow/GameSceneRouting.cpp", "    manager->recordClassicStars(pack_, level_, info.star);", {}},
        {"game/menu/WorldLayer.cpp", "    NSDictionary* stars = save ? save->levelStarInfos() : nullptr;", {}},
        {"game/map/WorldModeStartLayer.cpp", "const NSDictionary* records = save ? save->nm_levelStarInfos() : nullptr;", {}},
        {"game/map/BigMapLayer.cpp", "save->nm_levelStarInfos()->objectForKey(GameSaveInfos::levelStarInfosKey(pack, level))));", {}},
        {"game/app/GameDataManagerResults.cpp", "_saveInfo->_nm_levelStarInfos->setObject(record, key);", {}},
        {"game/flow/GameSceneRouting.cpp", "    manager->addGold(info.gold);", {}},
        {"game/street/HouseCell.cpp", "if (!data->spendGold(price_)) return;", {}},
        {"game/flow/DaojuLayer.cpp", "return GameDataManager::singleton()->minusProp(kind);", {}},
        {"game/menu/LifeLayer.cpp", "return s ? s->totalGoldCount() : 0;", {}},
        {"game/flow/X.cpp", "GameDataManager::singleton()->setLifeUnlimited();", {}},
        {"game/flow/X.cpp", "// once save->setTotalGoldCount(...) wrote here", {}},
        {"game/app/GameDataManager.cpp", "_saveInfo->_totalGoldCount = gold() - price;", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(writesOutsideOwners(c.file, c.line), c.found) << c.file << ": " << c.line;
}

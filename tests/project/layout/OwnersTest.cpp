// The player's gold, lives, props, store orders and level results each have one owner in the game's services
// floor (GameDataManager for gold, orders and the stars and best scores, PropInfo and LifeInfo under it for
// the counts): these tests read every source of the game and fail on code elsewhere that writes one of them
// directly. The sources are read as statements (comments and the insides of literals gone), so a write
// split over lines is one write, and a handle taken from an owner's accessor (`auto* l = p->lifeInfo();`)
// is followed to the writes made through it in its scope.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kOwnersRoot = OBEL_SOURCE_DIR;

struct Write {
    std::string what;
    std::optional<std::regex> direct;  // spellings that write wherever they stand: setters, fields, a mutable view
    std::string accessors;   // the calls that answer the guarded object ("lifeInfo"), "" for none
    std::string operations;  // what writes through that object, called on the accessor or on a handle of it
    std::set<std::string> owners;  // files (relative to the source root) allowed to write it
    std::vector<std::string> hints;  // a statement holding none of these texts cannot write it (a quick skip)
    // Made from the accessors and the operations: an operation called on the accessor's answer, and a name
    // given that answer (a handle).
    std::optional<std::regex> onAccessor, handleTaken;
};

Write rule(std::string what, std::optional<std::regex> direct, std::string accessors, std::string operations,
           std::set<std::string> owners, std::vector<std::string> hints) {
    Write w{std::move(what), std::move(direct), accessors, operations, std::move(owners), std::move(hints), {}, {}};
    if (!accessors.empty()) {
        w.onAccessor.emplace(R"(\b(?:)" + accessors + R"()\(\)\s*->\s*(?:)" + operations + R"()\s*\()");
        // Of any type (`auto*`, a reference, the class): the answer itself, not a value read from it.
        w.handleTaken.emplace(R"(\b(\w+)\s*=(?!=)[^;]*\b(?:)" + accessors + R"()\(\)(?!\s*(?:->|\.|\[)))");
    }
    return w;
}

const std::vector<Write>& writes() {
    static const std::vector<Write> w = {
        rule("the gold", std::regex(R"(\bsetTotalGoldCount\s*\(|\b_totalGoldCount\b)"), "", "",
             {"game/app/GameSaveInfos.h", "game/app/GameSaveInfos.cpp", "game/app/GameDataManager.cpp", "game/app/SaveLoad.cpp"},
             {"otalGoldCount"}),
        rule("a prop count", std::regex(R"(\bset(RiseAgain|Zhadan|Jiguang|Chidouqiu)Count\s*\()"), "", "",
             {"game/app/PropInfo.h", "game/app/GameDataManager.cpp", "game/app/SaveLoad.cpp"}, {"Count"}),
        rule("a prop count", std::nullopt, "propInfo|getProInfo", "minusProp|addProp3|minusRiseAgain|addRiseAgain3",
             {"game/app/GameDataManager.cpp"}, {"propInfo", "ProInfo"}),
        rule("the lives", std::nullopt, "lifeInfo", "setValue|addValue1|addValue5|minusValue|setUnlimited|setUnlimitedTimes",
             {"game/app/GameDataManager.cpp"}, {"lifeInfo"}),
        // A level's result: the record's tables of classic stars and world-stage bests, written through their
        // setters, directly, or through a mutable handle made from the record's read-only view.
        rule("a level's stars or best score",
             std::regex(R"(\bset(Nm_l|L)evelStarInfos\s*\(|\b_(nm_l|l)evelStarInfos\b|NSMutableDictionary\s*\*\s*\w+\s*=[^;]*\b(nm_l|l)evelStarInfos\(\)|\bconst_cast\s*<[^;]*\b(nm_l|l)evelStarInfos\(\))"),
             "levelStarInfos|nm_levelStarInfos", "setObject|removeObjectForKey|removeAllObjects|addEntriesFromDictionary",
             {"game/app/GameSaveInfos.h", "game/app/GameSaveInfos.cpp", "game/app/GameDataManagerResults.cpp", "game/app/SaveLoad.cpp"},
             {"evelStarInfos"}),
        rule("the store orders", std::regex(R"(\bsetPendingOrders\s*\()"), "pendingOrders", "setObject|removeObjectForKey|removeAllObjects",
             {"game/app/GameSaveInfos.h", "game/app/GameSaveInfos.cpp", "game/app/GameDataManager.cpp", "game/app/SaveLoad.cpp"},
             {"endingOrders"}),
    };
    return w;
}

// A statement of a source: its code from the end of the last one (`;`, `{` or `}`) to its own end, with
// comments, preprocessor lines and what literals hold blanked out (line breaks kept); the line of its first
// character and its depth in braces.
struct Statement {
    std::string code;
    int line = 1;
    int depth = 0;
};

std::vector<Statement> statementsOf(const std::string& source) {
    std::vector<Statement> out;
    Statement now;
    int line = 1, depth = 0;
    bool lineStart = true, started = false;  // started: the statement has a character that is not a space
    const std::size_t n = source.size();
    auto blank = [&](char c) {
        if (c == '\n') ++line;
        now.code += c == '\n' ? '\n' : ' ';
    };
    for (std::size_t i = 0; i < n; ++i) {
        const char c = source[i];
        const char next = i + 1 < n ? source[i + 1] : '\0';
        const bool space = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (lineStart && c == '#') {  // a preprocessor line, with its continuations
            for (; i < n && !(source[i] == '\n' && source[i - 1] != '\\'); ++i) blank(source[i]);
            --i;
            continue;
        }
        lineStart = c == '\n' || (lineStart && space);
        if (c == '/' && next == '/') {
            while (i + 1 < n && source[i + 1] != '\n') ++i;
            continue;
        }
        if (c == '/' && next == '*') {
            for (i += 2; i + 1 < n && !(source[i] == '*' && source[i + 1] == '/'); ++i) blank(source[i]);
            ++i;
            continue;
        }
        if (!space && !started) {
            now.code.clear();  // the statement starts on the line of its first character
            now.line = line;
            started = true;
        }
        const bool digitSeparator = c == '\'' && i > 0 && std::isalnum(static_cast<unsigned char>(source[i - 1]));
        if (c == '"' || (c == '\'' && !digitSeparator)) {
            std::string close(1, c);
            std::size_t j = i + 1;
            if (c == '"' && i > 0 && source[i - 1] == 'R') {  // R"delimiter( … )delimiter"
                const std::size_t open = source.find('(', i);
                if (open != std::string::npos) close = ")" + source.substr(i + 1, open - i - 1) + "\"", j = open + 1;
            }
            now.code += c;  // the quotes stay, what they hold goes
            for (; j < n && source.compare(j, close.size(), close) != 0; ++j) {
                if (source[j] == '\\' && close.size() == 1 && j + 1 < n) blank(source[j++]);
                blank(source[j]);
            }
            now.code += c;
            i = std::min(j + close.size(), n) - 1;
            continue;
        }
        if (c == ';' || c == '{' || c == '}') {
            now.depth = depth;
            out.push_back(std::move(now));
            depth = c == '{' ? depth + 1 : c == '}' ? std::max(depth - 1, 0) : depth;
            now = Statement{"", line, depth};
            started = false;
            continue;
        }
        if (c == '\n') ++line;
        now.code += c;
    }
    now.depth = depth;
    out.push_back(std::move(now));
    return out;
}

struct Found {
    int line = 0;
    std::string what;
    bool operator==(const Found&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Found& f) { return os << f.what << " at line " << f.line; }

// Every write of a source outside its rule's owners, with the line where its spelling starts.
std::vector<Found> writesOutsideOwners(const std::string& file, const std::string& source) {
    struct Handle {
        std::string name;
        std::regex writeThrough;
        int depth;
        const Write* of;
    };
    std::vector<Found> found;
    std::vector<Handle> handles;
    for (const Statement& st : statementsOf(source)) {
        const std::string& code = st.code;
        auto seen = [&](const std::regex& spelling, const Write& w) {
            std::smatch m;
            if (!std::regex_search(code, m, spelling)) return;
            found.push_back({st.line + static_cast<int>(std::count(code.begin(), code.begin() + m.position(0), '\n')), w.what});
        };
        // A handle lives to the end of the braces it was taken in.
        std::erase_if(handles, [&](const Handle& h) { return h.depth > st.depth; });
        for (const Write& w : writes()) {
            if (w.owners.count(file)) continue;
            const bool hinted = std::any_of(w.hints.begin(), w.hints.end(), [&](const std::string& h) { return code.find(h) != std::string::npos; });
            if (hinted && w.direct) seen(*w.direct, w);
            if (!w.onAccessor) continue;
            if (hinted) seen(*w.onAccessor, w);
            // A handle taken in this statement already counts in it (`if (auto* l = p->lifeInfo()) l->…`).
            for (auto it = std::sregex_iterator(code.begin(), code.end(), *w.handleTaken); hinted && it != std::sregex_iterator(); ++it)
                handles.push_back({(*it)[1].str(), std::regex(R"(\b)" + (*it)[1].str() + R"(\s*(?:->|\.)\s*(?:)" + w.operations + R"()\s*\()"),
                                   st.depth, &w});
            for (const Handle& h : handles)
                if (h.of == &w && code.find(h.name) != std::string::npos) seen(h.writeThrough, w);
        }
    }
    return found;
}

// What a source writes past its owners, without the lines.
std::vector<std::string> whatIsWritten(const std::string& file, const std::string& source) {
    std::vector<std::string> out;
    for (const Found& f : writesOutsideOwners(file, source)) out.push_back(f.what);
    return out;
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
        const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> lines;
        for (std::size_t from = 0; from <= source.size();) {
            const std::size_t end = std::min(source.find('\n', from), source.size());
            lines.push_back(source.substr(from, end - from));
            from = end + 1;
        }
        for (const Found& f : writesOutsideOwners(file, source))
            ADD_FAILURE() << file << ":" << f.line << " writes " << f.what << " past its owner: " << lines.at(f.line - 1);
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
        {"game/flow/X.cpp", "GameDataManager::getProInfo()->addProp3(1);", {"a prop count"}},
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
        {"game/menu/X.cpp", "auto* d = const_cast<NSMutableDictionary*>(save->levelStarInfos());", {"a level's stars or best score"}},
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
    for (const Case& c : cases) EXPECT_EQ(whatIsWritten(c.file, c.line), c.found) << c.file << ": " << c.line;
}

// A write is one however its statement is laid out over lines, and a handle taken from an owner's accessor
// writes wherever it is used in its scope: the write's line is where its spelling starts.
TEST(Owners, TheReaderFollowsAWriteOverLinesAndThroughAHandle) {
    const std::string stars = "a level's stars or best score", lives = "the lives", orders = "the store orders",
                      props = "a prop count", gold = "the gold";
    struct Case {
        const char* what;
        std::string source;
        std::vector<Found> found;
    };
    const Case cases[] = {
        {"a star write split before the arrow", "void f(GameSaveInfos* save) {\n    save->levelStarInfos()\n        ->setObject(n, key);\n}",
         {{2, stars}}},
        {"a star write split after the arrow", "s->nm_levelStarInfos()->\n    removeObjectForKey(key);", {{1, stars}}},
        {"a gold setter split before its parenthesis", "int x = 1;\nsave->setTotalGoldCount\n    (save->totalGoldCount() + 5);", {{2, gold}}},
        {"a mutable view's declaration split", "NSMutableDictionary*\n    records = save->nm_levelStarInfos();", {{1, stars}}},
        {"an auto* handle of the lives", "void f() {\n    auto* life = GameDataManager::getProInfo()->lifeInfo();\n    if (life) life->addValue5();\n}",
         {{3, lives}}},
        {"an auto* handle of the orders", "auto* pending = save->pendingOrders();\npending->removeObjectForKey(serial);", {{2, orders}}},
        {"an auto* handle of the stars", "auto* table = save ? save->levelStarInfos() : nullptr;\nif (table)\n    table->removeAllObjects();",
         {{3, stars}}},
        {"a handle of the props by its class", "PropInfo* p = GameDataManager::getProInfo();\nif (p) p->minusProp(0);", {{2, props}}},
        {"a handle of the stars made mutable", "auto* d = const_cast<NSMutableDictionary*>(save->levelStarInfos());\nd->setObject(n, key);",
         {{1, stars}, {2, stars}}},
        {"a handle taken in its condition", "if (LifeInfo* l = p->lifeInfo()) l->minusValue();", {{1, lives}}},
        {"a reference handle", "auto& pending = *save->pendingOrders();\npending.setObject(id, serial);", {{2, orders}}},
        {"a handle used in a lambda below it", "LifeInfo* l = p->lifeInfo();\nafter(this, 1, [l] {\n    l->setUnlimited();\n});", {{3, lives}}},
        // No writes: reads through a handle, a value read from the accessor, a name used again after the
        // handle's scope ended, comments and what texts hold; the owner's own file.
        {"a handle only read", "LifeInfo* l = p ? p->lifeInfo() : nullptr;\nif (l) l->comput();\nreturn l->value();", {}},
        {"a value read from the accessor", "const int n = s->lifeInfo()->value();\nslider->setValue(n);", {}},
        {"a name used again in another function",
         "int a() {\n    LifeInfo* l = lifeInfo();\n    return l->value();\n}\nvoid b(CCControlSlider* l) {\n    l->setValue(3);\n}", {}},
        {"comments and texts",
         "/* save->setTotalGoldCount(1);\n   s->lifeInfo()->addValue5(); */\nlog(\"setTotalGoldCount(\");\n"
         "const char* t = R\"x(s->pendingOrders()->removeAllObjects())x\";\nchar q = '\"'; int big = 1'000;",
         {}},
    };
    for (const Case& c : cases) EXPECT_EQ(writesOutsideOwners("game/menu/X.cpp", c.source), c.found) << c.what;
    // The same spellings in the owner's file are its own.
    EXPECT_TRUE(writesOutsideOwners("game/app/GameDataManager.cpp", "auto* life = getProInfo()->lifeInfo();\nlife->addValue5();").empty());
    // After a text, a comment and a preprocessor line over lines, the write's line is still its own.
    EXPECT_EQ(writesOutsideOwners("game/menu/X.cpp", "#define A \\\n  1\n/* a\n b */ const char* t = \"x\\\ny\";\ns->setTotalGoldCount(0);"),
              (std::vector<Found>{{6, gold}}));
}

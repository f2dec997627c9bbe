// The folders are the layers: platform, engine, overlay, common library, game (its services floor `app/`
// at the bottom, start-up and routing in `program/` on top). A layer includes only layers below it; these
// tests read every quoted include line of the sources and resolve it the way the build's include folders do.
//
// Inside the game the folders are floors, bottom to top:
//   app      the services and the player's record;
//   ui       the interface bases and shared actions;
//   anim     the keyframe animations;
//   play     the level controller and what it owns, the mode overlays included; it reaches the scene that
//            holds it through one interface it defines (`LevelScene`), never through the level scene's folder;
//   flow     the level scene, its pop-ups and end screens;
//   meta, menu, map, street
//            the screens, in that order: the store, bulletins, friends and sharing pop-ups first, then the
//            menus, whose shared pieces the map and the street show;
//   program  start-up and the routes between scenes;
//   harness  the play harness, which drives the whole program from outside.
// A floor includes only itself and the floors below it. A lower floor reaches a higher one only through a
// hook or delegate interface it defines itself: a scene reaches another scene only through the routes the
// program hands in (no scene's header is included outside its folder but by the program and the harness),
// and a child reaches its parent through a named delegate interface, never by casting it to a scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kSourceRoot = OBEL_SOURCE_DIR;

// The include folders of the libraries, in the order the compiler searches them after the file's own folder.
const std::vector<fs::path> kIncludeRoots = {kSourceRoot, kSourceRoot / "engine", kSourceRoot / "CommonLibs",
                                             kSourceRoot / "game"};

struct Include {
    fs::path from;  // relative to the source root
    std::string written;
    int line = 0;
    fs::path resolved;                 // relative to the source root; empty when nothing of ours matches
    std::vector<fs::path> candidates;  // every include folder that holds the name
};

std::vector<Include> includesBelow(const std::string& folder) {
    static const std::regex kLine(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<Include> found;
    for (const auto& entry : fs::recursive_directory_iterator(kSourceRoot / folder)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".c")) continue;
        std::ifstream in(entry.path());
        std::string text;
        for (int n = 1; std::getline(in, text); ++n) {
            std::smatch m;
            if (!std::regex_search(text, m, kLine)) continue;
            Include inc;
            inc.from = fs::relative(entry.path(), kSourceRoot);
            inc.written = m[1];
            inc.line = n;
            const fs::path beside = entry.path().parent_path() / inc.written;
            for (const fs::path& root : kIncludeRoots)
                if (fs::is_regular_file(root / inc.written)) inc.candidates.push_back(fs::relative(root / inc.written, kSourceRoot));
            if (fs::is_regular_file(beside))
                inc.resolved = fs::relative(fs::canonical(beside), kSourceRoot);
            else if (!inc.candidates.empty())
                inc.resolved = inc.candidates.front();
            found.push_back(inc);
        }
    }
    return found;
}

// The layer of a file: its top folder, and for the game its folder below game/.
std::string layerOf(const fs::path& file) {
    auto it = file.begin();
    if (it == file.end()) return "";
    std::string top = it->string();
    if (top == "game" && ++it != file.end() && std::next(it) != file.end()) return "game/" + it->string();
    return top;
}

std::string where(const Include& inc) { return inc.from.string() + ":" + std::to_string(inc.line) + " includes \"" + inc.written + "\""; }

}  // namespace

// What each layer may include besides itself (system headers are not ours and are not read here).
TEST(Layering, EveryLayerIncludesOnlyTheLayersBelowIt) {
    const std::map<std::string, std::set<std::string>> allowed = {
        {"platform", {}},
        {"engine", {"platform"}},
        {"overlay", {"platform", "engine"}},
        {"CommonLibs", {"platform", "engine", "overlay"}},
    };
    for (const auto& [layer, below] : allowed) {
        const auto includes = includesBelow(layer);
        ASSERT_FALSE(includes.empty()) << layer;
        for (const Include& inc : includes) {
            if (inc.resolved.empty()) continue;  // a library's own header (<…> written as "…") is not ours
            const std::string to = layerOf(inc.resolved);
            EXPECT_TRUE(to == layer || below.count(to)) << where(inc) << " from layer " << to;
        }
    }
}

TEST(Layering, TheGamesServicesFloorAndItsRoofStayApart) {
    for (const Include& inc : includesBelow("game")) {
        if (inc.resolved.empty()) continue;
        const std::string from = layerOf(inc.from), to = layerOf(inc.resolved);
        // The services floor reaches no other folder of the game.
        if (from == "game/app") EXPECT_TRUE(to == "game/app" || to.rfind("game/", 0) != 0) << where(inc);
        // Start-up and routing are the roof: only they and the program's entry point include them.
        if (to == "game/program") EXPECT_TRUE(from == "game/program" || inc.from == "game/main.cpp") << where(inc);
        // The harness drives the program from outside: only the program includes it.
        if (to == "game/harness") EXPECT_TRUE(from == "game/harness" || from == "game/program") << where(inc);
    }
}

// A name two include folders both hold resolves by the order of the folders, which is how a director header
// and a platform header once looked alike.
TEST(Layering, NoIncludeNameResolvesInTwoFolders) {
    for (const std::string layer : {"platform", "engine", "overlay", "CommonLibs", "game", "tools"})
        for (const Include& inc : includesBelow(layer))
            EXPECT_LE(inc.candidates.size(), 1u) << where(inc) << ": " << inc.candidates.front() << " and " << inc.candidates.back();
}

// The checks above must see the faults they look for.
TEST(Layering, TheResolverFindsTheLayerOfAnInclude) {
    EXPECT_EQ(layerOf("engine/nodes/CCNode.h"), "engine");
    EXPECT_EQ(layerOf("game/program/AppDelegate.h"), "game/program");
    EXPECT_EQ(layerOf("game/main.cpp"), "game");
    bool sawDirector = false, sawPlatform = false;
    for (const Include& inc : includesBelow("engine")) {
        if (inc.written == "director/CCDirector.h") sawDirector = inc.resolved == fs::path("engine/director/CCDirector.h");
        if (inc.written == "platform/GL.h") sawPlatform = inc.resolved == fs::path("platform/GL.h");
    }
    EXPECT_TRUE(sawDirector);
    EXPECT_TRUE(sawPlatform);
}

namespace {

const std::vector<std::string> kGameFloors = {"app",  "ui",   "anim", "play",    "flow",
                                              "meta", "menu", "map",  "street",  "program", "harness"};

// The floor of a game folder ("game/play" → 3); -1 for a file of no floor (the program's entry point).
int floorOf(const std::string& layer) {
    for (std::size_t i = 0; i < kGameFloors.size(); ++i)
        if (layer == "game/" + kGameFloors[i]) return static_cast<int>(i);
    return -1;
}

// Includes that still run up a floor, each named by the including file and the header as written. They are
// known and to be undone; the list only shrinks (a listed include that is gone fails too, so it leaves the
// list with its fix).
const std::set<std::pair<std::string, std::string>> kKnownUpwardIncludes = {
    // The level's pause and end screens open the screens' pop-ups (lives, help, the stage start, sharing).
    {"game/flow/GamePauseLayer.cpp", "menu/HelpLayer.h"},
    {"game/flow/GamePauseLayer.cpp", "menu/LifeLayer.h"},
    {"game/flow/GamePauseLayer.cpp", "meta/SinaMenu.h"},
    {"game/flow/GameWinFailLayer.cpp", "map/MapStatusLayer.h"},
    {"game/flow/GameWinFailLayer.cpp", "map/WorldModeStartLayer.h"},
    {"game/flow/GameWinFailLayer.cpp", "menu/LifeLayer.h"},
    {"game/flow/GameWinFailLayer.cpp", "meta/BulletinLoadingLayer.h"},
    {"game/flow/GameWinFailLayer.cpp", "meta/FaceBook.h"},
    {"game/flow/GameWinFailLayer.cpp", "meta/SinaMenu.h"},
    {"game/flow/GameWinFailLayer.h", "meta/KXScoredb.h"},
    {"game/flow/HelpLifeLayer.cpp", "meta/zozedIAPSales.h"},
    {"game/flow/WorldLayerBuyPropLayer.cpp", "meta/zozedIAPSales.h"},
    // The start-up reads the harness's options and hands it the program.
    {"game/program/LaunchOptions.h", "harness/HarnessOptions.h"},
    {"game/program/ObelProgram.cpp", "harness/Harness.h"},
    {"game/program/ObelProgram.cpp", "harness/HouseHost.h"},
    {"game/program/ObelProgram.cpp", "harness/LivesHost.h"},
};

// The scenes' own headers: a scene reaches another only through the routes the program hands in.
const std::set<std::string> kSceneHeaders = {"game/flow/GameScene.h", "game/menu/MenuScene.h", "game/map/BigMapScene.h",
                                             "game/street/StreetScene.h"};

// The sources of a folder with their text, relative to the source root.
std::vector<std::pair<fs::path, std::string>> sourcesBelow(const std::string& folder) {
    std::vector<std::pair<fs::path, std::string>> found;
    for (const auto& entry : fs::recursive_directory_iterator(kSourceRoot / folder)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        std::ifstream in(entry.path());
        found.emplace_back(fs::relative(entry.path(), kSourceRoot),
                           std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    return found;
}

// A cast of a parent (or a parent's parent) to one of the scenes.
const std::regex kParentToSceneCast(R"(dynamic_cast<\s*(GameScene|MenuScene|BigMapScene|StreetScene)\s*\*\s*>\s*\(([^;]*parent\(\)))");

}  // namespace

TEST(Layering, EveryGameFloorIncludesOnlyItselfAndTheFloorsBelow) {
    std::set<std::pair<std::string, std::string>> knownSeen;
    for (const Include& inc : includesBelow("game")) {
        if (inc.resolved.empty()) continue;
        const std::string from = layerOf(inc.from), to = layerOf(inc.resolved);
        if (to.rfind("game/", 0) != 0 || from == to) continue;
        const int fromFloor = floorOf(from), toFloor = floorOf(to);
        ASSERT_GE(toFloor, 0) << where(inc) << ": " << to << " is no floor of the game: name its place in the order";
        if (inc.from == "game/main.cpp") continue;  // the program's entry point stands on top of every floor
        ASSERT_GE(fromFloor, 0) << where(inc) << ": " << from << " is no floor of the game: name its place in the order";
        if (toFloor < fromFloor) continue;
        const std::pair<std::string, std::string> key(inc.from.string(), inc.written);
        if (kKnownUpwardIncludes.count(key)) {
            knownSeen.insert(key);
            continue;
        }
        ADD_FAILURE() << where(inc) << ": " << from << " is below " << to;
    }
    for (const auto& known : kKnownUpwardIncludes)
        EXPECT_TRUE(knownSeen.count(known)) << known.first << " no longer includes \"" << known.second
                                            << "\": take it off the known upward includes";
}

TEST(Layering, AScenesHeaderIsIncludedOnlyByItsFolderTheProgramAndTheHarness) {
    for (const Include& inc : includesBelow("game")) {
        if (!kSceneHeaders.count(inc.resolved.string())) continue;
        const std::string from = layerOf(inc.from);
        EXPECT_TRUE(from == layerOf(inc.resolved) || from == "game/program" || from == "game/harness" ||
                    inc.from == "game/main.cpp")
            << where(inc) << ": reach another scene through the routes the program hands in";
    }
}

// A child finds its parent through the interface the child defines (`…Parent`, `LevelScene`), so a layer
// names no scene.
TEST(Layering, NoChildCastsItsParentToAScene) {
    for (const auto& [file, text] : sourcesBelow("game")) {
        if (layerOf(file) == "game/harness") continue;  // the harness inspects the running scenes from outside
        for (auto it = std::sregex_iterator(text.begin(), text.end(), kParentToSceneCast); it != std::sregex_iterator(); ++it)
            ADD_FAILURE() << file.string() << " casts its parent to " << (*it)[1] << ": define a named parent interface";
    }
}

// The floors' checks must see what they look for.
TEST(Layering, TheFloorsOfTheGameAreInOrder) {
    EXPECT_EQ(floorOf("game/app"), 0);
    EXPECT_LT(floorOf("game/anim"), floorOf("game/play"));
    EXPECT_LT(floorOf("game/play"), floorOf("game/flow"));
    EXPECT_LT(floorOf("game/flow"), floorOf("game/meta"));
    EXPECT_LT(floorOf("game/street"), floorOf("game/program"));
    EXPECT_EQ(floorOf("game/harness"), static_cast<int>(kGameFloors.size()) - 1);
    EXPECT_EQ(floorOf("game"), -1);
    EXPECT_EQ(floorOf("game/nowhere"), -1);
    // The cast check sees a child's cast of its parent and of its parent's parent, and not a cast to an
    // interface.
    EXPECT_TRUE(std::regex_search(std::string("if (auto* hub = dynamic_cast<MenuScene*>(parent())) hub->x();"), kParentToSceneCast));
    EXPECT_TRUE(std::regex_search(std::string("return dynamic_cast<GameScene*>(parent() ? parent()->parent() : nullptr);"),
                                  kParentToSceneCast));
    EXPECT_FALSE(std::regex_search(std::string("return dynamic_cast<LevelScene*>(parent() ? parent()->parent() : nullptr);"),
                                   kParentToSceneCast));
    EXPECT_FALSE(std::regex_search(std::string("auto* s = dynamic_cast<GameScene*>(director->runningScene());"), kParentToSceneCast));
    // Every folder of the game has its floor.
    for (const auto& entry : fs::directory_iterator(kSourceRoot / "game"))
        if (entry.is_directory()) EXPECT_GE(floorOf("game/" + entry.path().filename().string()), 0) << entry.path();
}

// The content kit's rooms, bottom to top, each with the rooms it may include besides itself. A room never
// includes a room that includes it: the picture basics know no painter, the painters know no bundle step.
namespace {

const fs::path kKitRoot = kSourceRoot / "tools" / "content" / "kit";

const std::map<std::string, std::set<std::string>> kKitRooms = {
    {"util", {}},                                                   // hashing, writing outputs, the manifest
    {"draw", {"util"}},                                             // pictures, the shapes library, sheets
    {"sound", {"util"}},                                            // synthesis, music, loudness
    {"levels", {"util", "draw"}},                                   // level generation, traps, the world map
    {"art", {"util", "draw", "levels"}},                            // the painters and their dispatcher
    {"bundle", {"util", "draw", "sound", "levels", "art"}},         // bundle data, animations, the movie
    {"checks", {"util", "draw", "sound", "levels", "art", "bundle"}},  // colour and screen checks
};

bool kitRoomMayInclude(const std::string& from, const std::string& to) {
    auto room = kKitRooms.find(from);
    return room != kKitRooms.end() && kKitRooms.count(to) && (from == to || room->second.count(to));
}

// A kit source's room: its folder right under the kit ("" for a file of no folder).
std::string kitRoomOf(const fs::path& fromKit) { return std::next(fromKit.begin()) == fromKit.end() ? "" : fromKit.begin()->string(); }

struct KitInclude {
    fs::path from;      // relative to the kit
    std::string written;
    int line = 0;
    fs::path resolved;  // relative to the kit; empty when the name is not the kit's
    bool alsoOutside = false;  // the name is a file under another include folder too
};

std::vector<KitInclude> kitIncludes() {
    static const std::regex kLine(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<KitInclude> found;
    for (const auto& entry : fs::recursive_directory_iterator(kKitRoot)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        std::ifstream in(entry.path());
        std::string text;
        for (int n = 1; std::getline(in, text); ++n) {
            std::smatch m;
            if (!std::regex_search(text, m, kLine)) continue;
            KitInclude inc;
            inc.from = fs::relative(entry.path(), kKitRoot);
            inc.written = m[1];
            inc.line = n;
            const fs::path beside = entry.path().parent_path() / inc.written;
            if (fs::is_regular_file(beside)) inc.resolved = fs::relative(fs::canonical(beside), kKitRoot);
            else if (fs::is_regular_file(kKitRoot / inc.written)) inc.resolved = inc.written;
            for (const fs::path& root : kIncludeRoots) inc.alsoOutside = inc.alsoOutside || fs::is_regular_file(root / inc.written);
            found.push_back(inc);
        }
    }
    return found;
}

std::string kitWhere(const KitInclude& inc) {
    return "tools/content/kit/" + inc.from.string() + ":" + std::to_string(inc.line) + " includes \"" + inc.written + "\"";
}

}  // namespace

TEST(Layering, EveryKitRoomIncludesOnlyItselfAndTheRoomsBelow) {
    const auto includes = kitIncludes();
    ASSERT_FALSE(includes.empty());
    for (const auto& entry : fs::recursive_directory_iterator(kKitRoot)) {
        if (!entry.is_regular_file()) continue;
        EXPECT_TRUE(kKitRooms.count(kitRoomOf(fs::relative(entry.path(), kKitRoot))))
            << entry.path() << " is in no room of the kit: name its place in the order";
    }
    for (const KitInclude& inc : includes) {
        if (inc.resolved.empty()) continue;  // the game's, the engine's or a library's header
        const std::string from = kitRoomOf(inc.from), to = kitRoomOf(inc.resolved);
        EXPECT_TRUE(kitRoomMayInclude(from, to)) << kitWhere(inc) << ": " << from << " is below " << to;
    }
}

// A kit header is named from the kit's folder ("draw/Draw.h"), which the compiler searches beside the
// engine's and the game's: a name both hold would pick one by the order of the folders.
TEST(Layering, NoKitIncludeNameResolvesInTwoFolders) {
    for (const KitInclude& inc : kitIncludes()) {
        EXPECT_FALSE(!inc.resolved.empty() && inc.alsoOutside) << kitWhere(inc) << " names a file of the kit and one outside it";
    }
}

// The rooms' checks must see what they look for.
TEST(Layering, TheKitsRoomsAreInOrder) {
    EXPECT_TRUE(kitRoomMayInclude("art", "draw"));
    EXPECT_TRUE(kitRoomMayInclude("art", "art"));
    EXPECT_TRUE(kitRoomMayInclude("bundle", "sound"));
    EXPECT_FALSE(kitRoomMayInclude("draw", "art"));
    EXPECT_FALSE(kitRoomMayInclude("util", "draw"));
    EXPECT_FALSE(kitRoomMayInclude("sound", "levels"));
    EXPECT_FALSE(kitRoomMayInclude("levels", "art"));
    EXPECT_FALSE(kitRoomMayInclude("art", "bundle"));
    EXPECT_FALSE(kitRoomMayInclude("", "util"));
    EXPECT_FALSE(kitRoomMayInclude("art", "nowhere"));
    EXPECT_EQ(kitRoomOf("draw/Draw.h"), "draw");
    EXPECT_EQ(kitRoomOf("Draw.h"), "");
    bool sawDraw = false, sawEngine = false;
    for (const KitInclude& inc : kitIncludes()) {
        if (inc.from == fs::path("art/Art.cpp") && inc.written == "draw/Draw.h") sawDraw = inc.resolved == fs::path("draw/Draw.h");
        if (inc.from == fs::path("draw/Picture.cpp") && inc.written == "platform/RasterImage.h") sawEngine = inc.resolved.empty();
    }
    EXPECT_TRUE(sawDraw);
    EXPECT_TRUE(sawEngine);
}

// The folders are the layers: platform, engine, overlay, common library, game (its services floor `app/`
// at the bottom, start-up and routing in `program/`, the play harness and the program's entry point in
// `harness/` on top). A layer includes only layers below it; these tests read every quoted include line of
// the sources and resolve it the way the build's include folders do.
//
// Inside the game the folders are floors, bottom to top:
//   app      the services and the player's record (the score database client among them);
//   ui       the interface bases and shared actions;
//   anim     the keyframe animations;
//   play     the level controller and what it owns, the mode overlays included; it reaches the scene that
//            holds it through one interface it defines (`GameLayerParent`), never through the level scene's folder;
//   flow     the level scene, its pop-ups and end screens; the screens' pop-ups they open (lives, help, the
//            stage start, sharing, the store) come through the makers it defines (`flow/LevelScreens.h`);
//   meta, menu, map, street
//            the screens, in that order: the store, bulletins, friends and sharing pop-ups first, then the
//            menus, whose shared pieces the map and the street show;
//   program  start-up and the routes between scenes;
//   harness  the play harness and the program's entry point (`obelMain`), which compose the program with
//            the harness and drive it from outside.
// A floor includes only itself and the floors below it. A lower floor reaches a higher one only through a
// hook or delegate interface it defines itself: a scene reaches another scene only through the routes the
// program hands in (no scene's header is included outside its folder but by the program and the harness),
// and a child reaches its parent through a named delegate interface, never by casting it (or any ancestor)
// to a scene: only the program and the harness cast to a scene at all. The program is included only by itself and the harness, the harness only by itself and `game/main.cpp`.
//
// Every rule is a function that answers why an include (or a source's text) breaks it; the tests run them
// over the tree, and `EveryRuleSeesAPlantedFault` plants one offending include of each rule (and one that
// keeps it) in a scratch tree, so a rule that stops seeing its faults turns red.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path kSourceRoot = OBEL_SOURCE_DIR;

// The include folders of the libraries, in the order the compiler searches them after the file's own folder.
const std::vector<fs::path> kIncludeRoots = {kSourceRoot, kSourceRoot / "engine", kSourceRoot / "CommonLibs",
                                             kSourceRoot / "game"};

struct Include {
    fs::path from;  // relative to the tree's root
    std::string written;
    int line = 0;
    fs::path resolved;                 // relative to the source root; empty when nothing of ours matches
    std::vector<fs::path> candidates;  // every include folder that holds the name
};

// The quoted includes of the sources below `folder` of the tree at `root` (the source tree, or a scratch
// tree laid out like it), resolved against the file's own folder and then the source tree's include folders.
std::vector<Include> includesBelow(const std::string& folder, const fs::path& root = kSourceRoot) {
    static const std::regex kLine(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<Include> found;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".c")) continue;
        std::ifstream in(entry.path());
        std::string text;
        for (int n = 1; std::getline(in, text); ++n) {
            std::smatch m;
            if (!std::regex_search(text, m, kLine)) continue;
            Include inc;
            inc.from = fs::relative(entry.path(), root);
            inc.written = m[1];
            inc.line = n;
            const fs::path beside = entry.path().parent_path() / inc.written;
            for (const fs::path& includeRoot : kIncludeRoots)
                if (fs::is_regular_file(includeRoot / inc.written))
                    inc.candidates.push_back(fs::relative(includeRoot / inc.written, kSourceRoot));
            if (fs::is_regular_file(beside))
                inc.resolved = fs::relative(fs::canonical(beside), root);
            else if (!inc.candidates.empty())
                inc.resolved = inc.candidates.front();
            found.push_back(inc);
        }
    }
    return found;
}

// The sources of a folder with their text, relative to the tree's root.
std::vector<std::pair<fs::path, std::string>> sourcesBelow(const std::string& folder, const fs::path& root = kSourceRoot) {
    std::vector<std::pair<fs::path, std::string>> found;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        std::ifstream in(entry.path());
        found.emplace_back(fs::relative(entry.path(), root),
                           std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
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

bool isInGame(const std::string& layer) { return layer.rfind("game/", 0) == 0; }

const fs::path kEntryPoint = "game/main.cpp";

const std::vector<std::string> kGameFloors = {"app",  "ui",   "anim", "play",    "flow",
                                              "meta", "menu", "map",  "street",  "program", "harness"};

// The floor of a game folder ("game/play" → 3); -1 for a file of no floor (the program's entry point).
int floorOf(const std::string& layer) {
    for (std::size_t i = 0; i < kGameFloors.size(); ++i)
        if (layer == "game/" + kGameFloors[i]) return static_cast<int>(i);
    return -1;
}

// The scenes' own headers: a scene reaches another only through the routes the program hands in.
const std::set<std::string> kSceneHeaders = {"game/flow/GameScene.h", "game/menu/MenuScene.h", "game/map/BigMapScene.h",
                                             "game/street/StreetScene.h"};

// The texts of the game's sources below a tree (the source tree, or a scratch tree laid out like it).
std::vector<std::string> gameTextsBelow(const fs::path& root) {
    std::vector<std::string> texts;
    if (!fs::is_directory(root / "game")) return texts;
    for (const auto& entry : fs::recursive_directory_iterator(root / "game")) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        std::ifstream in(entry.path());
        texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return texts;
}

// The class a written type names: `const`, pointers, references, template arguments and namespaces gone
// ("GameScene const*", "::GameScene&", "const GameScene *" → "GameScene").
std::string classOfType(const std::string& type) {
    static const std::regex kWords(R"(\b(?:const|volatile|struct|class|typename)\b|[\s*&])");
    std::string name = std::regex_replace(type, kWords, "");
    name = name.substr(0, name.find('<'));
    const std::size_t scope = name.rfind("::");
    return scope == std::string::npos ? name : name.substr(scope + 2);
}

// A named cast (`dynamic_cast<T>`, `static_cast`, `reinterpret_cast`) with the type it names, and the C
// form: a parenthesised type before what it converts, not a parameter list before `override`, `const`, a
// body or an initialiser.
const std::regex kNamedCast(R"(\b(?:dynamic|static|reinterpret)_cast\s*<([^<>;]*(?:<[^<>;]*>[^<>;]*)*)>)");
const std::regex kCStyleCast(
    R"(\(\s*((?:const\s+)?(?:\w+\s*::\s*)*\w+(?:\s+const)?\s*[*&]+\s*)\)\s*(?!override\b|const\b|noexcept\b|final\b|->)[A-Za-z_(*&])");

// The names a tree gives other types (`using Hub = MenuScene;`, `typedef GameScene* LevelPtr;`), each with
// the class it names and whether it names a pointer or a reference to it.
struct Alias {
    std::string of;
    bool pointer = false;
};
using AliasMap = std::map<std::string, Alias>;
void addAliases(const std::string& text, AliasMap& aliases) {
    static const std::regex kUsing(R"(\busing\s+(\w+)\s*=\s*([^;(){}]+);)");
    static const std::regex kTypedef(R"(\btypedef\s+([^;(){}]+?)\s*\b(\w+)\s*;)");
    for (auto a = std::sregex_iterator(text.begin(), text.end(), kUsing); a != std::sregex_iterator(); ++a)
        aliases[(*a)[1]] = {classOfType((*a)[2]), (*a)[2].str().find_first_of("*&") != std::string::npos};
    for (auto a = std::sregex_iterator(text.begin(), text.end(), kTypedef); a != std::sregex_iterator(); ++a)
        aliases[(*a)[2]] = {classOfType((*a)[1]), (*a)[1].str().find_first_of("*&") != std::string::npos};
}

// A name followed through the aliases to the class it stands for.
std::string resolved(const AliasMap& aliases, std::string name) {
    for (int hops = 0; hops < 16; ++hops) {
        auto a = aliases.find(name);
        if (a == aliases.end() || a->second.of == name) break;
        name = a->second.of;
    }
    return name;
}

// The function templates of a text that cast to one of their own type parameters (a helper that walks up
// and answers the first ancestor of the class asked for): whoever names a scene as its argument casts to it.
void addCastingHelpers(const std::string& text, std::set<std::string>& helpers) {
    static const std::regex kParameter(R"(\b(?:class|typename)\s*(?:\.\.\.)?\s*(\w+))");
    static const std::regex kFunctionName(R"((\w+)\s*\($)");
    for (std::size_t at = text.find("template"); at != std::string::npos; at = text.find("template", at + 1)) {
        const std::size_t open = text.find_first_not_of(" \t\r\n", at + 8);
        if (open == std::string::npos || text[open] != '<') continue;
        std::size_t close = open;
        for (int depth = 0; close < text.size(); ++close) {
            if (text[close] == '<') ++depth;
            if (text[close] == '>' && --depth == 0) break;
        }
        const std::size_t body = close < text.size() ? text.find_first_of("{;", close) : std::string::npos;
        if (body == std::string::npos || text[body] != '{') continue;
        // The name before the parameter list (`S* ancestorOf(CCNode* n)`, `auto up(CCNode* n) -> S*`).
        const std::string head = text.substr(close + 1, body - close - 1);
        const std::size_t paren = head.find('(');
        std::smatch name;
        const std::string beforeParen = paren == std::string::npos ? "" : head.substr(0, paren + 1);
        if (!std::regex_search(beforeParen, name, kFunctionName)) continue;
        std::size_t end = body;
        for (int depth = 0; end < text.size(); ++end) {
            if (text[end] == '{') ++depth;
            if (text[end] == '}' && --depth == 0) break;
        }
        const std::string params = text.substr(open, close - open), code = text.substr(body, end - body);
        std::set<std::string> types;
        for (auto t = std::sregex_iterator(params.begin(), params.end(), kParameter); t != std::sregex_iterator(); ++t) types.insert((*t)[1]);
        for (const std::regex* cast : {&kNamedCast, &kCStyleCast})
            for (auto c = std::sregex_iterator(code.begin(), code.end(), *cast); c != std::sregex_iterator(); ++c)
                if (types.count(classOfType((*c)[1]))) helpers.insert(name[1]);
    }
}

// The classes of a game tree with the classes each names as its bases.
using BaseMap = std::map<std::string, std::set<std::string>>;
void addBases(const std::string& text, BaseMap& bases) {
    static const std::regex kClass(R"(\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?:([^{;]*)\{)");
    static const std::regex kBase(R"((\w+)\s*(?:,|$))");
    for (auto c = std::sregex_iterator(text.begin(), text.end(), kClass); c != std::sregex_iterator(); ++c) {
        const std::string list = (*c)[2];
        for (auto b = std::sregex_iterator(list.begin(), list.end(), kBase); b != std::sregex_iterator(); ++b)
            bases[(*c)[1]].insert((*b)[1]);
    }
}

// What the cast check knows of a game tree: its scene classes (every class that derives from the engine's
// scene, directly, through another or through an alias) with the aliases that name one; those aliases that
// name a pointer or a reference; and the helper templates that cast to their type parameter.
struct SceneNames {
    std::set<std::string> scenes;
    std::set<std::string> pointerAliases;
    std::set<std::string> castingHelpers;
};

// What the texts of a tree say: the classes with their bases, the aliases and the casting helpers.
struct TreeFacts {
    BaseMap bases;
    AliasMap aliases;
    std::set<std::string> castingHelpers;
};

TreeFacts factsOf(const std::vector<std::string>& texts) {
    TreeFacts facts;
    for (const std::string& text : texts) {
        addBases(text, facts.bases);
        addAliases(text, facts.aliases);
        addCastingHelpers(text, facts.castingHelpers);
    }
    return facts;
}

SceneNames sceneNamesOf(const TreeFacts& facts) {
    SceneNames names;
    names.castingHelpers = facts.castingHelpers;
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [name, of] : facts.bases)
            if (!names.scenes.count(name) && std::any_of(of.begin(), of.end(), [&](const std::string& b) {
                    const std::string base = resolved(facts.aliases, b);
                    return base == "CCScene" || names.scenes.count(base) > 0;
                }))
                grew = names.scenes.insert(name).second;
    }
    for (const auto& [name, alias] : facts.aliases)
        if (names.scenes.count(resolved(facts.aliases, name))) {
            names.scenes.insert(name);
            if (alias.pointer) names.pointerAliases.insert(name);
        }
    return names;
}

// Read from the sources, so a new scene, alias or helper is watched from the day it is written; a scratch
// tree laid out like the sources adds its own to the source tree's.
SceneNames sceneNames(const fs::path& root) {
    static const TreeFacts kSourceFacts = factsOf(gameTextsBelow(kSourceRoot));
    if (root == kSourceRoot) return sceneNamesOf(kSourceFacts);
    TreeFacts facts = kSourceFacts;
    TreeFacts own = factsOf(gameTextsBelow(root));
    for (auto& [name, of] : own.bases) facts.bases[name].merge(of);
    for (auto& [name, alias] : own.aliases) facts.aliases[name] = alias;
    facts.castingHelpers.merge(own.castingHelpers);
    return sceneNamesOf(facts);
}

// ---- the rules: each answers why an include breaks it, or "" when it keeps it ----

// The libraries below the game: each includes only itself and the layers below it (system headers are not
// ours and are not read here).
std::string libraryLayerFault(const Include& inc) {
    static const std::map<std::string, std::set<std::string>> kBelow = {
        {"platform", {}},
        {"engine", {"platform"}},
        {"overlay", {"platform", "engine"}},
        {"CommonLibs", {"platform", "engine", "overlay"}},
    };
    const std::string from = layerOf(inc.from);
    const auto below = kBelow.find(from);
    if (below == kBelow.end() || inc.resolved.empty()) return "";  // a library's own header (<…> written as "…")
    const std::string to = layerOf(inc.resolved);
    if (to == from || below->second.count(to)) return "";
    return from + " is below " + to;
}

// The services floor reaches no other folder of the game; the program is included only by itself and the
// harness, the harness only by itself and the entry point.
std::string roofFault(const Include& inc) {
    if (inc.resolved.empty()) return "";
    const std::string from = layerOf(inc.from), to = layerOf(inc.resolved);
    if (from == "game/app" && isInGame(to) && to != "game/app") return "the services floor reaches " + to;
    if (to == "game/program" && from != "game/program" && from != "game/harness")
        return "start-up and routing are included only by the program and the harness";
    if (to == "game/harness" && from != "game/harness" && inc.from != kEntryPoint)
        return "the harness is the top floor: only it and the entry point include it";
    return "";
}

// Inside the game a floor includes only itself and the floors below it.
std::string floorFault(const Include& inc) {
    if (inc.resolved.empty()) return "";
    const std::string from = layerOf(inc.from), to = layerOf(inc.resolved);
    if (!isInGame(to) || from == to || (from != "game" && !isInGame(from))) return "";
    const int fromFloor = floorOf(from), toFloor = floorOf(to);
    if (toFloor < 0) return to + " is no floor of the game: name its place in the order";
    if (inc.from == kEntryPoint) return "";  // the program's entry point stands on top of every floor
    if (fromFloor < 0) return from + " is no floor of the game: name its place in the order";
    if (toFloor > fromFloor) return from + " is below " + to;
    return "";
}

std::string sceneHeaderFault(const Include& inc) {
    if (!kSceneHeaders.count(inc.resolved.string())) return "";
    const std::string from = layerOf(inc.from);
    if (from == layerOf(inc.resolved) || from == "game/program" || from == "game/harness" || inc.from == kEntryPoint)
        return "";
    return "reach another scene through the routes the program hands in";
}

// A name two include folders both hold resolves by the order of the folders, which is how a director header
// and a platform header once looked alike.
std::string twoFoldersFault(const Include& inc) {
    if (inc.candidates.size() <= 1) return "";
    return inc.candidates.front().string() + " and " + inc.candidates.back().string() + " both match";
}

// A child finds its parent through the interface the child defines (`…Parent`), and a screen reaches another
// through the routes the program hands in, so no code of the game but the program's and the harness's casts
// anything to a scene: not its parent, not an ancestor found by walking up (in place, or in a helper
// template asked for a scene), not the running scene (the ancestor of whatever is on the screen), in any
// spelling: to a pointer or a reference, `const` before or after the name, the C form, through an alias of
// the scene or of a pointer to it. The harness inspects the running scenes from outside.
std::vector<std::string> sceneCastFaults(const fs::path& file, const std::string& text, const SceneNames& names) {
    std::vector<std::string> faults;
    const std::string layer = layerOf(file);
    if (layer == "game/harness" || layer == "game/program" || file == kEntryPoint) return faults;
    auto toScene = [&](const std::string& type, const std::string& how) {
        const std::string to = classOfType(type);
        if (names.scenes.count(to)) faults.push_back("casts to the scene " + to + how + ": reach it through a named parent interface");
    };
    for (const std::regex* cast : {&kNamedCast, &kCStyleCast})
        for (auto it = std::sregex_iterator(text.begin(), text.end(), *cast); it != std::sregex_iterator(); ++it) toScene((*it)[1], "");
    // The rarer spellings are looked for by name: a helper given template arguments, and an alias of a
    // pointer to a scene, which converts without a star (`(LevelPtr)node`, `LevelPtr(node)`).
    static const std::regex kArgument(R"([^,]+)");
    for (const std::string& helper : names.castingHelpers) {
        if (text.find(helper) == std::string::npos) continue;
        const std::regex call(R"(\b)" + helper + R"(\s*<([^<>;]*(?:<[^<>;]*>[^<>;]*)*)>)");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it) {
            const std::string args = (*it)[1];
            for (auto a = std::sregex_iterator(args.begin(), args.end(), kArgument); a != std::sregex_iterator(); ++a)
                toScene((*a)[0], " through the helper " + helper);
        }
    }
    for (const std::string& alias : names.pointerAliases) {
        if (text.find(alias) == std::string::npos) continue;
        const std::regex converts(R"(\(\s*)" + alias + R"(\s*\)\s*(?!override\b|const\b|noexcept\b|final\b|->)[A-Za-z_(*&]|\b)" + alias + R"(\s*\()");
        if (std::regex_search(text, converts)) toScene(alias, " without a star");
    }
    return faults;
}

std::string where(const Include& inc) { return inc.from.string() + ":" + std::to_string(inc.line) + " includes \"" + inc.written + "\""; }

using Rule = std::string (*)(const Include&);

void expectEveryIncludeKeeps(Rule rule, const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        const auto includes = includesBelow(folder);
        ASSERT_FALSE(includes.empty()) << folder;
        for (const Include& inc : includes) {
            const std::string fault = rule(inc);
            EXPECT_TRUE(fault.empty()) << where(inc) << ": " << fault;
        }
    }
}

}  // namespace

TEST(Layering, EveryLayerIncludesOnlyTheLayersBelowIt) {
    expectEveryIncludeKeeps(libraryLayerFault, {"platform", "engine", "overlay", "CommonLibs"});
}

TEST(Layering, TheGamesServicesFloorAndItsRoofStayApart) { expectEveryIncludeKeeps(roofFault, {"game"}); }

TEST(Layering, NoIncludeNameResolvesInTwoFolders) {
    expectEveryIncludeKeeps(twoFoldersFault, {"platform", "engine", "overlay", "CommonLibs", "game", "tools"});
}

TEST(Layering, EveryGameFloorIncludesOnlyItselfAndTheFloorsBelow) { expectEveryIncludeKeeps(floorFault, {"game"}); }

TEST(Layering, AScenesHeaderIsIncludedOnlyByItsFolderTheProgramAndTheHarness) {
    expectEveryIncludeKeeps(sceneHeaderFault, {"game"});
}

TEST(Layering, NoCodeButTheProgramAndTheHarnessCastsToAScene) {
    const SceneNames names = sceneNames(kSourceRoot);
    const std::set<std::string>& scenes = names.scenes;
    // The reader finds the scenes it guards, the level scene's own interface not among them.
    for (const char* scene : {"GameScene", "MenuScene", "BigMapScene", "StreetScene", "LoadingScene"}) EXPECT_TRUE(scenes.count(scene)) << scene;
    EXPECT_FALSE(scenes.count("GameLayerParent"));
    EXPECT_FALSE(scenes.count("CCScene"));
    for (const auto& [file, text] : sourcesBelow("game"))
        for (const std::string& fault : sceneCastFaults(file, text, names)) ADD_FAILURE() << file.string() << " " << fault;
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

TEST(Layering, TheFloorsOfTheGameAreInOrder) {
    EXPECT_EQ(floorOf("game/app"), 0);
    EXPECT_LT(floorOf("game/anim"), floorOf("game/play"));
    EXPECT_LT(floorOf("game/play"), floorOf("game/flow"));
    EXPECT_LT(floorOf("game/flow"), floorOf("game/meta"));
    EXPECT_LT(floorOf("game/street"), floorOf("game/program"));
    EXPECT_LT(floorOf("game/program"), floorOf("game/harness"));
    EXPECT_EQ(floorOf("game/harness"), static_cast<int>(kGameFloors.size()) - 1);
    EXPECT_EQ(floorOf("game"), -1);
    EXPECT_EQ(floorOf("game/nowhere"), -1);
    // Every folder of the game has its floor.
    for (const auto& entry : fs::directory_iterator(kSourceRoot / "game"))
        if (entry.is_directory()) { EXPECT_GE(floorOf("game/" + entry.path().filename().string()), 0) << entry.path(); }
}

// Each rule, run the way the tests above run it, over a scratch tree laid out like the sources: one file an
// offending include (or cast) of each rule, and beside it one that keeps the rule at its edge.
TEST(Layering, EveryRuleSeesAPlantedFault) {
    struct Planted {
        const char* file;  // where the scratch tree holds it
        const char* line;  // its one line
        Rule rule;         // nullptr: the scene cast check
        bool faulty;
    };
    const Planted kPlanted[] = {
        // The libraries' order: a layer reaches one above it; the one below is fine.
        {"engine/nodes/Planted1.cpp", "#include \"overlay/UIAlertView.h\"", libraryLayerFault, true},
        {"platform/Planted2.cpp", "#include \"support/NSObject.h\"", libraryLayerFault, true},
        {"CommonLibs/Planted3.cpp", "#include \"app/GameDataManager.h\"", libraryLayerFault, true},
        {"overlay/Planted4.cpp", "#include \"nodes/CCNode.h\"", libraryLayerFault, false},
        // The services floor and the roof.
        {"game/app/Planted5.cpp", "#include \"ui/TopLayer.h\"", roofFault, true},
        {"game/app/Planted6.cpp", "#include \"nodes/CCNode.h\"", roofFault, false},
        {"game/street/Planted7.cpp", "#include \"program/LoadingScene.h\"", roofFault, true},
        {"game/main.cpp", "#include \"program/AppDelegate.h\"", roofFault, true},
        {"game/harness/Planted8.cpp", "#include \"program/AppDelegate.h\"", roofFault, false},
        {"game/program/Planted9.cpp", "#include \"harness/Harness.h\"", roofFault, true},
        {"game/main.cpp", "#include \"harness/ObelMain.h\"", roofFault, false},
        // The floors: one up is a fault, one down and the same floor are not; the screens have their order.
        {"game/play/Planted10.cpp", "#include \"flow/GameScene.h\"", floorFault, true},
        {"game/flow/Planted11.cpp", "#include \"menu/LifeLayer.h\"", floorFault, true},
        {"game/flow/Planted12.cpp", "#include \"play/GameLayer.h\"", floorFault, false},
        {"game/meta/Planted13.cpp", "#include \"menu/MenuScene.h\"", floorFault, true},
        {"game/street/Planted14.cpp", "#include \"map/BigMapLayer.h\"", floorFault, false},
        {"game/street/Planted15.cpp", "#include \"street/HouseLayer.h\"", floorFault, false},
        {"game/program/Planted16.cpp", "#include \"harness/HarnessOptions.h\"", floorFault, true},
        {"game/nowhere/Planted17.cpp", "#include \"app/GameDataManager.h\"", floorFault, true},
        // The scenes' headers.
        {"game/map/Planted18.cpp", "#include \"menu/MenuScene.h\"", sceneHeaderFault, true},
        {"game/menu/Planted19.cpp", "#include \"menu/MenuScene.h\"", sceneHeaderFault, false},
        {"game/program/Planted20.cpp", "#include \"street/StreetScene.h\"", sceneHeaderFault, false},
        {"game/harness/Planted21.cpp", "#include \"flow/GameScene.h\"", sceneHeaderFault, false},
        // Casts to a scene: of the parent and of its parent, of an ancestor found by walking up (in one line
        // and over two), of the running scene, in each spelling, and to a scene the tree derives from another;
        // not to an interface, not an upcast to the engine's scene, not a parameter list; the program and the
        // harness may.
        {"game/menu/Planted22.cpp", "if (auto* hub = dynamic_cast<MenuScene*>(parent())) hub->x();", nullptr, true},
        {"game/flow/Planted23.cpp", "return dynamic_cast<GameScene*>(parent() ? parent()->parent() : nullptr);", nullptr, true},
        {"game/flow/Planted27.cpp",
         "for (CCNode* n = parent(); n; n = n->parent()) if (auto* scene = dynamic_cast<GameScene*>(n)) return scene->gameLayer();",
         nullptr, true},
        {"game/flow/Planted28.cpp", "for (CCNode* n = parent(); n; n = n->parent())\n    if (auto* s = dynamic_cast< GameScene * >(n)) return s;",
         nullptr, true},
        {"game/map/Planted29.cpp", "CCNode* n = this; while (n->parent()) n = n->parent(); static_cast<BigMapScene*>(n)->x();", nullptr, true},
        {"game/street/Planted30.cpp", "auto* s = (StreetScene*)getParent();", nullptr, true},
        {"game/flow/Planted25.cpp", "auto* s = dynamic_cast<GameScene*>(director->runningScene());", nullptr, true},
        {"game/meta/Planted31.cpp", "auto* s = reinterpret_cast<LoadingScene*>(n);", nullptr, true},
        {"game/map/Planted32.cpp", "class StagePickScene : public BigMapScene {};\nauto* s = dynamic_cast<StagePickScene*>(n);", nullptr, true},
        // An ancestor walk in a helper template asked for a scene; a cast to a reference (named and C form);
        // `const` after the scene's name; a scene named through an alias, of the class or of a pointer to
        // it (the functional form too), and a scene derived from an alias.
        {"game/flow/Planted36.cpp",
         "template <class S>\nS* ancestorOf(CCNode* n) {\n    for (; n; n = n->parent())\n        if (auto* s = dynamic_cast<S*>(n)) return s;\n"
         "    return nullptr;\n}\nvoid GameMenuLayer::x() { ancestorOf<GameScene>(this)->pauseGame(); }",
         nullptr, true},
        {"game/street/Planted37.cpp", "template <typename From, typename To> To* as(From* f) { return static_cast<To*>(f); }\nauto* s = as<CCNode, const StreetScene>(n);",
         nullptr, true},
        {"game/menu/Planted38.cpp", "dynamic_cast<MenuScene&>(*parent()).hideSurvivalOption();", nullptr, true},
        {"game/street/Planted39.cpp", "((StreetScene&)*parent()).back();", nullptr, true},
        {"game/flow/Planted40.cpp", "auto* s = dynamic_cast<GameScene const*>(parent());", nullptr, true},
        {"game/flow/Planted41.cpp", "auto* s = static_cast<const ::GameScene *>(n);", nullptr, true},
        {"game/menu/Planted42.cpp", "using Hub = MenuScene;\nauto* hub = dynamic_cast<Hub*>(parent());", nullptr, true},
        {"game/map/Planted43.cpp", "typedef BigMapScene* MapPtr;\nMapPtr m = static_cast<MapPtr>(n);", nullptr, true},
        {"game/flow/Planted44.cpp", "using LevelPtr = GameScene*;\nauto* g = LevelPtr(parent());", nullptr, true},
        {"game/map/Planted50.cpp", "typedef BigMapScene* MapPtr;\nauto* m = (MapPtr)getParent();", nullptr, true},
        {"game/menu/Planted45.cpp", "using Hub = MenuScene;\nclass TitleScene : public Hub {};\nauto* t = dynamic_cast<TitleScene*>(n);", nullptr, true},
        {"game/play/Planted24.cpp", "return dynamic_cast<GameLayerParent*>(parent() ? parent()->parent() : nullptr);", nullptr, false},
        // Not a cast to a scene: the helper asked for an interface, a template that only makes its class,
        // an alias of an interface or of the engine's scene, a reference to an interface.
        {"game/flow/Planted46.cpp",
         "template <class S> S* ancestorOf(CCNode* n) { for (; n; n = n->parent()) if (auto* s = dynamic_cast<S*>(n)) return s; return nullptr; }\n"
         "auto* p = ancestorOf<GameMenuLayerParent>(this);",
         nullptr, false},
        {"game/flow/Planted47.cpp", "template <class T> T* made() { return T::node(); }\nauto* g = made<GameScene>();", nullptr, false},
        {"game/flow/Planted51.cpp", "using LevelPtr = GameScene*;\nvoid f(LevelPtr) const;\nvoid g(LevelPtr) override;", nullptr, false},
        {"game/menu/Planted48.cpp", "using Hub = MenuLayerParent;\nauto* hub = dynamic_cast<Hub*>(parent());", nullptr, false},
        {"game/menu/Planted49.cpp", "using Base = CCScene;\nauto* s = static_cast<Base*>(MenuScene::node());\nauto& p = dynamic_cast<SurvivalOptionLayerParent&>(*parent());",
         nullptr, false},
        {"game/flow/Planted33.cpp", "return static_cast<CCScene*>(GameScene::sceneWithClassic(0, 1));", nullptr, false},
        {"game/flow/Planted34.cpp", "void doGameWin(GameScene*) override; void f(GameScene*) const; std::function<void(GameScene*)> g;", nullptr, false},
        {"game/harness/Planted26.cpp", "auto* s = dynamic_cast<GameScene*>(node->parent());", nullptr, false},
        {"game/program/Planted35.cpp", "for (CCNode* n = node; n; n = n->parent()) if (dynamic_cast<MenuScene*>(n)) return;", nullptr, false},
    };
    const fs::path scratch = fs::path(::testing::TempDir()) / ("layering-" + std::to_string(::getpid()));
    for (const Planted& p : kPlanted) {
        SCOPED_TRACE(std::string(p.file) + ": " + p.line);
        std::error_code ec;
        fs::remove_all(scratch, ec);
        fs::create_directories((scratch / p.file).parent_path());
        std::ofstream(scratch / p.file) << "// planted\n" << p.line << "\n";
        const std::string top = fs::path(p.file).begin()->string();
        std::vector<std::string> faults;
        if (p.rule) {
            const auto includes = includesBelow(top, scratch);
            ASSERT_EQ(includes.size(), 1u);
            ASSERT_FALSE(includes[0].resolved.empty()) << "the planted include names no header of the tree";
            EXPECT_EQ(includes[0].from, fs::path(p.file));
            EXPECT_EQ(includes[0].line, 2);
            if (std::string fault = p.rule(includes[0]); !fault.empty()) faults.push_back(fault);
        } else {
            const SceneNames names = sceneNames(scratch);
            for (const auto& [file, text] : sourcesBelow(top, scratch))
                for (const std::string& fault : sceneCastFaults(file, text, names)) faults.push_back(fault);
        }
        EXPECT_EQ(!faults.empty(), p.faulty) << (faults.empty() ? std::string("no fault seen") : faults.front());
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
    // Two include folders holding one name: the rule sees it, and one folder is fine.
    Include twice;
    twice.candidates = {"platform/GL.h", "engine/platform/GL.h"};
    EXPECT_FALSE(twoFoldersFault(twice).empty());
    twice.candidates.pop_back();
    EXPECT_TRUE(twoFoldersFault(twice).empty());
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

// The folders are the layers: platform, engine, overlay, common library, game (its services floor `app/`
// at the bottom, start-up and routing in `program/` on top). A layer includes only layers below it; these
// tests read every quoted include line of the sources and resolve it the way the build's include folders do.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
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

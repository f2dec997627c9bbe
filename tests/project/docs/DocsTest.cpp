// The written guides against the program: the harness reference in docs/HARNESS.md carries the game's own
// option table (what `obel --help-markdown` prints), and every file a guide links to exists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "harness/LaunchOptions.h"

namespace fs = std::filesystem;

namespace {

// The checks come in two groups. The HarnessReference tests compare the Markdown that
// launchOptionsMarkdown() returns with the guide's text between two marker lines, then take it
// apart row by row against launchOptionTable(), so an error in the generator shows up even when
// guide and program agree. The Guides test scans the guides for links and looks each target up on
// disk. Both groups read files through readText, while linesOf and cellsOf serve the row check
// alone.
const fs::path kDocsRoot = OBEL_SOURCE_DIR;

const char kTableStart[] = "<!-- generated: the option table, `build/game/obel --help-markdown` -->";
const char kTableEnd[] = "<!-- end of the generated option table -->";

// A file that can't be opened gives an empty string, not an exception, so callers check for
// emptiness. Binary mode keeps line ends as stored, which the exact table comparison relies on.
std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A final newline adds no empty last line: "a\nb\n" gives two lines.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The cells of a Markdown table row: split at every '|' that no backslash escapes, the escapes undone.
std::vector<std::string> cellsOf(const std::string& row) {
    std::vector<std::string> cells;
    std::string cell;
    for (std::size_t i = 0; i < row.size(); ++i) {
        // The row `| a\|b | c |` splits into "", " a|b ", " c " and "", which end up as the cells
        // "a|b" and "c". A backslash before any other character stays in the text.
        if (row[i] == '\\' && i + 1 < row.size() && row[i + 1] == '|') {
            cell += '|';
            ++i;
        } else if (row[i] == '|') {
            cells.push_back(cell);
            cell.clear();
        } else {
            cell += row[i];
        }
    }
    cells.push_back(cell);
    // The text before the first bar and after the last one is not a cell.
    if (cells.size() >= 2) {
        cells.erase(cells.begin());
        cells.pop_back();
    }
    for (std::string& c : cells) {
        const std::size_t first = c.find_first_not_of(' ');
        const std::size_t last = c.find_last_not_of(' ');
        // A blank cell has no first non-space character, and substr at npos would throw.
        c = first == std::string::npos ? std::string() : c.substr(first, last - first + 1);
    }
    return cells;
}

}  // namespace

TEST(HarnessReference, HoldsTheProgramsOptionTableBetweenItsMarkers) {
    const std::string doc = readText(kDocsRoot / "docs" / "HARNESS.md");
    ASSERT_FALSE(doc.empty()) << "docs/HARNESS.md is missing or empty";
    const std::size_t start = doc.find(kTableStart);
    const std::size_t end = doc.find(kTableEnd);
    ASSERT_NE(start, std::string::npos) << "docs/HARNESS.md lacks the line " << kTableStart;
    ASSERT_NE(end, std::string::npos) << "docs/HARNESS.md lacks the line " << kTableEnd;
    EXPECT_EQ(doc.find(kTableStart, start + 1), std::string::npos) << "the start marker is there twice";
    EXPECT_EQ(doc.find(kTableEnd, end + 1), std::string::npos) << "the end marker is there twice";
    // Stops here because the length end - from below is unsigned and would wrap if the markers
    // were swapped.
    ASSERT_LT(start, end);
    // The compared text starts on the line after the start marker and runs up to the end marker,
    // so it includes the newline that closes the last row.
    const std::size_t from = doc.find('\n', start) + 1;
    EXPECT_EQ(doc.substr(from, end - from), launchOptionsMarkdown())
        << "docs/HARNESS.md's option table differs from the program's: run scripts/update-harness-doc.sh";
}

TEST(HarnessReference, TableHasOneRowPerOptionInTheUsagesOrder) {
    const std::vector<std::string> lines = linesOf(launchOptionsMarkdown());
    const std::vector<LaunchOption>& table = launchOptionTable();
    // Fatal, since the loop indexes lines by table position: with 5 options there are 8 lines,
    // options at 2 to 6 and --help at 7.
    ASSERT_EQ(lines.size(), table.size() + 3) << "a header, a rule, the options and --help";
    EXPECT_EQ(cellsOf(lines[0]), (std::vector<std::string>{"option", "what"}));
    EXPECT_EQ(cellsOf(lines[1]), (std::vector<std::string>{"---", "---"}));
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(table[i].name);
        const std::vector<std::string> cells = cellsOf(lines[i + 2]);
        // A bar inside a help text ("down|move|up") stays inside its cell.
        ASSERT_EQ(cells.size(), 2u) << lines[i + 2];
        std::string option = std::string("`") + table[i].name;
        // valueName is null for an option that takes no value; its cell then holds just the name
        // in backticks.
        if (table[i].valueName) option += std::string(" ") + table[i].valueName;
        EXPECT_EQ(cells[0], option + "`");
        EXPECT_EQ(cells[1], table[i].help);
    }
    EXPECT_EQ(cellsOf(lines.back())[0], "`--help`");
}

TEST(HarnessReference, TheMarkdownSwitchIsAnOptionOfItsOwn) {
    LaunchOptions plain, markdown;
    const char* none[] = {"obel"};
    const char* asked[] = {"obel", "--help-markdown"};
    ASSERT_EQ(parseLaunchOptions(1, const_cast<char**>(none), plain, nullptr), LaunchParse::Run);
    // The switch still parses as Run and is reported only through the helpMarkdown flag, so the
    // caller has to look at it.
    ASSERT_EQ(parseLaunchOptions(2, const_cast<char**>(asked), markdown, nullptr), LaunchParse::Run);
    EXPECT_FALSE(plain.helpMarkdown);
    EXPECT_TRUE(markdown.helpMarkdown);
}

// A guide that names a file by a relative link sends its reader nowhere once the file moves.
TEST(Guides, EveryRelativeLinkLeadsToAFile) {
    // Group 1 stops at '#', so "](a.md#b)" yields "a.md"; a bare "](#b)" doesn't match at all.
    static const std::regex kLink(R"(\]\(([^)#\s]+)(#[^)]*)?\))");
    std::vector<fs::path> guides = {kDocsRoot / "README.md"};
    for (const auto& entry : fs::directory_iterator(kDocsRoot / "docs"))
        if (entry.path().extension() == ".md") guides.push_back(entry.path());
    int links = 0;
    for (const fs::path& guide : guides) {
        // The regex iterators point into this string, so it must outlive the loop.
        const std::string text = readText(guide);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), kLink); it != std::sregex_iterator(); ++it) {
            const std::string target = (*it)[1];
            if (target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0) continue;
            ++links;
            // Targets resolve from the guide's own folder, not the root; a directory counts as
            // existing too.
            EXPECT_TRUE(fs::exists(guide.parent_path() / target))
                << fs::relative(guide, kDocsRoot).string() << " links to " << target << ", which does not exist";
        }
    }
    // Without this, a pattern that matched nothing would let the test pass.
    EXPECT_GT(links, 0) << "the README links to the guides in docs/";
}

// The layer-order check on small source trees: what it lets through and what it reports, with the
// file and line of each include that breaks the order.
#include "layering.h"

#include "support/files.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Each line is one level, counted upwards: platform is below base, and audio and window share a
// level as peers. The word "system" lets that line's folder include system headers. An "allow"
// line excuses one file for one header and ends in its reason.
const char* kTable =
    "# lowest first\n"
    "platform system\n"
    "base\n"
    "audio window\n"
    "app\n"
    "allow base/odd.cpp app/app.h the one excepted include\n";

// A folder split by concern: each sub-folder of "ui" has its own line.
const char* kSplitTable =
    "platform system\n"
    "base\n"
    "ui/core\n"
    "ui/controls\n"
    "ui/desk ui/server\n"
    "app\n"
    "allow ui/core/odd.cpp ui/controls/b.h the one excepted include between sub-folders\n";

// A throwaway source tree and the table it is judged by. Write the files and choose the table
// first, then call check(), which parses the table, walks the tree and returns one formatted
// string for each violation.
struct Tree {
    testkit::TempDir dir{"zqlayers"};
    const char* table = kTable;
    void write(const std::string& rel, const std::string& text)
    {
        std::filesystem::path p = std::filesystem::path(dir.path()) / rel;
        std::filesystem::create_directories(p.parent_path());
        // ASSERT_* returns from the function it stands in, so write() has to be void, and a failed
        // write ends only this helper and not the test that called it.
        ASSERT_TRUE(testkit::writeTextFile(p.string(), text));
    }
    std::vector<std::string> check()
    {
        layering::Layers layers;
        std::vector<std::string> errors;
        // The streamed operand is evaluated only when the expectation fails, so front() is not
        // called on the empty vector of a good parse.
        EXPECT_TRUE(layering::parseLayers(table, layers, errors)) << errors.front();
        std::vector<std::string> out;
        for (const auto& v : layering::checkTree(dir.path(), layers)) out.push_back(layering::format(v));
        return out;
    }
};

// One source file and the verdict expected on it. Plain literals are enough, since the table of
// cases lives as long as the program.
struct Case {
    const char* name;
    const char* file;
    const char* text;
    const char* expected;  // a part of the one report, or "" for none
};

class Includes : public ::testing::TestWithParam<Case> {};

// A case's tree gives no report, or exactly the one its `expected` is part of.
void expectTheCasesReport(const std::vector<std::string>& found, const Case& c)
{
    if (std::string(c.expected).empty()) {
        EXPECT_TRUE(found.empty()) << found.front();
    } else {
        // ASSERT and not EXPECT: with no report at all, found[0] on the next line would read past
        // the vector. The exact count also catches an include that is reported twice.
        ASSERT_EQ(found.size(), 1u);
        EXPECT_NE(found[0].find(c.expected), std::string::npos) << found[0];
    }
}

TEST_P(Includes, AreReportedOnlyWhenTheyBreakTheOrder)
{
    const Case& c = GetParam();
    Tree tree;
    // main.cpp lies in the root, outside every folder of the table, and may include from the top
    // and the bottom level. It is in every case's tree, so a report on it would break the cases
    // that expect none and the count of one in the others.
    tree.write("main.cpp", "#include \"app/app.h\"\n#include \"platform/system.h\"\n");
    // Only the including file is written. Headers such as base/a.h do not exist in the tree, so
    // the verdict has to come from the path in the include line.
    tree.write(c.file, c.text);
    expectTheCasesReport(tree.check(), c);
}

// The lambda makes each case's name the suffix of its test, so the names must be unique and hold
// only letters and digits. LowerIncludesHigher begins with two empty lines, hence the expected
// ":3:", and SystemHeaderOutsideThePlatform has blanks around the "#", which must not hide the
// include.
INSTANTIATE_TEST_SUITE_P(
    Layering, Includes,
    ::testing::Values(
        Case{"OwnFolder", "base/a.cpp", "#include \"base/a.h\"\n", ""},
        Case{"FolderBelow", "app/a.cpp", "// x\n#include \"audio/sound.h\"\n#include \"base/a.h\"\n", ""},
        Case{"StandardHeaders", "base/a.cpp", "#include <vector>\n#include <thread>\n", ""},
        Case{"HeaderBesideTheFile", "audio/a.cpp", "#include \"a.h\"\n", ""},
        Case{"TheListedException", "base/odd.cpp", "#include \"app/app.h\"\n", ""},
        Case{"SystemHeaderInThePlatform", "platform/a.cpp", "#include <sys/socket.h>\n#include <SDL.h>\n", ""},
        Case{"LowerIncludesHigher", "base/b.cpp", "\n\n#include \"app/app.h\"\n",
             "src/base/b.cpp:3: includes \"app/app.h\": app is above base"},
        Case{"Peers", "audio/a.cpp", "#include \"window/w.h\"\n", "window and audio are peers"},
        Case{"SystemHeaderOutsideThePlatform", "window/w.cpp", "  #  include <unistd.h>\n",
             "src/window/w.cpp:1: includes <unistd.h>, a system header"},
        Case{"SdlInAHeader", "app/a.h", "#include <SDL2/SDL.h>\n", "includes <SDL2/SDL.h>"},
        Case{"AFolderNotInTheTable", "gfx/a.cpp", "#include \"base/a.h\"\n",
             "folder 'gfx' is not in the layer table"},
        Case{"ExceptionIsForItsFileOnly", "base/other.cpp", "#include \"app/app.h\"\n", "app is above base"}),
    [](const auto& info) { return std::string(info.param.name); });

// A suite of its own, because a parameterised test runs with every case given to its fixture
// class. Sharing Includes would run these cases against kTable as well.
class SubFolderIncludes : public ::testing::TestWithParam<Case> {};

TEST_P(SubFolderIncludes, AreReportedOnlyWhenTheyBreakTheOrder)
{
    const Case& c = GetParam();
    Tree tree;
    // The table is read in check(), so it can be swapped at any time before that call.
    tree.table = kSplitTable;
    tree.write("main.cpp", "#include \"app/app.h\"\n#include \"ui/server/s.h\"\n");
    // "ui" has no line in kSplitTable, only its sub-folders have. A file there that is not a
    // source must not bring up the report that the folder is missing from the table.
    tree.write("ui/README.md", "the split folder holds no sources of its own\n");
    tree.write(c.file, c.text);
    expectTheCasesReport(tree.check(), c);
}

// A source in an unlisted folder is reported for the folder, as "src/ui/:" with no line number,
// and its includes add no second report. A header of an unlisted folder is reported at the include
// instead. Deeper folders count as part of the listed one, so ui/core/deep may include ui/core and
// the other way round.
INSTANTIATE_TEST_SUITE_P(
    Layering, SubFolderIncludes,
    ::testing::Values(
        Case{"OwnSubFolder", "ui/core/a.cpp", "#include \"ui/core/b.h\"\n", ""},
        Case{"SubFolderBelow", "ui/controls/a.cpp", "#include \"ui/core/g.h\"\n#include \"base/x.h\"\n", ""},
        Case{"NestedFolderIsPartOfItsSubFolder", "ui/core/deep/a.cpp", "#include \"ui/core/b.h\"\n", ""},
        Case{"HeaderOfANestedFolder", "ui/core/a.cpp", "#include \"ui/core/deep/b.h\"\n", ""},
        Case{"HigherFolderIncludesASubFolder", "app/a.cpp", "#include \"ui/server/s.h\"\n#include \"ui/core/g.h\"\n",
             ""},
        Case{"TheListedException", "ui/core/odd.cpp", "#include \"ui/controls/b.h\"\n", ""},
        Case{"UpwardBetweenSubFolders", "ui/core/a.cpp", "#include \"ui/core/b.h\"\n#include \"ui/controls/button.h\"\n",
             "src/ui/core/a.cpp:2: includes \"ui/controls/button.h\": ui/controls is above ui/core"},
        Case{"UpwardInAHeader", "ui/controls/list.h", "#include \"ui/desk/d.h\"\n", "ui/desk is above ui/controls"},
        Case{"ExceptionIsForItsFileOnly", "ui/core/other.cpp", "#include \"ui/controls/b.h\"\n",
             "ui/controls is above ui/core"},
        Case{"PeerSubFolders", "ui/desk/a.cpp", "#include \"ui/server/s.h\"\n", "ui/server and ui/desk are peers"},
        Case{"SubFolderIncludesAHigherFolder", "ui/server/a.cpp", "#include \"app/app.h\"\n",
             "app is above ui/server"},
        Case{"LowerFolderIncludesASubFolder", "base/a.cpp", "#include \"ui/core/g.h\"\n", "ui/core is above base"},
        Case{"SourceInTheSplitFolderItself", "ui/a.cpp", "#include \"base/x.h\"\n",
             "src/ui/: folder 'ui' is not in the layer table"},
        Case{"SubFolderNotInTheTable", "ui/extra/a.cpp", "#include \"base/x.h\"\n",
             "src/ui/extra/: folder 'ui/extra' is not in the layer table"},
        Case{"HeaderOfTheSplitFolderItself", "ui/controls/a.cpp", "#include \"ui/gump.h\"\n",
             "includes \"ui/gump.h\" of folder 'ui', which is not in the layer table"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LayerTable, SubFoldersHaveTheirLinesAndAFolderBelongsToTheLongestName)
{
    layering::Layers layers;
    std::vector<std::string> errors;
    ASSERT_TRUE(layering::parseLayers(kSplitTable, layers, errors)) << errors.front();
    ASSERT_NE(layers.find("ui/core"), nullptr);
    // find() wants the exact name of a table entry. "ui" is only the front part of some names, so
    // it gives null.
    EXPECT_EQ(layers.find("ui"), nullptr);
    EXPECT_LT(layers.find("ui/core")->level, layers.find("ui/controls")->level);
    EXPECT_EQ(layers.find("ui/desk")->level, layers.find("ui/server")->level);
    // owner() takes a folder path and gives the entry it falls under: ui/core/deep/er has no line,
    // so the answer is the entry of ui/core, the same pointer that find() returns.
    EXPECT_EQ(layers.owner("ui/core/deep/er"), layers.find("ui/core"));
    EXPECT_EQ(layers.owner("ui"), nullptr);
    // Names are matched by whole path parts: "ui/corex" starts with the letters of "ui/core" but
    // is another folder.
    EXPECT_EQ(layers.owner("ui/corex"), nullptr);
    EXPECT_EQ(layers.owner("base/sub"), layers.find("base"));

    // An empty part in the middle, at the front and at the end, and a capital letter: each makes
    // the line a bad folder name and gives exactly one error.
    for (const char* bad : {"ui//core\n", "/ui\n", "ui/\n", "ui/Core\n"}) {
        std::vector<std::string> e;
        EXPECT_FALSE(layering::parseLayers(bad, layers, e)) << bad;
        ASSERT_EQ(e.size(), 1u) << bad;
        EXPECT_NE(e[0].find("is not a folder name"), std::string::npos) << e[0];
    }
}

TEST(LayerTable, RejectsAFolderListedTwiceAndAnExceptionWithoutReason)
{
    layering::Layers layers;
    std::vector<std::string> errors;
    EXPECT_FALSE(layering::parseLayers("base\nnet\nbase\nallow a/b.cpp c/d.h\n", layers, errors));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("layers.txt:3: folder 'base' is listed twice"), std::string::npos);
    EXPECT_NE(errors[1].find("layers.txt:4:"), std::string::npos);
}

TEST(LayerTable, PeersShareALevelAndTheSystemMarkIsPerLine)
{
    layering::Layers layers;
    std::vector<std::string> errors;
    ASSERT_TRUE(layering::parseLayers(kTable, layers, errors));
    // Guards the pointers used below: a null from find() would crash the whole test program
    // instead of failing this test.
    ASSERT_NE(layers.find("audio"), nullptr);
    EXPECT_EQ(layers.find("audio")->level, layers.find("window")->level);
    EXPECT_LT(layers.find("base")->level, layers.find("audio")->level);
    EXPECT_TRUE(layers.find("platform")->system);
    // The mark belongs to the line that carries it, so the next level up does not inherit it.
    EXPECT_FALSE(layers.find("base")->system);
    EXPECT_EQ(layers.find("gfx"), nullptr);
}

}  // namespace

// The layer-order check on small source trees: what it lets through and what it reports, with the
// file and line of each include that breaks the order.
#include "layering.h"

#include "support/files.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

const char* kTable =
    "# lowest first\n"
    "platform system\n"
    "base\n"
    "audio window\n"
    "app\n"
    "allow base/odd.cpp app/app.h the one excepted include\n";

struct Tree {
    testkit::TempDir dir{"zqlayers"};
    void write(const std::string& rel, const std::string& text)
    {
        std::filesystem::path p = std::filesystem::path(dir.path()) / rel;
        std::filesystem::create_directories(p.parent_path());
        ASSERT_TRUE(testkit::writeTextFile(p.string(), text));
    }
    std::vector<std::string> check()
    {
        layering::Layers layers;
        std::vector<std::string> errors;
        EXPECT_TRUE(layering::parseLayers(kTable, layers, errors)) << errors.front();
        std::vector<std::string> out;
        for (const auto& v : layering::checkTree(dir.path(), layers)) out.push_back(layering::format(v));
        return out;
    }
};

struct Case {
    const char* name;
    const char* file;
    const char* text;
    const char* expected;  // a part of the one report, or "" for none
};

class Includes : public ::testing::TestWithParam<Case> {};

TEST_P(Includes, AreReportedOnlyWhenTheyBreakTheOrder)
{
    const Case& c = GetParam();
    Tree tree;
    tree.write("main.cpp", "#include \"app/app.h\"\n#include \"platform/system.h\"\n");
    tree.write(c.file, c.text);
    std::vector<std::string> found = tree.check();
    if (std::string(c.expected).empty()) {
        EXPECT_TRUE(found.empty()) << found.front();
    } else {
        ASSERT_EQ(found.size(), 1u);
        EXPECT_NE(found[0].find(c.expected), std::string::npos) << found[0];
    }
}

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
    ASSERT_NE(layers.find("audio"), nullptr);
    EXPECT_EQ(layers.find("audio")->level, layers.find("window")->level);
    EXPECT_LT(layers.find("base")->level, layers.find("audio")->level);
    EXPECT_TRUE(layers.find("platform")->system);
    EXPECT_FALSE(layers.find("base")->system);
    EXPECT_EQ(layers.find("gfx"), nullptr);
}

}  // namespace

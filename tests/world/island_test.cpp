// The whole client and the inspector on the demo install: `zq --headless --world` shows the island
// at a test position, and zq-inspect's map, multi and render verbs show what the client reads.
#include "datagen/demo_art.h"
#include "datagen/demo_world.h"
#include "gfx/spans.h"

#include "support/demo_install.h"
#include "support/png_reader.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "zq_test_paths.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

namespace w = datagen::demoworld;

// The 5-bit channels of a PNG pixel as the client's 5-5-5 colour.
uint16_t colourAt(const testkit::RgbImage& image, int x, int y)
{
    const uint8_t* p = image.at(x, y);
    return static_cast<uint16_t>(((p[0] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[2] >> 3));
}

uint16_t darkened(uint16_t c, int level)
{
    const uint8_t* d = DarkenTable();
    return static_cast<uint16_t>((d[level * 32 + ((c >> 10) & 31)] << 10) | (d[level * 32 + ((c >> 5) & 31)] << 5) |
                                 d[level * 32 + (c & 31)]);
}

// The view position of the centre of cell (stand + dx, stand + dy) at z 0 in an 800 x 600 view
// centred on the stand position: its ground point sits 23 pixels above the view's middle.
std::pair<int, int> cellCentre(int dx, int dy) { return {399 + (dx - dy) * 22, 277 + (dx + dy) * 22 + 22}; }

TEST(Island, ZqHeadlessShowsTheIslandAtATestPosition)
{
    testkit::TempDir dir("zqisland");
    std::string demo = testkit::demoInstallDir(), png = dir.file("island.png");
    std::string at = std::to_string(w::kStandX) + "," + std::to_string(w::kStandY) + "," + std::to_string(w::kStandZ);
    testkit::ProcessResult r = testkit::runProcess({ZQ_BINARY, "--headless", "--virtual-clock", "--data", demo, "--world", at,
                                                    "--world-objects", demo + "/demo-world.txt", "--world-size", "800x600",
                                                    "--screenshot-last", png, "--exit-after-ms", "1000"});
    ASSERT_TRUE(r.exited) << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    testkit::RgbImage image;
    std::string error;
    ASSERT_TRUE(testkit::readPng(png, image, &error)) << error;
    ASSERT_EQ(image.width, 800);
    ASSERT_EQ(image.height, 600);
    // The world script's light level 9 darkens the grass of the village; the lamp post lifts it.
    uint16_t grass = datagen::demoLandColour(datagen::demoart::kLandGrass);
    auto g = cellCentre(1, 1);
    EXPECT_EQ(colourAt(image, g.first, g.second), darkened(grass, 9));
    auto lamp = cellCentre(w::kLampPostX - w::kStandX, w::kLampPostY - w::kStandY);
    uint16_t lit = colourAt(image, lamp.first + 12, lamp.second);
    EXPECT_GT((lit >> 5) & 31, (darkened(grass, 9) >> 5) & 31) << "brighter beside the lamp";
    // Water lies beyond the beach at the view's corners (the bottom right one: the mouse cursor
    // rests at the top left).
    uint16_t water = colourAt(image, 797, 597);
    EXPECT_GT(water & 31, (water >> 10) & 31) << "blue";
    // The play area's edge strips stand around the 800 x 600 view, not around the menu's 640 x 480
    // inside it: no line of one colour crosses the world where the smaller area's edges were.
    for (int x : {640, 641, 642}) {
        std::set<uint16_t> colours;
        for (int y = 0; y < 480; ++y) colours.insert(colourAt(image, x, y));
        EXPECT_GT(colours.size(), 1u) << "column " << x;
    }
    for (int y : {480, 481, 482}) {
        std::set<uint16_t> colours;
        for (int x = 0; x < 640; ++x) colours.insert(colourAt(image, x, y));
        EXPECT_GT(colours.size(), 1u) << "row " << y;
    }
}

testkit::ProcessResult inspect(const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {ZQ_INSPECT_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return testkit::runProcess(argv);
}

TEST(Island, TheInspectorShowsCellsMultisAndTheRenderedFrame)
{
    const std::string demo = testkit::demoInstallDir();
    testkit::ProcessResult map = inspect({"map", "--data", demo, std::to_string(w::kStandX), std::to_string(w::kStandY),
                                          "--size", "2"});
    ASSERT_EQ(map.exitCode, 0) << map.err;
    EXPECT_NE(map.out.find(std::to_string(w::kStandX) + "," + std::to_string(w::kStandY) + " "), std::string::npos);
    EXPECT_NE(map.out.find("land=3 z=0 corners=0,0,0,0 flat"), std::string::npos) << map.out;
    testkit::ProcessResult lamp = inspect({"map", "--data", demo, std::to_string(w::kLampPostX), std::to_string(w::kLampPostY)});
    EXPECT_NE(lamp.out.find("static 0x0A22 z=0"), std::string::npos) << lamp.out;
    testkit::ProcessResult hill = inspect({"map", "--data", demo, std::to_string(w::kCentreX - 9), std::to_string(w::kCentreY + 4)});
    EXPECT_NE(hill.out.find("stretched shades="), std::string::npos) << hill.out;

    testkit::ProcessResult cottage = inspect({"multi", "--data", demo, std::to_string(w::kCottage)});
    ASSERT_EQ(cottage.exitCode, 0) << cottage.err;
    int visible = 0;
    std::vector<datagen::MultiEntry> records = datagen::demoMulti(w::kCottage);
    for (size_t i = 1; i < records.size(); ++i) visible += records[i].flags == 1;
    EXPECT_NE(cottage.out.find("graphic=0x0519 pieces=" + std::to_string(visible) + " extent=3"), std::string::npos)
        << cottage.out;
    EXPECT_EQ(inspect({"multi", "--data", demo, "77"}).out, "no multi\n");

    testkit::TempDir dir("zqrender");
    std::string png = dir.file("frame.png");
    testkit::ProcessResult render = inspect({"render", "--data", demo, std::to_string(w::kStandX), std::to_string(w::kStandY),
                                             "0", "--png", png, "--objects", demo + "/demo-world.txt", "--light", "0"});
    ASSERT_EQ(render.exitCode, 0) << render.err;
    testkit::RgbImage image;
    std::string error;
    ASSERT_TRUE(testkit::readPng(png, image, &error)) << error;
    auto g = cellCentre(1, 1);
    EXPECT_EQ(colourAt(image, g.first, g.second), datagen::demoLandColour(datagen::demoart::kLandGrass));
    EXPECT_EQ(inspect({"render", "--data", demo, "1", "2", "--png", png}).exitCode, 2);
    EXPECT_EQ(inspect({"render", "--data", demo, "1", "2", "3", "--png", png, "--size", "1x1"}).exitCode, 2);
}

}  // namespace

namespace {

// The inspector's frame of the island with rain: the same frame as without it but for the drops,
// each pixel that differs showing one of the two rain colours.
TEST(Island, TheRenderedFrameWithRainShowsTheDropsOverTheWorld)
{
    testkit::TempDir dir("zqrain");
    std::string demo = testkit::demoInstallDir(), dry = dir.file("dry.png"), wet = dir.file("rain.png");
    auto render = [&](const std::string& png, bool rain) {
        std::vector<std::string> args = {"render", "--data", demo, std::to_string(w::kStandX), std::to_string(w::kStandY),
                                         "0", "--png", png, "--objects", demo + "/demo-world.txt", "--light", "0"};
        if (rain) args.insert(args.end(), {"--rain", "200"});
        return inspect(args);
    };
    testkit::ProcessResult plain = render(dry, false), rainy = render(wet, true);
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    ASSERT_EQ(rainy.exitCode, 0) << rainy.err;
    EXPECT_NE(rainy.out.find("rain=70"), std::string::npos) << "a count above 70 is a full table: " << rainy.out;
    testkit::RgbImage a, b;
    std::string error;
    ASSERT_TRUE(testkit::readPng(dry, a, &error)) << error;
    ASSERT_TRUE(testkit::readPng(wet, b, &error)) << error;
    ASSERT_EQ(a.width, b.width);
    int differing = 0, other = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            uint16_t was = colourAt(a, x, y), now = colourAt(b, x, y);
            if (was == now) continue;
            ++differing;
            other += now != 0x01A5 && now != 0x001E;
        }
    // 70 drops of 9 pixels (a few may overlap, lie on pixels of their own colour or off the edge).
    EXPECT_GT(differing, 70 * 9 / 2);
    EXPECT_LE(differing, 70 * 9);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(inspect({"render", "--data", demo, "1", "2", "3", "--png", wet, "--rain", "0"}).exitCode, 2);
}

}  // namespace

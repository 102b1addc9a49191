// The demo install's mobiles through the inspector: one frame of "anim.mul" as the client decodes
// it, and the island's villagers in the rendered frame (standing, sitting, a horse).
#include "datagen/anim_writer.h"
#include "datagen/demo_mobiles.h"
#include "datagen/demo_world.h"

#include "support/demo_install.h"
#include "support/png_reader.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "zq_test_paths.h"

#include <gtest/gtest.h>
#include <string>

namespace {

namespace w = datagen::demoworld;
namespace m = datagen::demomobiles;

uint16_t colourAt(const testkit::RgbImage& image, int x, int y)
{
    const uint8_t* p = image.at(x, y);
    return static_cast<uint16_t>(((p[0] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[2] >> 3));
}

testkit::ProcessResult inspect(const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {ZQ_INSPECT_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return testkit::runProcess(argv);
}

TEST(DemoMobiles, TheInspectorDrawsOneFrameAsTheClientDecodesIt)
{
    const std::string demo = testkit::demoInstallDir();
    testkit::TempDir dir("zqanim");
    std::string png = dir.file("frame.png");
    // The figure at rest facing the viewer, and turned left (drawn mirrored), hued.
    testkit::ProcessResult r = inspect({"anim", "--data", demo, "400", "4", "3", "0", "--png", png});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "anim index 35020 frames 1 frame 0 centre 20,0 size 40x70\n");
    testkit::RgbImage image;
    std::string error;
    ASSERT_TRUE(testkit::readPng(png, image, &error)) << error;
    ASSERT_EQ(image.width, 40);
    ASSERT_EQ(image.height, 70);
    datagen::AnimFrameImage want = datagen::demoAnimFrame(400, 4, 0, 0);
    const auto palette = datagen::demoAnimPalette();
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 40; ++x) {
            if (want.at(x, y) < 0) continue;
            ASSERT_EQ(colourAt(image, x, y), palette[static_cast<size_t>(want.at(x, y))]) << x << "," << y;
        }

    r = inspect({"anim", "--data", demo, "400", "0", "1", "4", "--png", png});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("frames 10 frame 4"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("mirrored"), std::string::npos) << r.out;
    ASSERT_TRUE(testkit::readPng(png, image, &error)) << error;
    want = datagen::demoAnimFrame(400, 0, 2, 4);
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 40; ++x) {
            if (want.at(x, y) < 0) continue;
            ASSERT_EQ(colourAt(image, 39 - x, y), palette[static_cast<size_t>(want.at(x, y))]) << x << "," << y;
        }

    EXPECT_EQ(inspect({"anim", "--data", demo, "400", "34", "3", "0", "--png", png}).exitCode, 1) << "no such group";
    EXPECT_EQ(inspect({"anim", "--data", demo, "400", "4", "3", "1", "--png", png}).exitCode, 1) << "no such frame";
    EXPECT_EQ(inspect({"anim", "--data", demo, "400", "4", "8", "0", "--png", png}).exitCode, 2);
    EXPECT_EQ(inspect({"anim", "--data", demo, "400", "4", "3", "0", "--png", png, "--hue", "x"}).exitCode, 2);
}

TEST(DemoMobiles, TheRenderedIslandShowsTheVillagersStandingSittingAndAHorse)
{
    const std::string demo = testkit::demoInstallDir();
    testkit::TempDir dir("zqvillagers");
    std::string png = dir.file("frame.png");
    testkit::ProcessResult r = inspect({"render", "--data", demo, std::to_string(w::kStandX), std::to_string(w::kStandY),
                                        "0", "--png", png, "--objects", demo + "/demo-world.txt", "--light", "0"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    testkit::RgbImage image;
    std::string error;
    ASSERT_TRUE(testkit::readPng(png, image, &error)) << error;
    const auto palette = datagen::demoAnimPalette();
    // The ground point of a mobile at (stand + dx, stand + dy) in the 800 x 600 view.
    auto ground = [](int dx, int dy) { return std::make_pair(400 + (dx - dy) * 22, 297 + (dx + dy) * 22); };
    // A villager standing at (-2, -1) facing the viewer: the middle of its face, 56 rows up.
    auto a = ground(-2, -1);
    EXPECT_EQ(colourAt(image, a.first, a.second - 56), palette[m::kSkin]);
    // The one sitting at (-4, 1) facing 4: its face dropped 12 rows by the bend, a column to the side.
    auto f = ground(-4, 1);
    EXPECT_EQ(colourAt(image, f.first - 1, f.second - 44), palette[m::kSkin]);
    EXPECT_NE(colourAt(image, f.first - 1, f.second - 56), palette[m::kSkin]) << "not standing";
    // The horse at (5, 2): its coat in the middle of its body.
    auto h = ground(5, 2);
    EXPECT_EQ(colourAt(image, h.first, h.second - 30), palette[m::kCoat]);
}

}  // namespace
